// oxtavel-cli: the display-free batch tool (see cli/cli.h).
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  try {
    return ox::cli::Run(args, std::cout, std::cerr);
  } catch (const std::exception& e) {
    // Nothing the tool does should end here; if it does, say so rather than abort.
    std::cerr << "oxtavel-cli: " << e.what() << "\n";
    return ox::cli::kExitReadFailed;
  }
}
