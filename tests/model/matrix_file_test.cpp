/*
 * Checks LoadMatrixFile, which reads a matrix data file's heat transfer table. When the file has
 * pressure drop rows, it also replaces the caller's coefficient and pressure tables with tables
 * derived from them. MatrixFilePath is also checked; it builds the path of a named matrix file in
 * the Options data folder. The caller's pressure and coefficient tables start as kCallerTable, so
 * each test can see whether the loader wrote them. Failures return false and show one OK message
 * through the fake platform.
 */
#include <gtest/gtest.h>

#include <optional>

#include "model/matrix_file.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using oxtest::Fake;

// The table's upper bounds are one less than the row and column counts, so row 0 and column 0 are
// used like any other cell. rows must not be empty, because rows[0] sets the width.
ox::Table2D Rows(const std::vector<std::vector<double>>& rows) {
  ox::Table2D t(static_cast<int>(rows.size()) - 1, static_cast<int>(rows[0].size()) - 1);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < rows[i].size(); ++j) t.At(static_cast<int>(i), static_cast<int>(j)) = rows[i][j];
  return t;
}

// Two air velocities by two coolant flows.
const ox::Table2D kHeatTransfer = Rows({{0, 0.5, 1.0}, {5, 0.2, 0.3}, {10, 0.35, 0.5}});

// Without pd, the file holds only the description and the heat transfer table.
void WriteMatrix(const std::string& path, const std::optional<ox::Table2D>& pd,
                 const std::string& version = ox::kMatrixFileVersion) {
  ox::CDataFile file;
  file.InitialiseStore(version);
  file.SetValue("DESCRIPTION", "test matrix");
  file.SetArray("HTData", kHeatTransfer);
  if (pd) file.SetArray("PDData", *pd);
  file.SaveFile(path, false);
}

// Tables the loader should leave alone unless it has something to put there.
const ox::Table2D kCallerTable = Rows({{7, 7}, {7, 7}});

class MatrixFileTest : public testing::Test {
 protected:
  // ht starts empty, while the other two tables start as kCallerTable.
  bool Load(const std::string& path) { return ox::LoadMatrixFile(path, ht, pressure, coefficients); }
  oxtest::TempDir dir;
  ox::Table2D ht, pressure = kCallerTable, coefficients = kCallerTable;
};

TEST_F(MatrixFileTest, PressureDropRowsBecomeCoefficientAndPressureTables) {
  const std::string path = dir.File("rad.vkq");
  WriteMatrix(path, Rows({{5, 0.5}, {10, 0.6}}));
  ASSERT_TRUE(Load(path));
  EXPECT_EQ(ht, kHeatTransfer);
  // A zero row is put above the pressure drop rows to form the coefficient table.
  EXPECT_EQ(coefficients, Rows({{0, 0}, {5, 0.5}, {10, 0.6}}));
  ASSERT_EQ(pressure.UBound1(), 2);
  ASSERT_EQ(pressure.UBound2(), 1);
  EXPECT_EQ(pressure.At(0, 0), 0);
  EXPECT_EQ(pressure.At(0, 1), 0);
  EXPECT_EQ(pressure.At(1, 0), 5);
  // Each derived pressure equals 0.6125 × first column² × second column: 0.6125 × 25 × 0.5 =
  // 7.65625 and 0.6125 × 100 × 0.6 = 36.75.
  EXPECT_DOUBLE_EQ(pressure.At(1, 1), 7.65625);
  EXPECT_EQ(pressure.At(2, 0), 10);
  EXPECT_DOUBLE_EQ(pressure.At(2, 1), 36.75);
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(MatrixFileTest, WithoutPressureDropDataTheCallersTablesStay) {
  const std::string path = dir.File("ic.vkq");
  WriteMatrix(path, std::nullopt);
  ASSERT_TRUE(Load(path));
  EXPECT_EQ(ht, kHeatTransfer);
  EXPECT_EQ(pressure, kCallerTable);
  EXPECT_EQ(coefficients, kCallerTable);
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(MatrixFileTest, AnotherFileVersionStillLoads) {
  const std::string path = dir.File("old.vkq");
  // The loader does not compare the file version with kMatrixFileVersion.
  WriteMatrix(path, Rows({{5, 0.5}}), "MATRIX 0.9");
  ASSERT_TRUE(Load(path));
  EXPECT_EQ(ht, kHeatTransfer);
  EXPECT_EQ(coefficients, Rows({{0, 0}, {5, 0.5}}));
  EXPECT_TRUE(Fake().messages.empty());
}

TEST_F(MatrixFileTest, MissingOrMalformedFileIsReportedAndReturnsFalse) {
  const std::string missing = dir.File("missing.vkq");
  const std::string garbage = dir.File("garbage.vkq");
  oxtest::WriteAll(garbage, "this is not a matrix file\n\x01\x02");
  for (const std::string& path : {missing, garbage}) {
    Fake().Reset();
    EXPECT_FALSE(Load(path)) << path;
    ASSERT_EQ(Fake().messages.size(), 1u) << path;
    const auto& m = Fake().messages[0];
    // The message must start with this prefix and give a reason after it.
    EXPECT_EQ(m.text.rfind("Error loading " + path + " file\r\nError was ", 0), 0u) << m.text;
    EXPECT_GT(m.text.size(), ("Error loading " + path + " file\r\nError was ").size()) << "no reason given";
    EXPECT_EQ(m.icon, ox::MsgIcon::Exclamation);
    EXPECT_EQ(m.buttons, ox::MsgButtons::OK);
    EXPECT_EQ(pressure, kCallerTable);
    EXPECT_EQ(coefficients, kCallerTable);
  }
}

// Tables of a shape or size the loader cannot use must be reported, not crash or leave
// half-filled tables behind; the heat transfer table read before the fault stays.
TEST_F(MatrixFileTest, UnusablePressureDropTableIsReported) {
  struct Case {
    const char* what;
    ox::Table2D pd;
  };
  // The second case's derived pressures overflow: (1e200)² is beyond a double.
  const Case cases[] = {{"one column", Rows({{5}, {10}})},
                        {"pressure beyond a double", Rows({{1e200, 0.5}, {2e200, 0.6}})}};
  for (const Case& c : cases) {
    Fake().Reset();
    // ht is emptied first, so its value after the failed load shows the table was read before the
    // fault.
    ht = {};
    const std::string path = dir.File("bad.vkq");
    WriteMatrix(path, c.pd);
    EXPECT_FALSE(Load(path)) << c.what;
    ASSERT_EQ(Fake().messages.size(), 1u) << c.what;
    EXPECT_EQ(Fake().messages[0].text.rfind("Error loading " + path + " file\r\nError was ", 0), 0u);
    EXPECT_EQ(ht, kHeatTransfer) << c.what;
    EXPECT_EQ(pressure, kCallerTable) << c.what;
    EXPECT_EQ(coefficients, kCallerTable) << c.what;
  }
}

// An exact-case file name is chosen first, then a match in any letter case. With no match, the
// path is the data folder, the name and .vkq joined with a slash.
TEST(MatrixFilePathTest, ExactNameFirstThenAnyLetterCase) {
  oxtest::TempDir dir;
  ox::Options().DataPath = dir.path().string();
  oxtest::WriteAll(dir.File("RADIATOR.VKQ"), "x");
  oxtest::WriteAll(dir.File("cooler.vkq"), "x");
  oxtest::WriteAll(dir.File("Cooler.vkq"), "x");

  EXPECT_EQ(ox::MatrixFilePath("cooler"), dir.File("cooler.vkq"));
  EXPECT_EQ(ox::MatrixFilePath("Radiator"), dir.File("RADIATOR.VKQ"));
  EXPECT_EQ(ox::MatrixFilePath("absent"), dir.path().string() + "/absent.vkq");

  // A trailing slash on DataPath gives the same path, not a doubled separator.
  ox::Options().DataPath = dir.path().string() + "/";
  EXPECT_EQ(ox::MatrixFilePath("cooler"), dir.File("cooler.vkq"));
}

TEST(MatrixFilePathTest, MissingFolderGivesTheExactPath) {
  ox::Options().DataPath = "/no/such/folder";
  EXPECT_EQ(ox::MatrixFilePath("rad"), "/no/such/folder/rad.vkq");
}

}  // namespace

// A cooling system file is refused with a message naming its base name, and the caller's tables
// are left as they were.
TEST(MatrixFileOfAnotherKind, ACoolingSystemFileIsRefusedWithoutTouchingTheTables) {
  oxtest::TempDir dir;
  const std::string path = dir.File("race-car.csy");
  ox::CDataFile file;
  file.InitialiseStore("");
  file.SetValue("SYSTEM:FILEVERSION", "C COOLING SYSTEM 1.0");
  file.SetValue("SYSTEM:ELEMENT NAME 1", "Environment");
  file.SaveFile(path, false);
  ox::Table2D ht = kCallerTable, pressure = kCallerTable, coefficients = kCallerTable;
  EXPECT_FALSE(ox::LoadMatrixFile(path, ht, pressure, coefficients));
  ASSERT_EQ(Fake().messages.size(), 1u);
  EXPECT_EQ(Fake().messages[0].text, "race-car.csy is a cooling system file, not a matrix data file.");
  EXPECT_EQ(ht, kCallerTable);
  EXPECT_EQ(pressure, kCallerTable);
}
