// A fan in a ducted exchanger's duct: the duct equation with the fan's rise, the switching
// rule, the fan's power, its file tags and its checks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "exchanger_fixtures.h"
#include "model/cooling_system.h"
#include "model/design_limits.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/extrapolation.h"
#include "model/parameters.h"
#include "model/study.h"
#include "numerics/kalto.h"
#include "numerics/numtext.h"
#include "numerics/platform.h"
#include "store/data_file.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace {

using ox::CDuctedHeatExchanger;
using ox::DuctFan;
using ox::FanPoint;
using oxtest::CrLfLines;
using oxtest::Fake;

using namespace oxtest::hand;  // the radiator's duct by hand; the car matrix is FLAT

// Builds a two-point fan curve whose rise falls linearly from shutOff at zero flow to 0 at
// freeFlow. The slope is shutOff/freeFlow, so LinearFan(200, 4) gives 100 Pa at 2 m3/s. The mode
// defaults to always on, and the switch speed is 0.
DuctFan LinearFan(double shutOff, double freeFlow, int32_t mode = ox::kFanAlwaysOn, double switchSpeed = 0) {
  DuctFan fan;
  fan.curve = {{0, shutOff}, {freeFlow, 0}};
  fan.mode = mode;
  fan.switchSpeed = switchSpeed;
  return fan;
}

// The face velocity by hand for a fan rise a - b Q: the duct equation is then the
// quadratic c V^2 + (b A / 0.6) V - (R_m U^2 + a / 0.6) = 0.
double HandVelocity(double u, double a, double b) {
  const double c = 1 + kCIn + kFlatK;
  const double p = b * kArea / 0.6;
  const double q = kRModel * u * u + a / 0.6;
  // The constant term is -q with q > 0 and c > 0, so the product of the two roots is negative and
  // exactly one root is positive; the + branch returns it. For a = b = 0 this reduces to V = U
  // sqrt(R_m / c).
  return (-p + std::sqrt(p * p + 4 * c * q)) / (2 * c);
}

// The base fixture supplies dir, which the round-trip test uses to place its temporary files.
class DuctFanTest : public oxtest::MatrixFolderTest {
 protected:
  // The shared test radiator (exchanger_fixtures.h) with the FLAT car matrix.
  static void Configure(CDuctedHeatExchanger& dhe, double speed) {
    // Here speed is the car velocity U that drives the ram pressure R_m U^2 in HandVelocity.
    oxtest::ConfigureRadiator(dhe, "FLAT", "RAD", speed);
  }
};

// The curve points are interpolated linearly. At 1.0 the rise is halfway between 300 and 100,
// giving 200; at 2.0 it is halfway between 100 and 0, giving 50. Flows below 0.5 or above 2.5 keep
// the end value, and ClampReport.row says which side was clamped.
TEST(DuctFanCurve, RiseIsLinearBetweenPointsAndHeldOutside) {
  DuctFan fan;
  fan.curve = {{0.5, 300}, {1.5, 100}, {2.5, 0}};
  struct Case {
    double flow, rise;
    ox::ClampReport::Side side;
  };
  for (const Case& c : std::vector<Case>{{0.5, 300, ox::ClampReport::kInside},
                                         {1.0, 200, ox::ClampReport::kInside},
                                         {2.0, 50, ox::ClampReport::kInside},
                                         {2.5, 0, ox::ClampReport::kInside},
                                         {0.1, 300, ox::ClampReport::kBelow},
                                         {4.0, 0, ox::ClampReport::kAbove}}) {
    SCOPED_TRACE(c.flow);
    ox::ClampReport clamp;
    EXPECT_DOUBLE_EQ(fan.Rise(c.flow, &clamp), c.rise);
    EXPECT_EQ(clamp.row, c.side);
  }
  // The power is rise times flow over efficiency, in kW: 200 Pa × 1 m3/s / 0.35 = 571 W, or 0.571
  // kW. The 0.35 is the efficiency a DuctFan has when it is not set.
  EXPECT_DOUBLE_EQ(fan.Power(1.0), 200 * 1.0 / 0.35 / 1000);
}

TEST(DuctFanCurve, TheSwitchingRule) {
  // With the below-speed mode the comparison is strict: the fan runs at 14.99 m/s but not at 15.
  DuctFan fan = LinearFan(200, 2, ox::kFanBelowSpeed, 15);
  EXPECT_TRUE(fan.RunsAt(0));
  EXPECT_TRUE(fan.RunsAt(14.99));
  EXPECT_FALSE(fan.RunsAt(15));
  EXPECT_EQ(fan.ModeText(), "on below 15 m/s");
  fan.mode = ox::kFanOff;
  EXPECT_FALSE(fan.RunsAt(0));
  EXPECT_EQ(fan.ModeText(), "off");
  fan.mode = ox::kFanAlwaysOn;
  EXPECT_TRUE(fan.RunsAt(100));
  EXPECT_EQ(fan.ModeText(), "always on");
}

// At rest the fan alone drives the air; at speed it adds to the ram pressure. Both against
// the hand solution of the duct equation with the flat loss coefficient.
TEST_F(DuctFanTest, FaceVelocityMatchesTheHandSolution) {
  struct Case {
    double speed, shutOff, freeFlow;
  };
  // The first two cases are at rest, where the fan alone moves the air; the other two are at
  // speed. For {0, 200, 4} the slope b is 200/4 = 50 Pa per m3/s.
  for (const Case& c : std::vector<Case>{{0, 200, 4}, {0, 400, 8}, {12, 200, 4}, {30, 150, 10}}) {
    SCOPED_TRACE(testing::Message() << "U " << c.speed << ", shut-off " << c.shutOff);
    Fake().Reset();
    CDuctedHeatExchanger dhe;
    Configure(dhe, c.speed);
    dhe.SetFan(LinearFan(c.shutOff, c.freeFlow));
    const double b = c.shutOff / c.freeFlow;
    const double v = HandVelocity(c.speed, c.shutOff, b);
    // Calling TOutPrimary runs the solve, which fills every figure read below.
    ASSERT_GT(dhe.TOutPrimary(), 0);
    // Fake().beeps counts alerts from the fake platform; it was reset above, so 0 means this solve
    // raised none.
    EXPECT_EQ(Fake().beeps, 0);
    EXPECT_NEAR(dhe.FaceVelocity(), v, 1e-5 * v);
    EXPECT_TRUE(dhe.FanOn());
    EXPECT_EQ(dhe.PressureDrop(), static_cast<float>(kFlatK));
    const double rho = ox::AirDensity(20.0f);
    // The air mass flow is the face velocity times the area times the air density at 20 degrees.
    EXPECT_NEAR(dhe.MassFlowSecondary(), v * kArea * rho, 1e-5 * v * kArea * rho);
    const double q = v * kArea;
    // Expected power uses the linear rise at the solved volume flow q, times q, over the default
    // efficiency 0.35, in kW.
    EXPECT_NEAR(dhe.FanPower(), (c.shutOff - b * q) * q / 0.35 / 1000, 1e-6);
    // At rest the ratio to the car speed is expected as 0, not a division by zero.
    if (c.speed == 0) EXPECT_EQ(dhe.VelocityRatio(), 0);
    else EXPECT_NEAR(dhe.VelocityRatio(), v / c.speed * 100, 1e-3);
    // A mask of 0 means the solved flow fell inside the curve's flow range, so nothing was held at
    // an end.
    EXPECT_EQ(dhe.ExtrapolationMask(), 0);
    // A fan that is off leaves the duct as it was without one, to the bit.
    CDuctedHeatExchanger without;
    Configure(without, c.speed);
    CDuctedHeatExchanger off;
    Configure(off, c.speed);
    off.SetFan(LinearFan(c.shutOff, c.freeFlow, ox::kFanOff));
    // Only the moving cases are compared, because at rest a duct without a running fan has no air
    // flow.
    if (c.speed > 0) {
      EXPECT_EQ(off.TOutPrimary(), without.TOutPrimary());
      EXPECT_EQ(off.FaceVelocity(), without.FaceVelocity());
      EXPECT_FALSE(off.FanOn());
      EXPECT_EQ(off.FanPower(), 0);
      // The fan helps: more air than the ram alone.
      EXPECT_GT(dhe.FaceVelocity(), without.FaceVelocity());
    }
  }
}

TEST_F(DuctFanTest, AFanTooWeakForTheLossesHasNoSolutionWithThatReason) {
  // The first curve gives zero rise at every flow and the second gives a negative one, so at rest
  // neither can drive air through the duct.
  for (const std::vector<FanPoint>& curve :
       {std::vector<FanPoint>{{0, 0}, {1, 0}}, std::vector<FanPoint>{{0, -20}, {2, -50}}}) {
    Fake().Reset();
    CDuctedHeatExchanger dhe;
    Configure(dhe, 0);
    DuctFan fan;
    fan.curve = curve;
    fan.mode = ox::kFanAlwaysOn;
    dhe.SetFan(fan);
    dhe.TOutPrimary();
    EXPECT_TRUE(dhe.SolveFailed());
    EXPECT_EQ(dhe.Fault(), ox::SolveFault::FanTooWeak);
    EXPECT_EQ(std::string(ox::SolveFaultText(dhe.Fault())),
              "no air flow (the fan's pressure rise does not overcome the duct's losses)");
    EXPECT_FALSE(dhe.AirFlowValid());
    // A failed solve alerts the user at least once through the fake platform.
    EXPECT_GE(Fake().beeps, 1);
  }
  // Without a running fan, standing still is the old "no air speed".
  CDuctedHeatExchanger still;
  Configure(still, 0);
  // Below-speed mode with switch speed 0 runs only below 0 m/s, so at rest this fan stands, and
  // the fault is the one for no fan.
  still.SetFan(LinearFan(200, 4, ox::kFanBelowSpeed, 0));
  still.TOutPrimary();
  EXPECT_EQ(still.Fault(), ox::SolveFault::NoAirSpeed);
}

TEST_F(DuctFanTest, FlowsBeyondTheCurveAreHeldAndMarked) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, 0);
  DuctFan fan;
  // Every flow above 0.5 m3/s keeps the rise at 240 Pa. At rest the duct equation then becomes c
  // V^2 = 240 / 0.6, which is the v computed below.
  fan.curve = {{0, 250}, {0.5, 240}};  // the flow found lies beyond the last point
  fan.mode = ox::kFanAlwaysOn;
  dhe.SetFan(fan);
  dhe.TOutPrimary();
  const double v = std::sqrt(240 / 0.6 / (1 + kCIn + kFlatK));
  EXPECT_NEAR(dhe.FaceVelocity(), v, 1e-5 * v);
  // The mask holds one bit per lookup axis and side; only the fan-curve axis's "above" bit is set.
  EXPECT_EQ(dhe.ExtrapolationMask(), ox::ClampBit(ox::LookupAxis::kFanCurve, ox::ClampReport::kAbove));
  ASSERT_EQ(dhe.Extrapolation().size(), 1u);
  // rfind with position 0 only matches at the start, so this checks that the message begins with
  // the prefix.
  EXPECT_EQ(dhe.Extrapolation()[0].rfind("fan curve: air volume flow ", 0), 0u) << dhe.Extrapolation()[0];
  EXPECT_EQ(dhe.ExtrapolationOf(dhe.ExtrapolationMask()),
            std::vector<std::string>{"fan curve: air volume flow above the data's 0.5 m3/s"});
}

TEST_F(DuctFanTest, ValidationCases) {
  struct Case {
    const char* what;
    std::vector<FanPoint> curve;
    double efficiency;
    int32_t mode;
    double switchSpeed;
    std::vector<std::string> messages;
  };
  const double nan = std::nan("");
  // Each bad case breaks one rule and expects exactly one line. Efficiency must lie in (0, 1];
  // mode 7 is none of the three modes; a switch speed of 0 is refused only in below-speed mode.
  const std::vector<Case> cases = {
      {"good", {{0, 200}, {2, 0}}, 0.35, ox::kFanBelowSpeed, 15, {}},
      {"one point", {{0, 200}}, 0.35, ox::kFanAlwaysOn, 0, {"The fan curve needs at least two points"}},
      {"descending", {{1, 200}, {0.5, 100}}, 0.35, ox::kFanAlwaysOn, 0, {"Fan curve flows must be ascending"}},
      {"not a number", {{0, nan}, {1, 0}}, 0.35, ox::kFanAlwaysOn, 0, {"Fan curve values must be numbers"}},
      {"negative flow", {{-1, 200}, {1, 0}}, 0.35, ox::kFanAlwaysOn, 0, {"Fan curve flows must not be negative"}},
      {"efficiency", {{0, 200}, {2, 0}}, 0, ox::kFanAlwaysOn, 0,
       {"Fan efficiency must be greater than 0 and not more than 1"}},
      {"mode", {{0, 200}, {2, 0}}, 0.35, 7, 0, {"Fan mode must be off, always on or on below a speed"}},
      {"switch speed", {{0, 200}, {2, 0}}, 0.35, ox::kFanBelowSpeed, 0, {"Fan switch speed must be greater than 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CDuctedHeatExchanger dhe;
    Configure(dhe, 20);
    DuctFan fan;
    fan.curve = c.curve;
    fan.efficiency = c.efficiency;
    fan.mode = c.mode;
    fan.switchSpeed = c.switchSpeed;
    dhe.SetFan(fan);
    std::string messages;
    // IsValid returns true exactly when no message is expected; the text it appends is split on
    // CRLF for comparison.
    EXPECT_EQ(dhe.IsValid(messages), c.messages.empty());
    if (!messages.empty()) {
      EXPECT_EQ(CrLfLines(messages), c.messages);
    }
  }
}

TEST_F(DuctFanTest, TheFanRoundTripsAndIsWrittenOnlyWhenPresent) {
  const std::string file = dir.File("fan.csy");
  const std::string section = "Water Circuit:Duct 1";
  CDuctedHeatExchanger dhe;
  Configure(dhe, 20);
  DuctFan fan = LinearFan(220, 3.5, ox::kFanBelowSpeed, 15);
  // A middle point is inserted at 1.25 m3/s, between the end points' flows, so the three flows
  // stay ascending.
  fan.curve.insert(fan.curve.begin() + 1, FanPoint{1.25, 180.5});
  fan.efficiency = 0.4;
  dhe.SetFan(fan);
  dhe.WriteData(file, section);
  ox::CDataFile store;
  store.InitialiseStore("");
  store.LoadFile(file);
  const ox::Table2D curve = store.GetArray(section + ":FAN CURVE");
  // The curve is stored as a table of (flow, rise) rows under the section's FAN CURVE key.
  EXPECT_EQ(curve, oxtest::Grid({{0, 220}, {1.25, 180.5}, {3.5, 0}}));
  EXPECT_EQ(store.GetNumber(section + ":FAN EFFICIENCY"), 0.4);
  // The mode is stored as its integer value, 2 here for on below a speed.
  EXPECT_EQ(store.GetInt32(section + ":FAN MODE"), 2);
  EXPECT_EQ(store.GetNumber(section + ":FAN SWITCH SPEED"), 15);
  CDuctedHeatExchanger back;
  back.ReadData(file, section);
  ASSERT_TRUE(back.Fan().has_value());
  EXPECT_EQ(*back.Fan(), fan);
  auto copy = dhe.Clone();
  // Clone returns a base-type object, so it is cast back to read the copied fan.
  EXPECT_EQ(*static_cast<CDuctedHeatExchanger&>(*copy).Fan(), fan);

  // Without a fan, no fan tag; read back, no fan.
  const std::string plain = dir.File("plain.csy");
  CDuctedHeatExchanger none;
  Configure(none, 20);
  none.WriteData(plain, section);
  ox::CDataFile plainStore;
  plainStore.InitialiseStore("");
  plainStore.LoadFile(plain);
  // No key under the section holds ":FAN ", so an exchanger without a fan writes none of the four
  // fan tags.
  for (const std::string& key : plainStore.Keys()) EXPECT_EQ(key.find(":FAN "), std::string::npos) << key;
  CDuctedHeatExchanger plainBack;
  // The fan set before reading shows that ReadData clears it when the file has no fan tags.
  plainBack.SetFan(fan);
  plainBack.ReadData(plain, section);
  EXPECT_FALSE(plainBack.Fan().has_value());
}

TEST_F(DuctFanTest, PrintDataShowsTheFan) {
  CDuctedHeatExchanger dhe;
  Configure(dhe, 0);
  dhe.SetFan(LinearFan(200, 4, ox::kFanBelowSpeed, 15));
  dhe.TOutPrimary();
  std::string text;
  dhe.GetPrintData(text);
  const auto lines = CrLfLines(text);
  // Taking the last five lines requires GetPrintData to produce at least five lines; the fan block
  // ends the output.
  const std::vector<std::string> tail(lines.end() - 5, lines.end());
  const double v = dhe.FaceVelocity();
  // The last line gives the power at the solved flow v × kArea. It is computed from a fresh
  // LinearFan with the same curve and the default efficiency, formatted to two decimals.
  EXPECT_EQ(tail, (std::vector<std::string>{"\t\tFan:", "\t\t\tCurve = 0 m3/s 200 Pa; 4 m3/s 0 Pa",
                                            "\t\t\tEfficiency = 0.35", "\t\t\tMode = on below 15 m/s",
                                            "\t\t\tAt the design point = on, " +
                                                ox::FormatNumber(LinearFan(200, 4).Power(v * kArea), "0.00") +
                                                " [kW]"}));
}

}  // namespace

namespace {

// The bundled minimal example swept from standing still: speeds 0, 11.25, 22.5, 33.75
// and 45 m/s; its radiator (element 2 of the water circuit) with a fan on below 30 m/s.
std::unique_ptr<ox::CCoolingSystem> MinimalFromRest(std::optional<DuctFan> fan) {
  auto doc = ox::CCoolingSystem::MakeDefault();
  doc->ReadData(OX_SOURCE_DIR "/examples/minimal.csy");
  doc->Environment().AirSpeedMinPC = 0;
  doc->Environment().RangeSpeedSteps = 4;
  auto* radiator = doc->Circuit("Water Circuit").Item(2).AsDucted();
  // The optional is moved in; nullopt leaves the radiator without a fan.
  radiator->SetFan(std::move(fan));
  return doc;
}

DuctFan FanBelow30() {
  DuctFan fan;
  // The rise drops 50 Pa over the first m3/s, then 100 Pa per m3/s down to 0 at 3 m3/s.
  fan.curve = {{0, 250}, {1, 200}, {3, 0}};
  fan.mode = ox::kFanBelowSpeed;
  fan.switchSpeed = 30;
  return fan;
}

// The rows below the switching speed run the fan and have a solution down to standing
// still; the rows above it are those of the radiator without a fan, to the bit.
TEST(DuctFanSweep, TheSwitchingSpeedSplitsTheSpeedRows) {
  auto without = MinimalFromRest(std::nullopt);
  ASSERT_TRUE(without->Refresh());
  // Without a fan, the point at row 0, column 0 (standing still) has no solution and is marked
  // failed.
  EXPECT_EQ(without->FailedGrid(1)->At(0, 0), ox::CEngineCircuit::kElementFailed);
  auto with = MinimalFromRest(FanBelow30());
  ASSERT_TRUE(with->Refresh());
  EXPECT_EQ(with->FailedGrid(1)->Count(), 0);
  // Channel 4 of the range results is the face velocity, and channel 8 is the velocity ratio.
  const int faceVelocity = 4;
  const auto& v = with->Range(1, 2, faceVelocity);
  const auto& v0 = without->Range(1, 2, faceVelocity);
  for (std::size_t i = 0; i < v.size(); ++i)
    for (std::size_t j = 0; j < v[i].size(); ++j) {
      SCOPED_TRACE(testing::Message() << "row " << i << ", column " << j);
      // Rows 0 to 2 are 0, 11.25 and 22.5 m/s, below the 30 m/s switch, so the fan runs. Row 0 is
      // only checked as positive, since the fanless case failed there. Rows 3 and 4 (33.75 and 45
      // m/s) have the fan off and must match all eight channels exactly.
      if (i <= 2) {
        EXPECT_GT(v[i][j], i == 0 ? 0 : v0[i][j]);
      } else {
        for (int channel = 1; channel <= 8; ++channel)
          EXPECT_EQ(with->Range(1, 2, channel)[i][j], without->Range(1, 2, channel)[i][j]);
      }
    }
  // The velocity ratio at standing still is 0.
  EXPECT_EQ(with->Range(1, 2, 8)[0][0], 0);
  // The design point (45 m/s) has the fan off: no fan power in the cost figures.
  const ox::CircuitLimits* limits = with->Limits(1);
  ASSERT_NE(limits, nullptr);
  // The fans flag means the circuit has a fan; fansOnAtDesign is false because the 45 m/s design
  // speed is not below 30.
  EXPECT_TRUE(limits->fans);
  EXPECT_FALSE(limits->fansOnAtDesign);
  EXPECT_EQ(limits->fanPower, 0);
}

TEST(DuctFanSweep, AFanRunningAtTheDesignPointCountsInTheCostFigures) {
  DuctFan fan = FanBelow30();
  fan.mode = ox::kFanAlwaysOn;
  auto doc = MinimalFromRest(fan);
  doc->Circuit("Water Circuit").CoolantLimit = 120;  // the summary is that of a limit
  ASSERT_TRUE(doc->Refresh());
  const ox::CircuitLimits* limits = doc->Limits(1);
  ASSERT_NE(limits, nullptr);
  auto* radiator = doc->Circuit("Water Circuit").Item(2).AsDucted();
  EXPECT_TRUE(limits->fansOnAtDesign);
  EXPECT_TRUE(radiator->FanOn());
  EXPECT_GT(limits->fanPower, 0);
  // After Refresh the radiator holds its design-point state, so its fan power is the figure the
  // limits report.
  EXPECT_DOUBLE_EQ(limits->fanPower, radiator->FanPower());
  const auto lines = ox::LimitSummaryLines(*limits, 45, "deg C");
  ASSERT_FALSE(lines.empty());
  // The summary's last line reports the fan power to one decimal.
  EXPECT_EQ(lines.back(), "Fans " + ox::FormatNumber(limits->fanPower, "0.0") + " kW at the design point");
}

TEST(DuctFanSweep, OneThreadAndManyGiveTheSameResults) {
  std::vector<ox::RangeResults> results;
  for (int threads : {1, 3}) {
    ox::CCoolingSystem::SetSweepThreads(threads);
    auto doc = MinimalFromRest(FanBelow30());
    // Twelve steps give thirteen speed rows, so the threads have more points to share.
    doc->Environment().RangeSpeedSteps = 12;
    ASSERT_TRUE(doc->Refresh());
    results.push_back(doc->RangeData());
  }
  // The setting is put back to 0 so later tests do not run with three sweep threads.
  ox::CCoolingSystem::SetSweepThreads(0);
  // The results must be equal, not just close, whether the grid points run on one thread or on
  // three.
  EXPECT_EQ(results[0], results[1]);
}

}  // namespace

namespace {

TEST(DuctFanParameters, TheFansNumbersAreParametersOnlyWithAFan) {
  auto doc = MinimalFromRest(std::nullopt);
  const auto names = [&doc] {
    std::vector<std::string> fan;
    for (const ox::ParameterInfo& p : ox::ListParameters(*doc))
      if (p.path.find("/Fan") != std::string::npos) fan.push_back(p.path);
    return fan;
  };
  // The names list is rebuilt on each call, so it reflects whether the radiator has a fan at that
  // moment.
  EXPECT_TRUE(names().empty());
  doc->Circuit("Water Circuit").Item(2).AsDucted()->SetFan(FanBelow30());
  // The list holds efficiency, switch speed, and a flow and a rise for each curve point, numbered
  // from 1; the mode is not among them.
  EXPECT_EQ(names(), (std::vector<std::string>{
                         "Water Circuit/Radiator/FanEfficiency", "Water Circuit/Radiator/FanSwitchSpeed",
                         "Water Circuit/Radiator/FanCurve1Flow", "Water Circuit/Radiator/FanCurve1Rise",
                         "Water Circuit/Radiator/FanCurve2Flow", "Water Circuit/Radiator/FanCurve2Rise",
                         "Water Circuit/Radiator/FanCurve3Flow", "Water Circuit/Radiator/FanCurve3Rise"}));
  // FanCurve2Rise is the second point, curve[1]; setting it writes through to the radiator's fan.
  ox::SetParameter(*doc, "Water Circuit/Radiator/FanCurve2Rise", 230);
  ox::SetParameter(*doc, "Water Circuit/Radiator/FanSwitchSpeed", 20);
  const auto& fan = *doc->Circuit("Water Circuit").Item(2).AsDucted()->Fan();
  EXPECT_EQ(fan.curve[1].rise, 230);
  EXPECT_EQ(fan.switchSpeed, 20);
  EXPECT_EQ(ox::GetParameter(*doc, "Water Circuit/Radiator/FanCurve2Rise").value, 230);
}

}  // namespace

namespace {

// A study's variant is a design only where validation takes it: fan values out of
// bounds fail their variants instead of giving numbers.
TEST(DuctFanParameters, VariantsThatValidationRefusesFail) {
  auto doc = MinimalFromRest(FanBelow30());
  const std::string output = "Water Circuit/hottest_coolant";
  struct Case {
    const char* parameter;
    double value;
    bool failed;
  };
  // Efficiency 0 or 1.5 falls outside (0, 1]. A second flow of 5 exceeds the third point's flow of
  // 3, so the flows are not ascending. A switch speed of -5 is not greater than 0.
  for (const Case& c : std::vector<Case>{{"Water Circuit/Radiator/FanEfficiency", 0.5, false},
                                         {"Water Circuit/Radiator/FanEfficiency", 0, true},
                                         {"Water Circuit/Radiator/FanEfficiency", 1.5, true},
                                         {"Water Circuit/Radiator/FanCurve2Flow", 5, true},
                                         {"Water Circuit/Radiator/FanSwitchSpeed", -5, true}}) {
    SCOPED_TRACE(testing::Message() << c.parameter << " = " << c.value);
    const ox::VariantResult r = ox::SolveVariant(*doc, {c.parameter}, {c.value}, {output});
    EXPECT_EQ(r.failed, c.failed);
    // A refused variant gives NaN outputs instead of numbers.
    EXPECT_EQ(std::isnan(r.outputs[0]), c.failed);
  }
}

}  // namespace
