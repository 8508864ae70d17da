#pragma once
// Helpers shared by the keyed data file store tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "numerics/error.h"
#include "store/data_file.h"

namespace storetest {

// Runs f and returns the OxError it throws; records a failure when it throws none.
template <typename F>
ox::OxError CatchOx(F&& f) {
  try {
    f();
  } catch (const ox::OxError& e) {
    return e;
  }
  ADD_FAILURE() << "expected an OxError";
  return ox::OxError(0, "", "");
}

inline bool BitEqual(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Equality that tells -0.0 from 0.0 and compares tables cell by cell, bit for bit.
inline bool SameValue(const ox::CDataFile::Value& a, const ox::CDataFile::Value& b) {
  if (a.index() != b.index()) return false;
  if (const double* x = std::get_if<double>(&a)) return BitEqual(*x, std::get<double>(b));
  if (const ox::Table2D* t = std::get_if<ox::Table2D>(&a)) {
    const ox::Table2D& u = std::get<ox::Table2D>(b);
    if (t->Rows() != u.Rows() || t->Cols() != u.Cols()) return false;
    for (int i = 0; i < t->Rows(); ++i)
      for (int j = 0; j < t->Cols(); ++j)
        if (!BitEqual(t->At(i, j), u.At(i, j))) return false;
    return true;
  }
  return a == b;
}

inline ox::Table2D MakeTable(const std::vector<std::vector<double>>& rows) {
  if (rows.empty()) return {};
  ox::Table2D t(static_cast<int>(rows.size()) - 1, static_cast<int>(rows[0].size()) - 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) t.At(static_cast<int>(i), static_cast<int>(j)) = rows[i][j];
  return t;
}

// Names of the entries of a folder, sorted.
inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Switches the save-failure hook off when a test ends, whatever happened in it.
struct SaveFailureGuard {
  ~SaveFailureGuard() { ox::CDataFile::InjectSaveFailureForTesting(-1); }
};

}  // namespace storetest
