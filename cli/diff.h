#pragma once
// oxtavel-cli diff A.csy B.csy [--data-path DIR] [--json]: both files solved, and for every
// circuit, element (matched by circuit and name) and channel present in both the values
// at the design point, B - A there and the largest |B - A| over the grid where both were
// swept over the same speeds and heat rejections; elements present in one only are named.
#include <iosfwd>
#include <string>
#include <vector>

namespace ox::cli {

// args without the program name, "diff" first. Returns the exit status.
int RunDiff(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ox::cli
