// What the ducted and the intercooled exchanger share through CMatrixHeatExchanger, run
// on both.
#include "model/matrix_heat_exchanger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "exchanger_fixtures.h"
#include "model/ducted_heat_exchanger.h"
#include "model/intercooled_heat_exchanger.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"

namespace {

using ox::CDuctedHeatExchanger;
using ox::CIntercooledHeatExchanger;
using oxtest::CrLfLines;

// This is a typed fixture: each test runs once for every exchanger in Exchangers, with the matrix
// folder fixture shared between them.
template <class T>
class MatrixHeatExchangerTest : public oxtest::MatrixFolderTest {};

using Exchangers = testing::Types<CDuctedHeatExchanger, CIntercooledHeatExchanger>;
TYPED_TEST_SUITE(MatrixHeatExchangerTest, Exchangers);

// Either setter recomputes the area from both dimensions, so the order of the calls doesn't
// matter. While only the height is set, the width is still 0 and so is the area.
TYPED_TEST(MatrixHeatExchangerTest, WidthAndHeightKeepTheAreaInStep) {
  TypeParam widthFirst;
  widthFirst.SetMatrixWidth(0.5);
  widthFirst.SetMatrixHeight(0.4);
  EXPECT_DOUBLE_EQ(widthFirst.MatrixArea(), 0.2);

  TypeParam heightFirst;
  heightFirst.SetMatrixHeight(0.4);
  EXPECT_EQ(heightFirst.MatrixArea(), 0);
  heightFirst.SetMatrixWidth(0.5);
  EXPECT_DOUBLE_EQ(heightFirst.MatrixArea(), 0.2);
}

// Water and oil take the Options heat capacity at the time the type is set.
TYPED_TEST(MatrixHeatExchangerTest, CoolantTypeTakesTheOptionsSpecificHeat) {
  ox::Options().CpWater = 4.1;
  ox::Options().CpOil = 2.05;
  TypeParam hex;
  hex.SetCoolantTypePrimary(ox::kCoolantWater);
  EXPECT_EQ(hex.SpecificHeatCapacityPrimary(), 4.1);
  hex.SetCoolantTypePrimary(ox::kCoolantOil);
  EXPECT_EQ(hex.SpecificHeatCapacityPrimary(), 2.05);
  // Another code keeps the heat capacity it had.
  hex.SetCoolantTypePrimary(3);
  EXPECT_EQ(hex.CoolantTypePrimary(), 3);
  EXPECT_EQ(hex.SpecificHeatCapacityPrimary(), 2.05);
  // Taken when the type is set, not when it is used.
  ox::Options().CpOil = 2.2;
  EXPECT_EQ(hex.SpecificHeatCapacityPrimary(), 2.05);
}

// The shared tags of the block are written under their names and read back, whichever
// exchanger writes them.
TYPED_TEST(MatrixHeatExchangerTest, TheSharedTagsOfTheBlockRoundTrip) {
  // this-> is needed here because dir is a member of a dependent base class.
  const std::string file = this->dir.File("shared.csy");
  const std::string section = "Water Circuit:Hex 1";
  TypeParam hex;
  hex.SetKey("Hex 1");
  hex.SetName("Front");
  hex.SetDescription("shared tags");
  hex.SetCoolantTypePrimary(ox::kCoolantOil);
  hex.SetMatrixWidth(0.6);
  hex.SetMatrixHeight(0.25);
  hex.WriteData(file, section);

  ox::CDataFile store;
  store.InitialiseStore("");
  store.LoadFile(file);
  // kVersion is each exchanger type's own FILEVERSION text.
  EXPECT_EQ(store.GetText(section + ":FILEVERSION"), TypeParam::kVersion);
  EXPECT_EQ(store.GetText(section + ":KEY"), "Hex 1");
  EXPECT_EQ(store.GetText(section + ":NAME"), "Front");
  EXPECT_EQ(store.GetText(section + ":DESCRIPTION"), "shared tags");
  EXPECT_EQ(store.GetInt16(section + ":COOLANT TYPE PRIME"), ox::kCoolantOil);
  EXPECT_EQ(store.GetNumber(section + ":MATRIX WIDTH"), 0.6);
  EXPECT_EQ(store.GetNumber(section + ":MATRIX HEIGHT"), 0.25);

  TypeParam back;
  back.ReadData(file, section);
  EXPECT_TRUE(oxtest::Fake().messages.empty());
  EXPECT_EQ(back.Key(), "Hex 1");
  EXPECT_EQ(back.Name(), "Front");
  EXPECT_EQ(back.Description(), "shared tags");
  EXPECT_EQ(back.CoolantTypePrimary(), ox::kCoolantOil);
  // The heat capacity is not written to the file. It follows from the type and the current
  // Options.
  EXPECT_EQ(back.SpecificHeatCapacityPrimary(), ox::Options().CpOil);
  EXPECT_EQ(back.MatrixWidth(), 0.6);
  EXPECT_EQ(back.MatrixHeight(), 0.25);
  // The area is derived on read from the two dimensions: 0.6 × 0.25 = 0.15.
  EXPECT_DOUBLE_EQ(back.MatrixArea(), 0.15);
}

TYPED_TEST(MatrixHeatExchangerTest, PrintsTheMatrixSizeInMillimetres) {
  TypeParam hex;
  hex.SetName("Hex");
  hex.SetMatrixWidth(0.6);
  hex.SetMatrixHeight(0.25);
  std::string text;
  hex.GetPrintData(text);
  const auto lines = CrLfLines(text);
  const auto at = std::find(lines.begin(), lines.end(), "\t\t\tMatrix height = 250 [mm]");
  ASSERT_NE(at, lines.end());
  // This check keeps the dereference of at + 1 inside the list, since the width line must come
  // right after the height line.
  ASSERT_NE(at + 1, lines.end());
  EXPECT_EQ(*(at + 1), "\t\t\tMatrix width = 600 [mm]");
}

}  // namespace
