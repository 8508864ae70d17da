// The program's one atomic writer over every kind of target a name can lead to: each case
// expects the right bytes in the right place, or an error with the system's reason, and in
// either case the earlier file as it was and no temporary file left behind.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "numerics/error.h"
#include "store/atomic_write.h"
#include "store_test_util.h"
#include "support/small_tmpfs.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using storetest::CatchOx;
using storetest::FolderEntries;

// Every write in these tests passes this label, and the refusals are expected to carry its first
// text as their source.
const ox::WriteLabel kLabel{"Test.Write", "save"};

// Restores write(2) however a test ends.
struct WriteFunctionScope {
  // The destructor always installs an empty function, so leaving any scope drops whatever hook is
  // in place, including one installed by an outer scope.
  explicit WriteFunctionScope(ox::WriteFunction write) { ox::SetWriteFunctionForTesting(std::move(write)); }
  ~WriteFunctionScope() { ox::SetWriteFunctionForTesting({}); }
};

// A write that fails as a full disk does once `room` bytes have gone.
ox::WriteFunction DiskWithRoom(std::size_t room) {
  // The remaining room sits behind a shared_ptr so that every copy of the returned function draws
  // down the same count.
  auto left = std::make_shared<std::size_t>(room);
  return [left](int fd, const void* data, std::size_t size) -> ssize_t {
    if (*left == 0) {
      errno = ENOSPC;
      return -1;
    }
    // At most the remaining room is passed on, so a larger request comes back short and the next
    // call fails. For example, with room 100000 and 200000 bytes to write, the first call writes
    // 100000 and the second gets ENOSPC.
    const ssize_t n = ::write(fd, data, std::min(size, *left));
    if (n > 0) *left -= static_cast<std::size_t>(n);
    return n;
  };
}

// symlink_status does not follow links, so a link reports as a symlink and a path in a missing
// folder as not_found. That lets each case check that the name itself kept its kind.
fs::file_type TypeOf(const std::string& path) { return fs::symlink_status(path).type(); }

std::string Big(std::size_t size) {
  std::string text(size, 'x');
  // Puts a line break every 61 bytes so the text is not one unbroken run. For 1000 bytes the
  // breaks fall at 0, 61, …, 976.
  for (std::size_t i = 0; i < size; i += 61) text[i] = '\n';
  return text;
}

class AtomicWriteTest : public ::testing::Test {
 protected:
  oxtest::TempDir dir;
  std::string earlier = dir.File("earlier.csy");
  // Every test starts from one regular file of known content, so any case can check that it was
  // left byte for byte.
  void SetUp() override { oxtest::WriteAll(earlier, "the earlier file\n"); }
};

TEST_F(AtomicWriteTest, EveryKindOfTargetIsWrittenOrRefusedAndNeverReplaced) {
  // Targets made for the table: a link to the earlier file, a relative chain of two links,
  // a link to a file not yet made, a link loop, a folder, a socket, links to devices.
  const std::string link = dir.File("link.csy");
  fs::create_symlink(earlier, link);
  const std::string chainEnd = dir.File("chain-end.csy");
  oxtest::WriteAll(chainEnd, "end of the chain\n");
  fs::create_directory(dir.File("sub"));
  // Each relative link resolves from its own folder: first.csy leads to sub/second.csy, and
  // ../chain-end.csy from sub leads back to chain-end.csy.
  fs::create_symlink("../chain-end.csy", dir.File("sub/second.csy"));
  fs::create_symlink("sub/second.csy", dir.File("first.csy"));
  const std::string dangling = dir.File("dangling.csy");
  // The target does not exist yet, so the case expects the write to create made-by-save.csy
  // through the link and to leave the link itself in place.
  fs::create_symlink("made-by-save.csy", dangling);
  const std::string loop = dir.File("loop.csy");
  // A link to itself never resolves, so opening it fails with ELOOP, and the case expects the
  // system's text for that error.
  fs::create_symlink("loop.csy", loop);
  const std::string folder = dir.File("folder.csy");
  fs::create_directory(folder);
  const std::string socketPath = dir.File("socket.csy");
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a fixed array, and the path plus its terminator must fit before strcpy copies it.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  // Binding a Unix stream socket leaves a socket node at the path, which gives the writer a target
  // that is neither a file nor a folder.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string nullLink = dir.File("null.csy");
  // These links lead to character devices: the writer must write through them rather than replace
  // the link. /dev/full fails every write with ENOSPC.
  fs::create_symlink("/dev/null", nullLink);
  const std::string fullLink = dir.File("full.csy");
  fs::create_symlink("/dev/full", fullLink);

  struct Case {
    const char* name;
    std::string path;
    std::string error;    // empty: the write succeeds
    std::string written;  // the file whose content must then be the new bytes ("" for a device)
    // The kind the name itself must still have afterwards, read without following links.
    fs::file_type staysAs;
  } cases[] = {
      {"new file", dir.File("new.csy"), "", dir.File("new.csy"), fs::file_type::regular},
      {"regular file", earlier, "", earlier, fs::file_type::regular},
      {"symbolic link", link, "", earlier, fs::file_type::symlink},
      {"chain of relative links", dir.File("first.csy"), "", chainEnd, fs::file_type::symlink},
      {"dangling link", dangling, "", dir.File("made-by-save.csy"), fs::file_type::symlink},
      {"link loop", loop, "Too many levels of symbolic links", "", fs::file_type::symlink},
      {"folder", folder, "it is a folder, not a file", "", fs::file_type::directory},
      {"socket", socketPath, "it is a socket, not a file", "", fs::file_type::socket},
      {"character device", nullLink, "", "", fs::file_type::symlink},
      {"full device", fullLink, "No space left on device", "", fs::file_type::symlink},
      {"missing folder", dir.File("none/x.csy"), "the folder " + dir.File("none") + " does not exist", "",
       fs::file_type::not_found},
  };
  const std::string bytes = "new content\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything but the file to be written stays byte for byte.
    const std::string before = oxtest::ReadAll(earlier);
    const std::string chainBefore = oxtest::ReadAll(chainEnd);
    if (c.error.empty()) {
      ox::WriteFileAtomically(c.path, bytes, kLabel);
      if (!c.written.empty()) {
        EXPECT_EQ(oxtest::ReadAll(c.written), bytes);
      }
    } else {
      const ox::OxError e = CatchOx([&] { ox::WriteFileAtomically(c.path, bytes, kLabel); });
      EXPECT_EQ(e.Number(), ox::err::FileIo);
      EXPECT_EQ(e.Source(), "Test.Write");
      // rfind from position 0 checks that the description starts with "Cannot save <path>: ",
      // whatever reason follows.
      EXPECT_EQ(e.Description().rfind("Cannot save " + c.path + ": ", 0), 0u) << e.Description();
      EXPECT_NE(e.Description().find(c.error), std::string::npos) << e.Description();
    }
    EXPECT_EQ(TypeOf(c.path), c.staysAs);
    if (c.written != earlier) {
      EXPECT_EQ(oxtest::ReadAll(earlier), before);
    }
    if (c.written != chainEnd) {
      EXPECT_EQ(oxtest::ReadAll(chainEnd), chainBefore);
    }
    // No entry under the folder, at any depth, may have ".tmp-" in its name after a case, whether
    // it succeeded or failed.
    for (const auto& entry : fs::recursive_directory_iterator(dir.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }
  // The device nodes themselves are still character devices, so the writer went through the links
  // and replaced neither /dev/null nor /dev/full.
  EXPECT_EQ(TypeOf("/dev/null"), fs::file_type::character);
  EXPECT_EQ(TypeOf("/dev/full"), fs::file_type::character);
  ::close(sock);
}

TEST_F(AtomicWriteTest, AFifoIsWrittenDirectlyAndStaysAFifo) {
  const std::string fifo = dir.File("pipe.csy");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string bytes = Big(300000);  // more than a pipe holds at once
  // Opening a FIFO blocks until the other end is opened too, and a full pipe blocks the writer.
  // The reader therefore runs on its own thread before the write starts, and get() waits for the
  // end of file that comes when the writer closes.
  auto reader = std::async(std::launch::async, [&] { return oxtest::ReadAll(fifo); });
  ox::WriteFileAtomically(fifo, bytes, kLabel);
  EXPECT_EQ(reader.get(), bytes);
  EXPECT_EQ(TypeOf(fifo), fs::file_type::fifo);
  // Only the two names remain: the FIFO was written in place, with no scratch file beside it.
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"earlier.csy", "pipe.csy"}));
}

// /dev/stdout and its kind lead through /proc's links to a pipe that has no name to follow.
TEST_F(AtomicWriteTest, APipeNamedThroughProcIsWrittenDirectly) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // This name leads to the pipe's write end, so whatever the writer writes through it comes out at
  // ends[0].
  const std::string name = "/proc/self/fd/" + std::to_string(ends[1]);
  ox::WriteFileAtomically(name, "into the pipe\n", kLabel);
  ::close(ends[1]);
  char buffer[64] = {};
  const ssize_t n = ::read(ends[0], buffer, sizeof buffer - 1);
  ::close(ends[0]);
  // A failed read (n of -1) counts as no bytes, so the comparison fails rather than building a
  // string from a negative length.
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0u), "into the pipe\n");
}

TEST_F(AtomicWriteTest, AFailedWriteLeavesTheEarlierFileAndNoTemporary) {
  const std::string bytes = Big(200000);
  struct Case {
    const char* name;
    ox::WriteFunction write;
    const char* reason;
  } cases[] = {
      {"full at once", DiskWithRoom(0), "No space left on device"},
      {"full half-way", DiskWithRoom(100000), "No space left on device"},
      {"write makes no progress", [](int, const void*, std::size_t) -> ssize_t { return 0; },
       "No space left on device"},
      {"input/output error", [](int, const void*, std::size_t) -> ssize_t {
         errno = EIO;
         return -1;
       },
       "Input/output error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scope lives for one pass of the loop, so each case installs its own write function, and
    // the next case replaces it.
    WriteFunctionScope scope(c.write);
    const ox::OxError e = CatchOx([&] { ox::WriteFileAtomically(earlier, bytes, kLabel); });
    // Each failure must give exactly "Cannot save <path>: <reason>", keep the earlier content, and
    // leave earlier.csy alone in the folder.
    EXPECT_EQ(e.Description(), "Cannot save " + earlier + ": " + c.reason);
    EXPECT_EQ(oxtest::ReadAll(earlier), "the earlier file\n");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"earlier.csy"});
  }
}

TEST_F(AtomicWriteTest, ShortAndInterruptedWritesStillWriteEveryByte) {
  bool interrupted = false;
  WriteFunctionScope scope([&interrupted](int fd, const void* data, std::size_t size) -> ssize_t {
    // The flag is captured by reference and flips on every call, so calls alternate between EINTR
    // and a write of at most 7 bytes. The 1000 bytes take 143 successful calls, and the writer
    // must retry each interrupted call and continue after each short write.
    interrupted = !interrupted;
    if (interrupted) {
      errno = EINTR;
      return -1;
    }
    return ::write(fd, data, std::min<std::size_t>(size, 7));
  });
  const std::string bytes = Big(1000);
  ox::WriteFileAtomically(earlier, bytes, kLabel);
  EXPECT_EQ(oxtest::ReadAll(earlier), bytes);
}

TEST_F(AtomicWriteTest, TheReplacementKeepsTheEarlierPermissions) {
  // An explicit mode of 0640 lets the test see that the replacement took the earlier file's mode
  // rather than one of its own.
  ASSERT_EQ(::chmod(earlier.c_str(), 0640), 0);
  ox::WriteFileAtomically(earlier, "new\n", kLabel);
  struct ::stat st {};
  ASSERT_EQ(::stat(earlier.c_str(), &st), 0);
  // The 07777 mask keeps the permission, set-id and sticky bits and drops the file type bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(AtomicWriteTest, AWriterThatFillsAScratchFileGoesTheSameWays) {
  // Builds a filler that writes the given text into whatever scratch path WriteFileAtomicallyVia
  // hands it.
  auto fill = [](const std::string& text) {
    return [text](const std::string& scratch) { oxtest::WriteAll(scratch, text); };
  };
  // A regular file and a link: the scratch file is renamed into place.
  const std::string link = dir.File("link.csy");
  // A relative target resolves from the link's own folder, so this link leads to earlier.csy.
  fs::create_symlink("earlier.csy", link);
  ox::WriteFileAtomicallyVia(link, fill("via the link\n"), kLabel);
  EXPECT_EQ(oxtest::ReadAll(earlier), "via the link\n");
  EXPECT_EQ(TypeOf(link), fs::file_type::symlink);

  // A device: its bytes are copied in; /dev/full refuses them.
  const std::string fullLink = dir.File("full.csy");
  fs::create_symlink("/dev/full", fullLink);
  // For a device the filled scratch content is written into the device, so /dev/full refuses it
  // with the same reason as a direct write.
  const ox::OxError full = CatchOx([&] { ox::WriteFileAtomicallyVia(fullLink, fill("x\n"), kLabel); });
  EXPECT_EQ(full.Description(), "Cannot save " + fullLink + ": No space left on device");
  EXPECT_EQ(TypeOf(fullLink), fs::file_type::symlink);

  // A filler that fails: its error, the earlier file as it was, no scratch file left.
  const ox::OxError failed = CatchOx([&] {
    ox::WriteFileAtomicallyVia(
        earlier,
        [](const std::string& scratch) {
          // The filler leaves a half-written scratch file and then raises. Its own error must
          // reach the caller unchanged, and the scratch file must be removed.
          oxtest::WriteAll(scratch, "half");
          ox::Raise(ox::err::FileIo, "Filler", "the filler failed");
        },
        kLabel);
  });
  EXPECT_EQ(failed.Description(), "the filler failed");
  EXPECT_EQ(oxtest::ReadAll(earlier), "via the link\n");
  // Only the earlier file and the two links made above remain, so no scratch file was left by any
  // of the three calls.
  EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"earlier.csy", "full.csy", "link.csy"}));

  // The folder itself as target is refused with the same words as the direct writer uses.
  const ox::OxError folder = CatchOx([&] { ox::WriteFileAtomicallyVia(dir.path().string(), fill("x"), kLabel); });
  EXPECT_NE(folder.Description().find("it is a folder, not a file"), std::string::npos);
}

TEST(AtomicWriteFullDisk, ARealFullFileSystemIsAnErrorAndKeepsTheEarlierFile) {
  oxtest::SmallTmpfs disk("64k");
  // Mounting a real 64 KiB tmpfs needs root, so without root the test is skipped rather than
  // failed.
  if (!disk.Mounted()) GTEST_SKIP() << "a small tmpfs cannot be mounted here (needs root)";
  const std::string file = disk.File("system.csy");
  const std::string before = Big(20000);
  oxtest::WriteAll(file, before);
  // The earlier 20000 bytes must stay until the new file is whole, and 20000 + 60000 exceeds
  // 65536, so the disk fills during the write.
  const ox::OxError e = CatchOx([&] { ox::WriteFileAtomically(file, Big(60000), kLabel); });
  EXPECT_EQ(e.Description(), "Cannot save " + file + ": No space left on device");
  EXPECT_EQ(oxtest::ReadAll(file), before);
  EXPECT_EQ(FolderEntries(disk.path()), std::vector<std::string>{"system.csy"});
  // With room again the same write succeeds.
  ox::WriteFileAtomically(file, Big(30000), kLabel);
  EXPECT_EQ(oxtest::ReadAll(file), Big(30000));
}

}  // namespace
