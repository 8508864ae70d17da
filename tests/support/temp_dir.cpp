/*
 * A uniquely named folder is created with mkdtemp, which throws if that fails, and it is removed
 * with all its contents on destruction. ReadAll and WriteAll move whole files byte for byte.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace oxtest {

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "oxtest-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("cannot create a temporary folder");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Owner rights are restored first so that a folder a test made read-only can still be emptied.
  // The error code ec keeps both calls from throwing.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

}  // namespace oxtest
