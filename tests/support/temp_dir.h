/*
 * TempDir owns one folder for its lifetime and cannot be copied, so only one object removes it.
 * File joins a name onto the folder's path without creating anything.
 */
#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <filesystem>
#include <string>

namespace oxtest {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& content);

}  // namespace oxtest
