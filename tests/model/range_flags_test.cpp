// What the range sweep notes beside its results: the grid points whose values rest on
// clamped matrix lookups, and those where a circuit's solution failed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/extrapolation.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"

namespace {

using ox::CCoolingSystem;
using ox::ClampBit;
using ox::ClampReport;
using ox::FlagGrid;
using ox::LookupAxis;

// The bundled minimal example (an engine and a radiator in the water circuit, an empty
// oil circuit; speeds 22.5 to 45 m/s in 3 steps, 60 to 100 % of 75 kW in 2), with the
// sample matrices, whose face velocities run from 2 to 30 m/s.
std::unique_ptr<CCoolingSystem> Minimal() {
  auto doc = CCoolingSystem::MakeDefault();
  doc->ReadData(OX_SOURCE_DIR "/examples/minimal.csy");
  return doc;
}

void ExpectNothingFlagged(const FlagGrid* grid, int speeds, int heats) {
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Speeds(), speeds);
  EXPECT_EQ(grid->Heats(), heats);
  EXPECT_EQ(grid->Count(), 0);
}

TEST(RangeFlags, ASystemInsideItsDataFlagsNothing) {
  auto doc = Minimal();
  doc->Refresh();
  ExpectNothingFlagged(doc->ExtrapolatedGrid(1, 1), 4, 3);
  ExpectNothingFlagged(doc->ExtrapolatedGrid(1, 2), 4, 3);
  ExpectNothingFlagged(doc->FailedGrid(1), 4, 3);
  ExpectNothingFlagged(doc->FailedGrid(2), 4, 3);
  // No grid where there is no element or circuit.
  EXPECT_EQ(doc->ExtrapolatedGrid(2, 1), nullptr);
  EXPECT_EQ(doc->ExtrapolatedGrid(1, 3), nullptr);
  EXPECT_EQ(doc->ExtrapolatedGrid(0, 1), nullptr);
  EXPECT_EQ(doc->FailedGrid(0), nullptr);
  EXPECT_EQ(doc->FailedGrid(3), nullptr);
  auto& radiator = doc->Circuit("Water Circuit").Item(2);
  EXPECT_EQ(radiator.ExtrapolationMask(), 0);
  EXPECT_TRUE(radiator.Extrapolation().empty());
  EXPECT_EQ(oxtest::Fake().beeps, 0);
}

// Speeds 40, 80, 120 and 160 m/s give the radiator face velocities of about 11, 22, 34
// and 45 m/s: the two top speeds lie beyond the matrix's velocity data, at every heat.
TEST(RangeFlags, ATopSpeedBeyondTheVelocityDataFlagsExactlyThePointsBeyondIt) {
  auto doc = Minimal();
  doc->Environment().AirSpeedMax = 160;
  doc->Environment().AirSpeedMinPC = 25;
  doc->Refresh();

  const ox::RangeGrid& faceVelocity = doc->Range(1, 2, 4);
  const FlagGrid* radiator = doc->ExtrapolatedGrid(1, 2);
  ASSERT_NE(radiator, nullptr);
  const ox::ClampMask beyond = ClampBit(LookupAxis::kCarCoefficient, ClampReport::kAbove) |
                         ClampBit(LookupAxis::kHeatTransferRow, ClampReport::kAbove);
  int flagged = 0;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      const double v = faceVelocity[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      ASSERT_GT(std::abs(v - 30), 2) << "a point too near the edge to tell";
      EXPECT_EQ(radiator->At(i, j), v > 30 ? beyond : 0) << i << ", " << j;
      flagged += v > 30;
    }
  EXPECT_EQ(flagged, 6);
  EXPECT_EQ(radiator->Count(), 6);
  ExpectNothingFlagged(doc->ExtrapolatedGrid(1, 1), 4, 3);
  ExpectNothingFlagged(doc->FailedGrid(1), 4, 3);

  // The design point is the top speed: the radiator names its reasons.
  const auto reasons = doc->Circuit("Water Circuit").Item(2).Extrapolation();
  ASSERT_EQ(reasons.size(), 2u);
  EXPECT_EQ(reasons[1].rfind("car heat transfer: air face velocity (referred to 1.225 kg/m3) 43.", 0), 0u) << reasons[1];
  EXPECT_EQ(doc->Circuit("Water Circuit").Item(2).ExtrapolationOf(radiator->At(3, 2)),
            (std::vector<std::string>{"car pressure coefficient: air face velocity above the data's 30.0 m/s",
                                      "car heat transfer: air face velocity (referred to 1.225 kg/m3) above the data's 30.0 m/s"}));

  // A copy of the document keeps the notes with the results.
  EXPECT_EQ(doc->Clone()->Flags(), doc->Flags());
}

// Down to 0 % of the top speed: at 0 m/s the duct's air flow cannot be solved (the duct
// coefficient divides by the speed), so every heat of that speed fails, and only there.
TEST(RangeFlags, NoAirSpeedFailsExactlyTheZeroSpeedColumn) {
  auto doc = Minimal();
  doc->Environment().AirSpeedMinPC = 0;
  doc->Refresh();
  const FlagGrid* failed = doc->FailedGrid(1);
  ASSERT_NE(failed, nullptr);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      SCOPED_TRACE(std::to_string(i) + ", " + std::to_string(j));
      if (i == 0)
        EXPECT_NE(failed->At(i, j) & ox::CEngineCircuit::kElementFailed, 0);
      else
        EXPECT_EQ(failed->At(i, j), 0);
    }
  EXPECT_EQ(failed->Count(), 3);
  ExpectNothingFlagged(doc->FailedGrid(2), 4, 3);
  EXPECT_GT(oxtest::Fake().beeps, 0);
  // The values stay as the sweep always stored them.
  EXPECT_EQ(doc->Range(1, 2, 4)[0][0], 0);
}

TEST(RangeFlags, WithoutStepsEachGridIsOnePoint) {
  auto doc = Minimal();
  doc->Environment().RangeSpeedSteps = 0;
  doc->Environment().RangeHeatSteps = 0;
  doc->Refresh();
  ExpectNothingFlagged(doc->ExtrapolatedGrid(1, 2), 1, 1);
  ExpectNothingFlagged(doc->FailedGrid(1), 1, 1);
}

// The System view: a warning mark on the radiator and its reasons under the drawing when
// its design point lies beyond the data; nothing of it otherwise.
TEST(RangeFlags, TheDrawingMarksAnElementBeyondItsDataAndNamesTheReasons) {
  auto inside = Minimal();
  inside->Refresh();
  oxtest::RecordingSurface plain;
  inside->Draw(plain);
  for (const auto& call : plain.calls) EXPECT_FALSE(call.colour == ox::kWarning) << call.op << " " << call.text;

  auto fast = Minimal();
  fast->Environment().AirSpeedMax = 160;
  fast->Refresh();
  oxtest::RecordingSurface marked;
  fast->Draw(marked);
  int warningLines = 0;
  std::string legend;
  for (const auto& call : marked.calls) {
    if (!(call.colour == ox::kWarning)) continue;
    if (call.op == "Line" || call.op == "LineTo") ++warningLines;
    if (call.op == "Print") legend += (legend.empty() ? "" : " ") + call.text;
  }
  EXPECT_EQ(warningLines, 2 * 5);  // the mark on the radiator and the one before its legend line
  EXPECT_EQ(legend.rfind("Water Circuit, Radiator: car pressure coefficient: air face velocity ", 0), 0u) << legend;
  EXPECT_NE(legend.find("; car heat transfer: air face velocity "), std::string::npos) << legend;

  // On a narrow page the entry runs on over further lines, broken between words, each
  // within the page; there is still one mark before it.
  oxtest::RecordingSurface narrow(true, 4000, 6000);
  fast->Draw(narrow);
  std::string joined;
  int lines = 0, narrowMarks = 0;
  for (const auto& call : narrow.calls) {
    if (!(call.colour == ox::kWarning)) continue;
    if (call.op == "Line" || call.op == "LineTo") ++narrowMarks;
    if (call.op != "Print") continue;
    ++lines;
    EXPECT_LE(call.args[0] + narrow.TextWidth(call.text), 4000) << call.text;
    joined += (joined.empty() ? "" : " ") + call.text;
  }
  EXPECT_GT(lines, 1);
  EXPECT_EQ(narrowMarks, 2 * 5);
  EXPECT_EQ(joined, legend);
}

}  // namespace

// A coolant temperature depends on every element of its loop: the race car at 125 m/s
// takes both radiators beyond their velocity data, and the engine's outlet, whose own
// lookups are none, is marked with the radiators named. The radiators' air side rests on
// their own lookups only.
TEST(RangeFlags, ExtrapolationMarksOfACoolantTemperatureFollowTheLoop) {
  auto doc = CCoolingSystem::MakeDefault();
  doc->ReadData(OX_SOURCE_DIR "/examples/race-car.csy");
  doc->Environment().AirSpeedMax = 125;
  ASSERT_TRUE(doc->Refresh());
  const int coolant = CCoolingSystem::kCoolantTemperatureChannel, airOutlet = 3, heat = 1;
  const FlagGrid* engine = doc->ExtrapolatedGrid(1, 1);
  const FlagGrid* radiator = doc->ExtrapolatedGrid(1, 2);
  ASSERT_NE(engine, nullptr);
  ASSERT_NE(radiator, nullptr);
  const int top = engine->Speeds() - 1, full = engine->Heats() - 1;
  EXPECT_EQ(engine->Count(), 0);  // a heat source looks nothing up
  ASSERT_NE(radiator->At(top, full), 0);

  const FlagGrid* outlet = doc->ChannelExtrapolatedGrid(1, 1, coolant);
  ASSERT_NE(outlet, nullptr);
  EXPECT_NE(outlet->At(top, full), 0);
  const std::vector<std::string> reasons = doc->ChannelExtrapolationAt(1, 1, coolant, top, full);
  ASSERT_FALSE(reasons.empty());
  EXPECT_EQ(reasons.front().rfind("Left Radiator: ", 0), 0u) << reasons.front();
  EXPECT_EQ(reasons.back().rfind("Right Radiator: ", 0), 0u) << reasons.back();
  // The loop is one for all its elements; the air side and heat transfer are the element's own.
  EXPECT_EQ(doc->ChannelExtrapolatedGrid(1, 3, coolant), outlet);
  EXPECT_EQ(doc->ChannelExtrapolatedGrid(1, 2, airOutlet), radiator);
  EXPECT_EQ(doc->ChannelExtrapolatedGrid(1, 1, heat), engine);
  for (const std::string& reason : doc->ChannelExtrapolationAt(1, 2, airOutlet, top, full))
    EXPECT_EQ(reason.rfind("Left Radiator: ", 0), 0u) << reason;
  EXPECT_TRUE(doc->ChannelExtrapolationAt(1, 1, heat, top, full).empty());

  // At the design point: the loop's reasons with their elements, the velocity referred to
  // the standard density.
  const std::vector<std::string> loop = doc->Circuit("Water Circuit").LoopExtrapolation();
  ASSERT_FALSE(loop.empty());
  bool referred = false;
  for (const std::string& reason : loop)
    referred |= reason.find("car heat transfer: air face velocity (referred to 1.225 kg/m3) ") != std::string::npos;
  EXPECT_TRUE(referred) << loop.front();
}
