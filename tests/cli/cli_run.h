#pragma once
// Runs the built oxtavel-cli as a separate process and captures what it prints.
#include <sys/wait.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace oxtest {

struct CliResult {
  int status = -1;  // exit status, -1 when the process did not exit normally
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline CliResult RunCli(const std::vector<std::string>& args) {
  TempDir scratch;
  const std::string errFile = scratch.File("stderr.txt");
  std::string command = ShellQuote(OX_CLI_PATH);
  for (const std::string& arg : args) command += " " + ShellQuote(arg);
  command += " 2>" + ShellQuote(errFile) + " </dev/null";

  CliResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) throw std::runtime_error("cannot start " + command);
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadAll(errFile);
  return result;
}

}  // namespace oxtest
