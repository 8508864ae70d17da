#include "model/element.h"

namespace ox {

std::string VersionMismatchMessage(const std::string& fileName, const std::string& versionText) {
  return "Cannot load " + fileName + " since file version does not match required version: " + versionText;
}

}  // namespace ox
