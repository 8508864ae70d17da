/*
 * Builds OxError, whose std::runtime_error message is its description, and the raise functions
 * that throw it with a standard number and description. The forms without a source throw with an
 * empty source.
 */
#include "numerics/error.h"

namespace ox {

OxError::OxError(int number, std::string source, std::string description)
    : std::runtime_error(description), number_(number), source_(std::move(source)),
      description_(std::move(description)) {}

// Only the source changes; the number and description are carried over unchanged.
OxError OxError::WithSource(std::string source) const {
  return OxError(number_, std::move(source), description_);
}

void RaiseOverflow(const std::string& source) { throw OxError(err::Overflow, source, "Overflow"); }
void RaiseDivisionByZero(const std::string& source) {
  throw OxError(err::DivisionByZero, source, "Division by zero");
}
void RaiseSubscript(const std::string& source) {
  throw OxError(err::SubscriptOutOfRange, source, "Subscript out of range");
}
void RaiseOverflow() { RaiseOverflow(""); }
void RaiseDivisionByZero() { RaiseDivisionByZero(""); }
void RaiseSubscript() { RaiseSubscript(""); }
void Raise(int number, const std::string& source, const std::string& description) {
  throw OxError(number, source, description);
}

}  // namespace ox
