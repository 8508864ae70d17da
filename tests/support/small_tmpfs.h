#pragma once
// A small tmpfs file system mounted in a temporary folder, to fill up for real: tests of
// writes on a full disk. Mounting needs root and a system that allows it (not every
// container does); Mounted() says whether it worked, and a test skips otherwise.
#include <sys/mount.h>

#include <string>

#include "support/temp_dir.h"

namespace oxtest {

class SmallTmpfs {
 public:
  explicit SmallTmpfs(const std::string& size = "100k") {
    const std::string options = "size=" + size + ",mode=0755";
    mounted_ = ::mount("tmpfs", dir_.path().c_str(), "tmpfs", 0, options.c_str()) == 0;
  }
  ~SmallTmpfs() {
    if (mounted_) ::umount2(dir_.path().c_str(), MNT_DETACH);
  }
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  bool Mounted() const { return mounted_; }
  std::string File(const std::string& name) const { return dir_.File(name); }
  const std::filesystem::path& path() const { return dir_.path(); }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

}  // namespace oxtest
