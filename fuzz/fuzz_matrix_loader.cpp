// The matrix data file loader on arbitrary bytes: it either loads the tables or reports
// the failure and answers false; it never throws.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "model/matrix_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  oxfuzz::InstallQuietPlatform();
  const std::string& name = oxfuzz::WriteInput(data, size, ".vkq");
  ox::Table2D heat, pressure, coefficients;
  (void)ox::LoadMatrixFile(name, heat, pressure, coefficients);
  return 0;
}
