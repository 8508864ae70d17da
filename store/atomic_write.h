#pragma once
// The one way the program writes a whole file: cooling system and matrix files, reports,
// exported pictures and tables. A reader of the file sees either the earlier file or the
// complete new one, never a part.
//
// What the name given leads to decides how it is written:
//   a regular file, or nothing   a temporary file beside it is written (every write and
//                                the close checked, synced to disk) and renamed over it;
//                                the replacement keeps the earlier file's permissions
//   a symbolic link              followed to the file it finally names, which is written
//                                as above; the link stays a link
//   a FIFO or character device   written directly, without a temporary file or rename
//   (a pipe, /dev/stdout, a terminal, /dev/null)
//   a folder, socket, disk       refused; nothing is touched
// Any failure throws OxError (err::FileIo, the caller's source) with a description
// "Cannot <verb> <name>: <reason>", the reason in the system's words ("No space left on
// device"); the temporary file is removed and an earlier file stays byte for byte as it was.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace ox {

// How the file is named in messages and which source the errors carry.
struct WriteLabel {
  std::string source;           // "CDataFile.SaveFile"
  std::string verb = "save";    // "Cannot save x.csy: ..."
};

// What a write of a file descriptor goes through: the write(2) system call unless a test
// puts another in its place (to play a full disk, say).
using WriteFunction = std::function<ssize_t(int fd, const void* data, std::size_t size)>;

// Writes bytes as the whole content of the file named path, as described above.
void WriteFileAtomically(const std::string& path, std::string_view bytes, const WriteLabel& label);

// The same for a writer that fills a file by name itself (and checks its own writes): fill
// is called with the name of a fresh scratch file, which becomes the target's content once
// fill returns. For a target written directly, the scratch file lies in the temporary
// folder and its bytes are copied; in every case the scratch file is gone afterwards.
void WriteFileAtomicallyVia(const std::string& path, const std::function<void(const std::string& scratch)>& fill,
                            const WriteLabel& label);

// Test hook: every later write of the writer goes through write instead of write(2); an
// empty function restores the system call. Process-wide; a test that sets it restores it.
void SetWriteFunctionForTesting(WriteFunction write);

}  // namespace ox
