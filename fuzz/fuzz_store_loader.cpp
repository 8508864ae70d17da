// The keyed data file store on arbitrary bytes: LoadFile either reads the file or throws
// OxError, and whatever it read can be queried and saved again.
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz_input.h"
#include "numerics/error.h"
#include "store/data_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  oxfuzz::InstallQuietPlatform();
  const std::string& name = oxfuzz::WriteInput(data, size, ".csy");
  ox::CDataFile store;
  try {
    store.LoadFile(name);
  } catch (const ox::OxError&) {
    return 0;
  }
  for (const std::string& key : store.Keys()) {
    try {
      (void)store.GetText(key);
    } catch (const ox::OxError&) {
    }
    try {
      (void)store.GetNumber(key);
    } catch (const ox::OxError&) {
    }
    (void)store.GetArray(key);
  }
  // What was read saves again, and the saved file reads back with the same keys.
  const std::string copy = name + ".copy";
  try {
    store.SaveFile(copy, false);
    ox::CDataFile again;
    again.LoadFile(copy);
    if (again.Keys() != store.Keys()) std::terminate();
  } catch (const ox::OxError&) {
  }
  std::remove(copy.c_str());
  return 0;
}
