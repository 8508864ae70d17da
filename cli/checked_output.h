#pragma once
// Standard output that knows whether what was printed arrived: every write(2) is checked,
// and the first failure (a full disk behind a redirection, a closed pipe's EPIPE when
// SIGPIPE is ignored) is kept, so the tool can say so and exit with an error instead of
// reporting success over a cut file.
#include <ostream>
#include <streambuf>
#include <string>

namespace ox::cli {

class CheckedOutput {
 public:
  explicit CheckedOutput(int fd);
  ~CheckedOutput();
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  std::ostream& Stream() { return stream_; }
  // Writes what is buffered; true when every byte printed so far was written.
  bool Finish();
  // The system's reason for the first failed write ("No space left on device").
  std::string Reason() const;

 private:
  class Buffer : public std::streambuf {
   public:
    explicit Buffer(int fd);
    bool Drain();
    int error = 0;

   protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* data, std::streamsize size) override;
    int sync() override;

   private:
    bool Write(const char* data, std::size_t size);
    int fd_;
    char space_[1 << 16];
  };
  Buffer buffer_;
  std::ostream stream_;
};

}  // namespace ox::cli
