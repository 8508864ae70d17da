#include "model/matrix_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "model/file_kind.h"
#include "numerics/error.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"

namespace ox {
namespace {

// Density of standard air, to which the pressure drop coefficients refer, kg/m3.
constexpr double kStandardAirDensity = 1.225;

void ReportLoadError(const std::string& fileName, const std::string& description) {
  Platform().MessageBox("Error loading " + fileName + " file" + "\r\n" + "Error was " + description,
                        MsgIcon::Exclamation, MsgButtons::OK);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The tables of one successful load.
struct LoadedMatrix {
  Table2D heatTransfer, pressure, coefficients;
  bool hasPressure = false;
};

// The kept tables while any MatrixFileShare lives.
struct Share {
  std::mutex mutex;
  int scopes = 0;
  long sharedLoads = 0;
  std::map<std::string, std::shared_ptr<const LoadedMatrix>> files;
};
Share& TheShare() {
  static Share share;
  return share;
}

bool ReadMatrixFile(const std::string& fileName, Table2D& heatTransfer, Table2D& pressure, Table2D& coefficients);

}  // namespace

MatrixFileShare::MatrixFileShare() {
  Share& share = TheShare();
  std::lock_guard<std::mutex> lock(share.mutex);
  ++share.scopes;
}

MatrixFileShare::~MatrixFileShare() {
  Share& share = TheShare();
  std::lock_guard<std::mutex> lock(share.mutex);
  if (--share.scopes == 0) {
    share.files.clear();
    share.sharedLoads = 0;
  }
}

long MatrixFileShare::SharedLoads() {
  Share& share = TheShare();
  std::lock_guard<std::mutex> lock(share.mutex);
  return share.sharedLoads;
}

bool LoadMatrixFile(const std::string& fileName, Table2D& heatTransfer, Table2D& pressure, Table2D& coefficients) {
  Share& share = TheShare();
  {
    std::lock_guard<std::mutex> lock(share.mutex);
    if (share.scopes == 0) return ReadMatrixFile(fileName, heatTransfer, pressure, coefficients);
    const auto kept = share.files.find(fileName);
    if (kept != share.files.end()) {
      const LoadedMatrix& m = *kept->second;
      heatTransfer = m.heatTransfer;
      if (m.hasPressure) {
        pressure = m.pressure;
        coefficients = m.coefficients;
      }
      ++share.sharedLoads;
      return true;
    }
  }
  // Read outside the lock: other threads go on meanwhile (two may read the same file once each).
  auto loaded = std::make_shared<LoadedMatrix>();
  if (!ReadMatrixFile(fileName, loaded->heatTransfer, loaded->pressure, loaded->coefficients)) {
    // As a load straight into the caller's tables leaves them: the heat transfer table
    // is taken before the pressure drop rows can fail.
    if (!loaded->heatTransfer.Empty()) heatTransfer = loaded->heatTransfer;
    return false;
  }
  loaded->hasPressure = !loaded->coefficients.Empty();
  heatTransfer = loaded->heatTransfer;
  if (loaded->hasPressure) {
    pressure = loaded->pressure;
    coefficients = loaded->coefficients;
  }
  std::lock_guard<std::mutex> lock(share.mutex);
  if (share.scopes > 0) share.files.emplace(fileName, std::move(loaded));
  return true;
}

namespace {

bool ReadMatrixFile(const std::string& fileName, Table2D& heatTransfer, Table2D& pressure, Table2D& coefficients) {
  try {
    CDataFile file;
    // The version is deliberately not checked here: only the editor warns about it.
    file.InitialiseStore("", {});
    file.LoadFile(fileName);
    if (KindOfFile(file) == FileKind::CoolingSystem) {
      Platform().MessageBox(NotAMatrixDataMessage(fileName), MsgIcon::Exclamation, MsgButtons::OK);
      return false;
    }
    heatTransfer = file.GetArray("HTData");

    const Table2D stored = file.GetArray("PDData");
    const int rows = stored.Empty() ? 0 : stored.UBound1() + 1;
    if (rows > 0) {
      // Built aside and handed over together, so a bad table never leaves the caller
      // with a coefficient table that does not match its pressure table.
      Table2D coef(rows, 1);
      for (int i = 0; i < rows; ++i) {
        coef.At(i + 1, 0) = stored.At(i, 0);
        coef.At(i + 1, 1) = stored.At(i, 1);
      }
      Table2D drop(rows, 1);
      for (int i = 1; i <= rows; ++i) {
        const double v = coef.At(i, 0);
        drop.At(i, 0) = v;
        const double dp = MatrixPressureDrop(v, coef.At(i, 1));
        if (!std::isfinite(dp))
          Raise(err::Overflow, "LoadMatrixFile",
                "Overflow: in the table \"PDData\" of " + fileName + ", row " + std::to_string(i) +
                    " (velocity " + FormatGeneral(v) + " m/s, coefficient " + FormatGeneral(coef.At(i, 1)) +
                    ") gives a pressure drop too large to calculate with. Correct the row in the Matrix Data "
                    "Editor.");
        drop.At(i, 1) = dp;
      }
      coefficients = std::move(coef);
      pressure = std::move(drop);
    }
    return true;
  } catch (const OxError& e) {
    ReportLoadError(fileName, e.Description());
  } catch (const std::exception& e) {
    ReportLoadError(fileName, e.what());
  }
  return false;
}

}  // namespace

double MatrixPressureDrop(double velocity, double coefficient) {
  return 0.5 * kStandardAirDensity * velocity * velocity * coefficient;
}

bool NoMatrixSelected(const std::string& name) { return name.empty() || name.find("none") != std::string::npos; }

std::string MatrixFilePath(const std::string& name) {
  const std::string& folder = Options().DataPath;
  const bool endsWithSeparator = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  const std::string exact = folder + (endsWithSeparator ? "" : "/") + name + ".vkq";

  std::error_code ec;
  if (std::filesystem::is_regular_file(exact, ec)) return exact;

  // Matrix files often come from systems whose file names ignore letter case
  // ("RADIATOR.VKQ" named as "Radiator"). Pick the first match in name order so the
  // choice does not depend on the directory's order.
  const std::filesystem::path wanted(exact);
  const std::string wantedName = wanted.filename().string();
  std::vector<std::filesystem::path> matches;
  std::filesystem::directory_iterator it(wanted.parent_path().empty() ? "." : wanted.parent_path(), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (it->is_regular_file(typeEc) && SameIgnoringCase(it->path().filename().string(), wantedName))
      matches.push_back(it->path());
  }
  if (matches.empty()) return exact;
  std::sort(matches.begin(), matches.end());
  return matches.front().string();
}

}  // namespace ox
