#pragma once
// Shared by the fuzz targets: the loaders read files, so each input is written to one
// scratch file per process (in /dev/shm where it exists) and read back from there.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "numerics/platform.h"

namespace oxfuzz {

inline const std::string& ScratchFile(const char* extension) {
  static const std::string name = [extension] {
    const char* folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(folder) + "/oxtavel-fuzz-" + std::to_string(getpid()) + extension;
  }();
  return name;
}

inline const std::string& WriteInput(const uint8_t* data, size_t size, const char* extension) {
  const std::string& name = ScratchFile(extension);
  if (FILE* f = std::fopen(name.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return name;
}

// Message boxes answer with their default button and say nothing, so a run is not
// buried in the messages a mutated file provokes.
class QuietPlatform : public ox::PlatformServices {
 public:
  ox::MsgResult MessageBox(const std::string&, ox::MsgIcon, ox::MsgButtons buttons, const std::string&) override {
    return buttons == ox::MsgButtons::YesNo || buttons == ox::MsgButtons::YesNoCancel ? ox::MsgResult::No
                                                                                    : ox::MsgResult::OK;
  }
  void Beep() override {}
};

inline void InstallQuietPlatform() {
  static QuietPlatform quiet;
  ox::SetPlatform(&quiet);
}

}  // namespace oxfuzz
