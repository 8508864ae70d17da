/*
 * Collects output in a fixed array and writes it to a file descriptor with write(2), keeping the
 * first errno in error. Once error is set, every later Write returns false without writing. Finish
 * flushes the stream and drains the buffer, and Reason reports the kept error.
 */
#include "cli/checked_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ox::cli {

CheckedOutput::Buffer::Buffer(int fd) : fd_(fd) { setp(space_, space_ + sizeof space_); }

bool CheckedOutput::Buffer::Write(const char* data, std::size_t size) {
  // After a failure the rest is dropped: a later write must not seem to succeed.
  if (error != 0) return false;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns zero would repeat forever, so it is recorded as a full device.
      error = n < 0 ? errno : ENOSPC;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool CheckedOutput::Buffer::Drain() {
  const bool ok = Write(pbase(), static_cast<std::size_t>(pptr() - pbase()));
  setp(space_, space_ + sizeof space_);
  return ok;
}

CheckedOutput::Buffer::int_type CheckedOutput::Buffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize CheckedOutput::Buffer::xsputn(const char* data, std::streamsize size) {
  const auto room = static_cast<std::streamsize>(epptr() - pptr());
  if (size <= room) {
    std::memcpy(pptr(), data, static_cast<std::size_t>(size));
    pbump(static_cast<int>(size));
    return size;
  }
  // A block larger than the free room is written straight through after the buffered bytes, so the
  // bytes keep their order.
  if (!Drain() || !Write(data, static_cast<std::size_t>(size))) return 0;
  return size;
}

int CheckedOutput::Buffer::sync() { return Drain() ? 0 : -1; }

CheckedOutput::CheckedOutput(int fd) : buffer_(fd), stream_(&buffer_) {}

// The destructor drops the result of the drain; only Finish reports a failure.
CheckedOutput::~CheckedOutput() { buffer_.Drain(); }

bool CheckedOutput::Finish() {
  stream_.flush();
  return buffer_.Drain() && buffer_.error == 0 && stream_.good();
}

std::string CheckedOutput::Reason() const { return std::strerror(buffer_.error ? buffer_.error : EIO); }

}  // namespace ox::cli
