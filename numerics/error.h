#pragma once
// The one error type of the program. Every failure carries a number, a source
// ("CEngineCircuit.ReadData") and a description, so a caller can tell the root
// finder's iteration limit (10000) from every other failure and report all three.
#include <stdexcept>
#include <string>

namespace ox {

namespace err {
inline constexpr int Overflow = 6;
inline constexpr int OutOfMemory = 7;
inline constexpr int SubscriptOutOfRange = 9;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int FileIo = 75;        // path/file access error
inline constexpr int BadFileFormat = 321; // invalid file format
inline constexpr int InvalidArgument = 5; // invalid procedure call or argument
inline constexpr int KeyExists = 457;     // key already associated with a collection element
inline constexpr int ItemNotFound = 5;    // collection lookup with a key or position that is not there
inline constexpr int ExcessiveIteration = 10000;
inline constexpr int OtherKindOfFile = 10001;  // a file read as one kind that is of another
}  // namespace err

class OxError : public std::runtime_error {
 public:
  OxError(int number, std::string source, std::string description);

  int Number() const noexcept { return number_; }
  const std::string& Source() const noexcept { return source_; }
  const std::string& Description() const noexcept { return description_; }

  // The same error passed on by a caller that names itself as the source.
  OxError WithSource(std::string source) const;

 private:
  int number_;
  std::string source_;
  std::string description_;
};

// Standard descriptions for the arithmetic and collection failures. The forms without a
// source are the ones the inline checked helpers call: out of line and cold, so that a
// check costs a compare and a branch at its call site and the helpers stay small enough
// to inline into the solver loops.
[[noreturn, gnu::cold, gnu::noinline]] void RaiseOverflow();
[[noreturn, gnu::cold, gnu::noinline]] void RaiseDivisionByZero();
[[noreturn, gnu::cold, gnu::noinline]] void RaiseSubscript();
[[noreturn]] void RaiseOverflow(const std::string& source);
[[noreturn]] void RaiseDivisionByZero(const std::string& source);
[[noreturn]] void RaiseSubscript(const std::string& source);
[[noreturn]] void Raise(int number, const std::string& source, const std::string& description);

}  // namespace ox
