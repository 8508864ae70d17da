#pragma once
// oxtavel-cli's sizing commands: goal seek on a parameter and parameter studies.
//
//   oxtavel-cli seek FILE.csy --param P --output O --target T [--range A:B] [--write OUT.csy] [--json]
//   oxtavel-cli study FILE.csy --list [--json]
//   oxtavel-cli study FILE.csy --vary P=FROM:TO:STEPS [--vary ...] [--output O ...] [--json|--csv]
//                     [--slice K/N] [--threads N]
//   oxtavel-cli study --merge PARTS... [--csv]
#include <iosfwd>
#include <string>
#include <vector>

namespace ox::cli {

bool IsSizingCommand(const std::string& command);
// args without the program name, the command first. Returns the exit status.
int RunSizing(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ox::cli
