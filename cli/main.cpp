// oxtavel-cli: the display-free batch tool (see cli/cli.h).
#include <unistd.h>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/checked_output.h"
#include "cli/cli.h"

int main(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  ox::cli::CheckedOutput out(STDOUT_FILENO);
  int status = ox::cli::kExitReadFailed;
  try {
    status = ox::cli::Run(args, out.Stream(), std::cerr);
  } catch (const std::exception& e) {
    // Nothing the tool does should end here; if it does, say so rather than abort.
    std::cerr << "oxtavel-cli: " << e.what() << "\n";
  }
  // Output that did not arrive is a failure, whatever the run itself found.
  if (!out.Finish()) {
    std::cerr << "oxtavel-cli: cannot write to standard output: " << out.Reason() << "\n";
    return ox::cli::kExitOutputFailed;
  }
  return status;
}
