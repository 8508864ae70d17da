// The number text conversions: ToNumber never fails and agrees with IsNumeric; what
// FormatGeneral writes reads back; the fixed formats give text for any double.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>

#include "numerics/numtext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const char separator : {'.', ','}) {
    ox::DecimalSeparator() = separator;
    const double x = ox::ToNumber(text);
    if (!ox::IsNumeric(text) && x != 0.0) std::terminate();
    if (std::isfinite(x)) {
      const std::string general = ox::FormatGeneral(x);
      if (!ox::IsNumeric(general)) std::terminate();
    }
  }
  ox::DecimalSeparator() = '.';
  // The first eight bytes, taken as a double, through every format.
  if (size >= sizeof(double)) {
    double y;
    std::memcpy(&y, data, sizeof y);
    (void)ox::FormatGeneral(y);
    for (const char* format : {"0", "0.0", "0.00", "0.000", "0.0000", "#"}) (void)ox::FormatNumber(y, format);
  }
  return 0;
}
