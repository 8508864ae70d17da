#include "model/element.h"

#include <exception>
#include <new>

#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace ox {

namespace {
constexpr int kOutOfMemory = 7;
constexpr int kInternalError = 51;
}  // namespace

std::unique_ptr<CElement> MakeElement(const std::string& className) {
  if (className == "CHeatSource") return std::make_unique<CHeatSource>();
  if (className == "CDuctedHeatExchanger") return std::make_unique<CDuctedHeatExchanger>();
  if (className == "CIntercooledHeatExchanger") return std::make_unique<CIntercooledHeatExchanger>();
  return nullptr;
}

std::string VersionMismatchMessage(const std::string& fileName, const std::string& versionText) {
  return "Cannot load " + fileName + " since file version does not match required version: " + versionText;
}

void CheckBlockVersion(const CDataFile& store, const std::string& section, const std::string& fileName,
                       const std::string& versionText) {
  if (store.GetText(section + ":FILEVERSION") != versionText)
    Platform().MessageBox(VersionMismatchMessage(fileName, versionText), MsgIcon::None, MsgButtons::OK);
}

void PassOnAs(const std::string& source) {
  try {
    throw;
  } catch (const OxError& e) {
    throw e.WithSource(source);
  } catch (const std::bad_alloc&) {
    throw OxError(kOutOfMemory, source, "Out of memory");
  } catch (const std::exception& e) {
    throw OxError(kInternalError, source, e.what());
  }
}

}  // namespace ox
