#include "store/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <tuple>
#include <utility>
#include <vector>

#include "numerics/error.h"

namespace ox {

namespace fs = std::filesystem;

namespace {

WriteFunction& TestWrite() {
  static WriteFunction write;
  return write;
}

std::string Reason(int e) { return std::strerror(e); }

class WriteFailure {
 public:
  explicit WriteFailure(std::string why) : why_(std::move(why)) {}
  const std::string& Why() const { return why_; }

 private:
  std::string why_;
};

[[noreturn]] void Fail(std::string why) { throw WriteFailure(std::move(why)); }

// Every byte written, or the reason why not. A write that makes no progress counts as a
// full disk, so a broken device cannot keep the loop spinning.
void WriteAll(int fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t chunk = std::min<std::size_t>(bytes.size() - done, std::size_t{1} << 20);
    errno = 0;
    const ssize_t n = TestWrite() ? TestWrite()(fd, bytes.data() + done, chunk) : ::write(fd, bytes.data() + done, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(Reason(errno ? errno : EIO));
    }
    if (n == 0) Fail(Reason(ENOSPC));
    done += static_cast<std::size_t>(n);
  }
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

enum class Way { Replace, Direct };

struct Target {
  std::string file;  // the name written: the end of any chain of symbolic links
  Way way = Way::Replace;
  bool exists = false;
  mode_t mode = 0;
};

// Follows symbolic links to the name that is finally written and decides how.
Target Resolve(const std::string& path) {
  if (path.empty()) Fail("no file name was given");
  // What the name leads to, through every link. A pipe or device is opened by the name
  // given: /dev/stdout leads through /proc's links, which name no file to follow by hand
  // ("pipe:[1234]").
  struct ::stat end {};
  if (::stat(path.c_str(), &end) == 0) {
    if (S_ISFIFO(end.st_mode) || S_ISCHR(end.st_mode)) return Target{path, Way::Direct, true, 0};
  } else if (errno != ENOENT) {
    Fail(Reason(errno));
  }
  fs::path name(path);
  for (int hops = 0;; ++hops) {
    struct ::stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
      if (errno == ENOENT) return Target{name.string(), Way::Replace, false, NewFileMode()};
      Fail(Reason(errno));
    }
    if (S_ISLNK(st.st_mode)) {
      if (hops >= 40) Fail(Reason(ELOOP));
      std::error_code ec;
      const fs::path next = fs::read_symlink(name, ec);
      if (ec) Fail("the symbolic link cannot be read (" + ec.message() + ")");
      name = next.is_absolute() ? next : name.parent_path() / next;
      continue;
    }
    if (S_ISREG(st.st_mode)) return Target{name.string(), Way::Replace, true, static_cast<mode_t>(st.st_mode & 07777)};
    if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) return Target{name.string(), Way::Direct, true, 0};
    if (S_ISDIR(st.st_mode)) Fail("it is a folder, not a file");
    if (S_ISSOCK(st.st_mode)) Fail("it is a socket, not a file");
    if (S_ISBLK(st.st_mode)) Fail("it is a disk device, not a file");
    Fail("it is not a file");
  }
}

// Writes straight into a pipe or device: what the user asked for by naming it.
void WriteDirect(const std::string& file, std::string_view bytes) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) Fail(Reason(errno));
  try {
    WriteAll(fd, bytes);
  } catch (...) {
    ::close(fd);
    throw;
  }
  // Pipes and most devices cannot be synced; a device that can reports its own failure.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
    const int e = errno;
    ::close(fd);
    Fail(Reason(e));
  }
  if (::close(fd) != 0 && errno != EINTR) Fail(Reason(errno));
}

std::string FolderOf(const std::string& file) {
  const fs::path p(file);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

// A fresh, empty file beside the target; its name keeps within NAME_MAX however long the
// target's name is.
std::pair<int, std::string> CreateBeside(const std::string& file) {
  const std::string folder = FolderOf(file);
  const std::string base = fs::path(file).filename().string().substr(0, 64);
  std::string name = (fs::path(folder) / ("." + base + ".tmp-XXXXXX")).string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    // The usual causes in the words of a user who picked the folder.
    const int e = errno;
    if (e == ENOENT) Fail("the folder " + folder + " does not exist");
    if (e == EACCES || e == EPERM || e == EROFS) Fail("the folder " + folder + " is read-only");
    Fail("cannot create a temporary file in folder \"" + folder + "\" (" + Reason(e) + ")");
  }
  return {fd, name};
}

// Syncs and closes the finished temporary file and renames it over the target.
void Finish(int fd, const std::string& temporary, const Target& target) {
  if (::fchmod(fd, target.mode) != 0) {
    const int e = errno;
    ::close(fd);
    Fail(Reason(e));
  }
  if (::fsync(fd) != 0) {
    const int e = errno;
    ::close(fd);
    Fail(Reason(e));
  }
  if (::close(fd) != 0 && errno != EINTR) Fail(Reason(errno));
  if (::rename(temporary.c_str(), target.file.c_str()) != 0) Fail(Reason(errno));
  // Make the rename itself durable; a failure here no longer risks the file's contents.
  const int dirFd = ::open(FolderOf(target.file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

void Replace(const Target& target, std::string_view bytes) {
  const auto [fd, temporary] = CreateBeside(target.file);
  try {
    try {
      WriteAll(fd, bytes);
    } catch (...) {
      ::close(fd);
      throw;
    }
    Finish(fd, temporary, target);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
}

std::string ReadAll(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(Reason(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      Fail(Reason(e));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return bytes;
}

[[noreturn]] void Refuse(const std::string& path, const WriteLabel& label, const std::string& why) {
  throw OxError(err::FileIo, label.source, "Cannot " + label.verb + " " + path + ": " + why);
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view bytes, const WriteLabel& label) {
  try {
    const Target target = Resolve(path);
    if (target.way == Way::Direct)
      WriteDirect(target.file, bytes);
    else
      Replace(target, bytes);
  } catch (const WriteFailure& f) {
    Refuse(path, label, f.Why());
  }
}

void WriteFileAtomicallyVia(const std::string& path, const std::function<void(const std::string& scratch)>& fill,
                            const WriteLabel& label) {
  Target target;
  try {
    target = Resolve(path);
  } catch (const WriteFailure& f) {
    Refuse(path, label, f.Why());
  }
  // The scratch file lies beside the target, so that it can be renamed over it, or, for a
  // target written directly, in the temporary folder.
  std::string scratch;
  int fd = -1;
  try {
    if (target.way == Way::Replace) {
      std::tie(fd, scratch) = CreateBeside(target.file);
    } else {
      std::error_code ec;
      const fs::path folder = fs::temp_directory_path(ec);
      std::tie(fd, scratch) = CreateBeside(((ec ? fs::path("/tmp") : folder) / "oxtavel").string());
    }
  } catch (const WriteFailure& f) {
    Refuse(path, label, f.Why());
  }
  try {
    fill(scratch);
    if (target.way == Way::Replace) {
      // The filler may have replaced the scratch file by name; sync what is there now.
      const int written = ::open(scratch.c_str(), O_RDONLY | O_CLOEXEC);
      ::close(fd);
      fd = -1;
      if (written < 0) Fail(Reason(errno));
      Finish(written, scratch, target);
    } else {
      ::close(fd);
      fd = -1;
      WriteDirect(target.file, ReadAll(scratch));
      ::unlink(scratch.c_str());
    }
  } catch (const WriteFailure& f) {
    if (fd >= 0) ::close(fd);
    ::unlink(scratch.c_str());
    Refuse(path, label, f.Why());
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(scratch.c_str());
    throw;
  }
}

void SetWriteFunctionForTesting(WriteFunction write) { TestWrite() = std::move(write); }

}  // namespace ox
