// Coolant limits: the hottest coolant temperature, the margin, the ambient limit, the
// holding speed and the operating points, each checked against a solution of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "circuit_fixtures.h"
#include "exchanger_fixtures.h"
#include "model/cooling_system.h"
#include "model/design_limits.h"
#include "model/ducted_heat_exchanger.h"
#include "model/heat_source.h"
#include "numerics/numtext.h"
#include "support/fake_platform.h"
#include "support/recording_surface.h"
#include "app/limit_summary.h"

namespace {

using ox::AmbientMark;
using ox::CCoolingSystem;
using ox::CircuitLimits;
using ox::HoldingFlag;
using oxtest::Fake;

constexpr double kHeat = 60;  // kW of the water circuit
constexpr double kFlow = 1;   // kg/s of water (cp 4.2): the block adds heat / 4.2 K

class DesignLimitsTest : public oxtest::MatrixFolderTest {
 protected:
  // An engine block and one radiator of 1 x 0.6 m in the water circuit; speeds 10 to
  // 40 m/s in 3 steps, heat from min % to 60 kW in 2 steps, air at 25 deg C. With the
  // flat matrix (1 kW/C.m2 everywhere) the radiator passes 0.6 kW per K between the
  // coolant entering it and the air: the hottest coolant is 25 + heat / 0.6 at any speed.
  std::unique_ptr<CCoolingSystem> Make(std::optional<double> limit, double heatMinPC = 50,
                                       const std::string& matrix = "FLAT") {
    auto doc = CCoolingSystem::MakeDefault();
    auto& env = doc->Environment();
    env.AirSpeedMax = 40;
    env.AirSpeedMinPC = 25;
    env.RangeSpeedSteps = 3;
    env.HeatRejectionMinPC = heatMinPC;
    env.RangeHeatSteps = 2;
    env.AirTemperature = 25;
    auto& water = doc->Circuit("Water Circuit");
    water.MassFlowPrimary = kFlow;
    water.HeatRejection = kHeat;
    water.CoolantLimit = limit;
    doc->AddHex("Water Circuit", oxtest::SourceAdding(0, true));
    auto duct = std::make_unique<ox::CDuctedHeatExchanger>();
    duct->SetMatrixWidth(1);
    duct->SetMatrixHeight(0.6);
    duct->SetVKQFilenameCar(matrix);
    duct->SetModelVKQFilename(matrix);
    duct->SetModelAirSpeed(20);
    duct->SetModelAirTemperature(15);
    duct->SetModelPressureFront(500);
    duct->SetModelPressureBack(10);
    duct->SetModelPressureFrontBlanked(700);
    doc->AddHex("Water Circuit", std::move(duct));
    Fake().Reset();
    return doc;
  }

  // The hottest coolant temperature of the water circuit solved by a sweep of one point
  // at this speed, heat and ambient, as a user would set them.
  static double Resolve(const CCoolingSystem& doc, double speed, double heat, double ambient) {
    auto copy = doc.Clone();
    auto& env = copy->Environment();
    env.RangeSpeedSteps = 0;
    env.RangeHeatSteps = 0;
    env.AirSpeedMax = speed;
    env.AirTemperature = ambient;
    copy->Circuit("Water Circuit").HeatRejection = heat;
    copy->Circuit("Water Circuit").CoolantLimit.reset();
    copy->Refresh();
    const CircuitLimits* limits = copy->Limits(1);
    EXPECT_TRUE(limits && limits->design.solved);
    return limits ? limits->design.hottest : 0;
  }
};

TEST_F(DesignLimitsTest, AFlatMatrixGivesTheFiguresKnownByHand) {
  const double limit = 110;
  auto doc = Make(limit);
  doc->Refresh();
  ASSERT_EQ(Fake().beeps, 0);
  const CircuitLimits* limits = doc->Limits(1);
  ASSERT_NE(limits, nullptr);
  ASSERT_EQ(limits->limit, limit);
  const auto& block = doc->Range(1, 1, 2);
  const auto& radiator = doc->Range(1, 2, 2);
  const double heats[] = {30, 45, 60}, speeds[] = {10, 20, 30, 40};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      SCOPED_TRACE("speed " + std::to_string(speeds[i]) + ", heat " + std::to_string(heats[j]));
      const auto I = static_cast<std::size_t>(i), J = static_cast<std::size_t>(j);
      const double hottest = 25 + heats[j] / 0.6;
      // The block's outlet is the hottest: the radiator's plus the block's rise.
      EXPECT_NEAR(block[I][J] - radiator[I][J], heats[j] / (kFlow * 4.2), 1e-3);
      EXPECT_EQ(limits->hottest[I][J], block[I][J]);
      EXPECT_NEAR(limits->hottest[I][J], hottest, 0.01);
      EXPECT_EQ(limits->margin[I][J], limit - block[I][J]);
      ASSERT_EQ(limits->ambientMarks.At(i, j), 0);
      // The air at the ambient limit brings the coolant to the limit.
      const double ambient = limits->ambientLimit[I][J];
      EXPECT_NEAR(ambient, limit - heats[j] / 0.6, ox::kAmbientLimitTolerance);
      EXPECT_NEAR(Resolve(*doc, speeds[i], heats[j], ambient), limit, ox::kAmbientLimitTolerance);
    }
  // At any speed or none: 75 and 100 deg C hold at 10 m/s, 125 deg C at no speed.
  ASSERT_EQ(limits->holding.size(), 3u);
  EXPECT_EQ(limits->holding[0].flag, HoldingFlag::HoldsAtLowest);
  EXPECT_EQ(limits->holding[1].flag, HoldingFlag::HoldsAtLowest);
  EXPECT_EQ(limits->holding[1].speed, 10);
  EXPECT_EQ(limits->holding[2].flag, HoldingFlag::NeverHolds);
  EXPECT_FALSE(limits->holdingSpeedFullHeat);
  // The design point.
  EXPECT_EQ(limits->design.hottest, block[3][2]);
  EXPECT_EQ(limits->design.margin, limit - block[3][2]);
  EXPECT_FALSE(limits->design.Holds());
  EXPECT_EQ(limits->design.ambientLimit, limits->ambientLimit[3][2]);
  EXPECT_GT(limits->drag, 0);
  EXPECT_EQ(limits->drag, doc->Range(1, 2, 7)[3][2]);
  EXPECT_DOUBLE_EQ(limits->dragPower, limits->drag * 40 / 1000);
  EXPECT_EQ(Fake().beeps, 0);
}

TEST_F(DesignLimitsTest, TheHoldingSpeedAndAmbientLimitAgreeWithSolutionsThere) {
  // A matrix that transfers more heat the faster the air: the limit is passed below
  // some speed of the range.
  auto probe = Make(std::nullopt, 50, "RAD");
  probe->Refresh();
  const CircuitLimits& p = *probe->Limits(1);
  const double limit = (p.hottest[0][2] + p.hottest[3][2]) / 2;
  auto doc = Make(limit, 50, "RAD");
  doc->Refresh();
  ASSERT_EQ(Fake().beeps, 0);
  const CircuitLimits& l = *doc->Limits(1);
  const ox::HoldingSpeed& full = l.holding[2];
  ASSERT_EQ(full.flag, HoldingFlag::Solved);
  EXPECT_GT(full.speed, 10);
  EXPECT_LT(full.speed, 40);
  EXPECT_EQ(l.holdingSpeedFullHeat, full.speed);
  // The limit is passed just below the holding speed and holds just above it.
  EXPECT_GT(Resolve(*doc, full.speed - ox::kHoldingSpeedTolerance, 60, 25), limit);
  EXPECT_LT(Resolve(*doc, full.speed + ox::kHoldingSpeedTolerance, 60, 25), limit);
  // And every ambient limit: the limit is passed just above it, not just below.
  const double speeds[] = {10, 20, 30, 40}, heats[] = {30, 45, 60};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) {
      SCOPED_TRACE("speed " + std::to_string(speeds[i]) + ", heat " + std::to_string(heats[j]));
      ASSERT_EQ(l.ambientMarks.At(i, j), 0);
      const double ambient = l.ambientLimit[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      EXPECT_LT(Resolve(*doc, speeds[i], heats[j], ambient - ox::kAmbientLimitTolerance), limit);
      EXPECT_GT(Resolve(*doc, speeds[i], heats[j], ambient + ox::kAmbientLimitTolerance), limit);
    }
}

TEST_F(DesignLimitsTest, LimitsOutOfReachAndHeatRejectionZero) {
  {
    SCOPED_TRACE("a limit exceeded with the air at -50 deg C");
    auto doc = Make(-40);  // the coolant is 50 K above the air at the least heat
    doc->Refresh();
    const CircuitLimits& l = *doc->Limits(1);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(l.ambientMarks.At(i, j), uint8_t(AmbientMark::TooHotAtLowest));
    for (const auto& h : l.holding) EXPECT_EQ(h.flag, HoldingFlag::NeverHolds);
    EXPECT_FALSE(l.design.Holds());
    EXPECT_FALSE(l.holdingSpeedFullHeat);
  }
  {
    SCOPED_TRACE("a limit that holds at every speed");
    auto doc = Make(400);
    doc->Refresh();
    const CircuitLimits& l = *doc->Limits(1);
    for (const auto& h : l.holding) {
      EXPECT_EQ(h.flag, HoldingFlag::HoldsAtLowest);
      EXPECT_EQ(h.speed, 10);
    }
    EXPECT_EQ(l.holdingSpeedFullHeat, 10);
    EXPECT_TRUE(l.design.Holds());
  }
  {
    SCOPED_TRACE("heat rejection 0 at the bottom of the range");
    auto doc = Make(110, 0);
    doc->Refresh();
    const CircuitLimits& l = *doc->Limits(1);
    for (int i = 0; i < 4; ++i) {
      const auto I = static_cast<std::size_t>(i);
      EXPECT_NEAR(l.hottest[I][0], 25, 0.01);  // the loop closes to 1e-5 of its temperature
      // Without heat the coolant takes the air's temperature: the limit is the ambient limit.
      EXPECT_EQ(l.ambientMarks.At(i, 0), 0);
      EXPECT_NEAR(l.ambientLimit[I][0], 110, ox::kAmbientLimitTolerance);
    }
    EXPECT_EQ(l.holding[0].flag, HoldingFlag::HoldsAtLowest);
  }
}

// The holding speed is the speed from which the limit holds all the way up. A fan that
// runs below 15 m/s cools the coolant at low speed; where it stops the coolant is hottest,
// and the ram air takes over above: the low speeds that hold on the fan do not count.
TEST(HoldingSpeed, HoldsFromTheSpeedAboveWhichEverySpeedHolds) {
  const double limit = 115;
  const std::vector<double> speeds = {0, 5, 10, 15, 20, 25, 30};
  const auto fan = [](double v) { return v < 15 ? 100 + v : 130 - 2 * (v - 15); };  // 22.5 m/s
  const auto falling = [](double v) { return 140 - v; };                            // 25 m/s
  const auto rising = [](double v) { return v < 15 ? 100 + v : 105 + v / 2; };     // 120 at 30
  using Hottest = std::function<std::optional<double>(double)>;
  // The fan's case without a solution at one speed.
  const auto failingAt = [&](double speed) {
    return Hottest([&, speed](double v) { return v == speed ? std::nullopt : std::optional(fan(v)); });
  };
  const struct Case {
    const char* what;
    Hottest hottest;
    std::vector<int> gaps;  // grid rows without a solution
    HoldingFlag flag;
    double speed;
  } cases[] = {
      {"a fan at low speed", fan, {}, HoldingFlag::Solved, 22.5},
      {"falling all the way", falling, {}, HoldingFlag::Solved, 25},
      {"the fan's peak under the limit", [&](double v) { return fan(v) - 20; }, {}, HoldingFlag::HoldsAtLowest, 0},
      {"hotter again at the top", rising, {}, HoldingFlag::NeverHolds, 0},
      // A row the grid has no solution at is solved afresh.
      {"no solution in the grid at 25 and 30 m/s", fan, {5, 6}, HoldingFlag::Solved, 22.5},
      {"no solution in the grid at 20 m/s", fan, {4}, HoldingFlag::Solved, 22.5},
      {"no solution at 30 m/s", failingAt(30), {6}, HoldingFlag::NoSolution, 0},
      {"no solution at 20 m/s", failingAt(20), {4}, HoldingFlag::NoSolution, 0},
      {"no solution at 22.5 m/s", failingAt(22.5), {}, HoldingFlag::NoSolution, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::optional<double>> known;
    for (double v : speeds) known.push_back(c.hottest(v));
    for (int row : c.gaps) known[static_cast<std::size_t>(row)].reset();
    std::vector<double> asked;
    const ox::HoldingSpeed h = ox::FindHoldingSpeed(
        [&](double v) {
          asked.push_back(v);
          return c.hottest(v);
        },
        limit, speeds, known);
    EXPECT_EQ(h.flag, c.flag);
    if (c.flag == HoldingFlag::Solved || c.flag == HoldingFlag::HoldsAtLowest) {
      EXPECT_NEAR(h.speed, c.speed, ox::kHoldingSpeedTolerance);
    }
    // Nothing below the highest speed of the grid that does not hold is asked for.
    for (double v : asked) EXPECT_GE(v, 15) << v;
  }
}

TEST_F(DesignLimitsTest, OperatingPointsAreSolvedAtTheirOwnConditions) {
  auto doc = Make(130, 50, "RAD");
  doc->Environment().OperatingPoints = {{"Grid corner", 40, 100, 25}, {"Hot day slow", 10, 100, 45}};
  doc->Refresh();
  const auto& points = doc->OperatingResults();
  ASSERT_EQ(points.size(), 2u);
  ASSERT_EQ(points[0].circuits.size(), 1u);  // the oil circuit has no elements
  const ox::OperatingPointCircuit& corner = points[0].circuits[0];
  EXPECT_EQ(corner.figures.hottest, doc->Limits(1)->design.hottest);
  EXPECT_EQ(corner.figures.margin, doc->Limits(1)->design.margin);
  EXPECT_NEAR(corner.figures.ambientLimit, doc->Limits(1)->design.ambientLimit, ox::kAmbientLimitTolerance);
  const ox::OperatingPointCircuit& hot = points[1].circuits[0];
  EXPECT_NEAR(hot.figures.hottest, Resolve(*doc, 10, kHeat, 45), 1e-9);
  EXPECT_EQ(hot.Pass(), hot.figures.hottest <= 130);
  EXPECT_EQ(points[1].Pass(), hot.Pass());
  EXPECT_EQ(Fake().beeps, 0);
}

TEST_F(DesignLimitsTest, TheSameOnOneThreadAndOnMany) {
  auto one = Make(120, 50, "RAD");
  one->Environment().RangeSpeedSteps = 12;
  one->Environment().RangeHeatSteps = 9;
  one->Environment().OperatingPoints = {{"Towing", 15, 100, 40}};
  auto many = one->Clone();
  CCoolingSystem::SetSweepThreads(1);
  one->Refresh();
  CCoolingSystem::SetSweepThreads(4);
  many->Refresh();
  CCoolingSystem::SetSweepThreads(0);
  ASSERT_NE(one->Limits(1), nullptr);
  EXPECT_TRUE(*one->Limits(1) == *many->Limits(1));
  ASSERT_EQ(one->OperatingResults().size(), 1u);
  EXPECT_EQ(one->OperatingResults()[0].circuits[0].figures.ambientLimit,
            many->OperatingResults()[0].circuits[0].figures.ambientLimit);
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(DesignLimitsTest, FilesWithAndWithoutLimitsRoundTripByteForByte) {
  for (bool limits : {false, true}) {
    SCOPED_TRACE(limits ? "with limits and operating points" : "without");
    auto doc = Make(limits ? std::optional<double>(105) : std::nullopt);
    if (limits) doc->Environment().OperatingPoints = {{"Towing", 25, 100, 45}, {"Top speed", 70, 100, 35}};
    const std::string first = dir.File(limits ? "with.csy" : "without.csy");
    const std::string second = dir.File(limits ? "with2.csy" : "without2.csy");
    doc->WriteData(first);
    auto read = CCoolingSystem::MakeDefault();
    read->ReadData(first);
    read->WriteData(second);
    const std::string bytes = Bytes(first);
    EXPECT_EQ(bytes, Bytes(second));
    EXPECT_EQ(bytes.find("COOLANT LIMIT") != std::string::npos, limits);
    EXPECT_EQ(bytes.find("OPERATING POINT") != std::string::npos, limits);
    EXPECT_EQ(read->Circuit("Water Circuit").CoolantLimit, doc->Circuit("Water Circuit").CoolantLimit);
    EXPECT_FALSE(read->Circuit("Oil Circuit").CoolantLimit);
    EXPECT_EQ(read->Environment().OperatingPoints, doc->Environment().OperatingPoints);
  }
  // A circuit channel's range is stored only once changed, and read back.
  auto doc = Make(105);
  doc->Circuit("Water Circuit").Channels()->Item("Margin").Min = -12.5;
  doc->WriteData(dir.File("channel.csy"));
  const std::string bytes = Bytes(dir.File("channel.csy"));
  EXPECT_NE(bytes.find("\"Water Circuit:CHANNEL Margin:MIN\": -12.5"), std::string::npos);
  EXPECT_EQ(bytes.find("CHANNEL Hottest coolant"), std::string::npos);
  EXPECT_EQ(bytes.find("Oil Circuit:CHANNEL"), std::string::npos);
  auto read = CCoolingSystem::MakeDefault();
  read->ReadData(dir.File("channel.csy"));
  EXPECT_EQ(read->Circuit("Water Circuit").Channels()->Item("Margin").Min, -12.5);
  EXPECT_EQ(read->Circuit("Water Circuit").Channels()->Item("Margin").Max, 30);
  // The examples, which have no limits, write as they read.
  auto example = CCoolingSystem::MakeDefault();
  example->ReadData(OX_SOURCE_DIR "/examples/race-car.csy");
  example->WriteData(dir.File("race.csy"));
  auto again = CCoolingSystem::MakeDefault();
  again->ReadData(dir.File("race.csy"));
  again->WriteData(dir.File("race2.csy"));
  EXPECT_EQ(Bytes(dir.File("race.csy")), Bytes(dir.File("race2.csy")));
}

TEST_F(DesignLimitsTest, ValidationWarnsOfALimitNotAboveTheAirTemperature) {
  struct Case {
    double limit;
    bool warned;
  } cases[] = {{24, true}, {25, true}, {25.5, false}, {NAN, true}};
  for (const Case& c : cases) {
    auto doc = Make(c.limit);
    std::string messages;
    doc->IsValid(messages);
    EXPECT_EQ(messages.find("Coolant limit") != std::string::npos, c.warned) << c.limit << ": " << messages;
  }
  auto doc = Make(25);
  std::string messages;
  doc->IsValid(messages);
  EXPECT_NE(messages.find("Water Circuit: \r\nCoolant limit 25 deg C is not above the air temperature 25 deg C\r\n"),
            std::string::npos)
      << messages;
}

TEST_F(DesignLimitsTest, TheSystemViewAndTheReportSumUpEachLimitInItsColour) {
  for (double limit : {400.0, 110.0}) {
    SCOPED_TRACE(limit);
    auto doc = Make(limit);
    doc->Environment().OperatingPoints = {{"Slow", 10, 50, 25}};
    doc->Refresh();
    const bool holds = limit > 200;
    ASSERT_EQ(doc->Limits(1)->design.Holds(), holds);
    oxtest::RecordingSurface surface(true, 10000, 6000);
    doc->Draw(surface);
    const auto printed = surface.Of("Print");
    const auto line = std::find_if(printed.begin(), printed.end(), [&](const oxtest::DrawCall& call) {
      return call.text == "Coolant limit " + ox::FormatGeneral(limit) + " \u00b0C";
    });
    ASSERT_NE(line, printed.end());
    EXPECT_EQ(line->colour == ox::kWarning, !holds);
    EXPECT_EQ(line->colour == (ox::Rgb{0, 140, 0}), holds);
    // Right of the circuit's drawing: the return pipe ends left of it.
    double pipeRight = 0;
    for (const auto& call : surface.Of("LineTo")) pipeRight = std::max(pipeRight, call.args[0]);
    EXPECT_GT(line->args.empty() ? 0 : line->args[0], pipeRight);
    const std::string report = ox::LimitReportText(*doc);
    EXPECT_EQ(report.find(std::string("Water Circuit: ") + (holds ? "holds" : "DOES NOT HOLD") + " at the design point\r\n"
                          "\tCoolant limit " + ox::FormatGeneral(limit) + " deg C\r\n"),
              0u)
        << report;
    const auto& slow = doc->OperatingResults()[0].circuits[0];
    EXPECT_NE(report.find(std::string("Operating points:\r\n\tSlow (10 m/s, 50 %, 25 deg C): ") +
                          (slow.Pass() ? "pass" : "FAIL") + "\r\n\t\tWater Circuit: hottest coolant " +
                          ox::OneDecimal(slow.figures.hottest) + " deg C, limit " + ox::FormatGeneral(limit) + " deg C"),
              std::string::npos)
        << report;
  }
  // Without limits or operating points the view and the report are as they were.
  auto plain = Make(std::nullopt);
  plain->Refresh();
  EXPECT_EQ(ox::LimitReportText(*plain), "");
  oxtest::RecordingSurface surface(true, 10000, 6000);
  plain->Draw(surface);
  for (const auto& call : surface.Of("Print")) EXPECT_EQ(call.text.find("Coolant limit"), std::string::npos);
}

}  // namespace
