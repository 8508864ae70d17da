// The rules of the Goal Seek and Study windows: the answer texts, the range and target
// offered, the points an output is asked at, and the limit an output is held against.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/sizing_page.h"
#include "model/cooling_system.h"
#include "model/engine_circuit.h"
#include "model/environment.h"
#include "model/heat_source.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each outcome of a seek gets its own answer text. The same question and result are used
// throughout, so the fields set for one outcome still show in the texts of later outcomes.
TEST(SizingPage, SeekAnswersSayTheValueFoundOrTheOutputAtBothEnds) {
  // The question varies the matrix width, in m, between 0.25 and 1 so that the hottest coolant, in
  // deg C, reaches 105. The unit "deg C" is written back as a degree sign.
  ox::SeekQuestion q{"Water Circuit/Left Radiator/MatrixWidth", "m", "Water Circuit/hottest_coolant", "deg C", 105,
                     0.25, 1};
  ox::SeekResult r;
  r.outcome = ox::SeekResult::Outcome::Found;
  // Values print to six significant digits: 0.412345678 reads 0.412346 and 105.0000004 reads 105.
  r.value = 0.412345678;
  r.reached = 105.0000004;
  EXPECT_EQ(ox::SeekAnswerText(q, r),
            "Water Circuit/Left Radiator/MatrixWidth = 0.412346 m\n"
            "Water Circuit/hottest_coolant = 105 \u00b0C (target 105 \u00b0C)");
  // Out of range, the text states the target and the range, then gives the output at both ends,
  // 0.25 and 1.
  r.outcome = ox::SeekResult::Outcome::OutOfRange;
  r.atFrom = 131.25;
  r.atTo = 108.5;
  EXPECT_EQ(ox::SeekAnswerText(q, r),
            "The target cannot be reached: Water Circuit/hottest_coolant = 105 \u00b0C with "
            "Water Circuit/Left Radiator/MatrixWidth from 0.25 m to 1 m.\n"
            "At 0.25 m: 131.25 \u00b0C\nAt 1 m: 108.5 \u00b0C");
  // atFrom keeps 131.25 from the step before. An end with no output value, NaN, reads "none".
  r.outcome = ox::SeekResult::Outcome::NoSolution;
  r.atTo = kNaN;
  EXPECT_EQ(ox::SeekAnswerText(q, r).rfind("No solution at an end of the range or on the way: ", 0), 0u);
  EXPECT_NE(ox::SeekAnswerText(q, r).find("At 1 m: none"), std::string::npos);
  // A jump names the input where the output crosses the target, printed as 0.5, and the values on
  // each side of the crossing, 106.25 then 103.5. atFrom still shows 131.25.
  r.outcome = ox::SeekResult::Outcome::Jumps;
  r.value = 0.5000000001;
  r.before = 106.25;
  r.after = 103.5;
  r.atTo = 98;
  EXPECT_EQ(ox::SeekAnswerText(q, r),
            "The target cannot be reached: Water Circuit/hottest_coolant jumps across 105 \u00b0C near "
            "Water Circuit/Left Radiator/MatrixWidth = 0.5 m, from 106.25 \u00b0C to 103.5 \u00b0C.\n"
            "At 0.25 m: 131.25 \u00b0C\nAt 1 m: 98 \u00b0C");
}

// The offered range is half to twice a positive value, and twice to half a negative one, so that
// from stays below to. Around zero it is -1 to 1.
TEST(SizingPage, RangesOfferedAroundTheCurrentValue) {
  const struct {
    double value, from, to;
  } cases[] = {{0.4, 0.2, 0.8}, {-10, -20, -5}, {0, -1, 1}};
  for (const auto& c : cases) {
    const auto [from, to] = ox::SeekRangeAround(c.value);
    EXPECT_EQ(from, c.from) << c.value;
    EXPECT_EQ(to, c.to) << c.value;
  }
  // A missing value reads "none". Others print to six significant digits, so 1/3 reads 0.333333.
  EXPECT_EQ(ox::ReadableNumber(kNaN), "none");
  EXPECT_EQ(ox::ReadableNumber(1.0 / 3), "0.333333");
  // An empty unit adds no trailing space.
  EXPECT_EQ(ox::WithUnit(25, "deg C"), "25 \u00b0C");
  EXPECT_EQ(ox::WithUnit(3, ""), "3");
}

TEST(SizingPage, OutputsAtPointsAndTheLimitTheyAreHeldAgainst) {
  auto doc = ox::CCoolingSystem::MakeDefault();
  // The added point comes after the two fixed entries, so it is point 2 in OutputPoints.
  doc->Environment().OperatingPoints.push_back({"Slow/hot", 30, 100, 35});
  ox::CEngineCircuit& water = doc->Circuit("Water Circuit");
  auto engine = std::make_unique<ox::CHeatSource>();
  engine->SetIsEngine(true);
  engine->SetName("Engine");
  // The engine, named Engine, gives the output path Water Circuit/Engine/TOutPrimary used below.
  doc->AddHex("Water Circuit", std::move(engine));

  EXPECT_EQ(ox::OutputPoints(*doc), (std::vector<std::string>{"design point", "worst over the grid", "Slow/hot"}));
  // Point 0 leaves the output as it is and point 1 appends @worst. A named point appends @ and its
  // name, with the slash escaped by a backslash, since / also separates the parts of the path.
  EXPECT_EQ(ox::OutputAtPoint(*doc, "Water Circuit/margin", 0), "Water Circuit/margin");
  EXPECT_EQ(ox::OutputAtPoint(*doc, "Water Circuit/margin", 1), "Water Circuit/margin@worst");
  EXPECT_EQ(ox::OutputAtPoint(*doc, "Water Circuit/margin", 2), "Water Circuit/margin@Slow\\/hot");

  // Without a limit only the margin has one (it has no meaning then, but the rule holds).
  EXPECT_FALSE(ox::LimitOfOutput(*doc, "Water Circuit/hottest_coolant"));
  // With the water limit at 105, coolant temperatures are held against 105 with above as beyond;
  // this holds at any point and at the engine. The margin is held against 0 with below as beyond.
  // Drag has no limit, nor has the oil circuit, whose limit stays unset.
  water.CoolantLimit = 105;
  const struct {
    const char* output;
    bool limited;
    double value;
    bool above;
  } cases[] = {
      {"Water Circuit/hottest_coolant", true, 105, true},
      {"Water Circuit/hottest_coolant@worst", true, 105, true},
      {"Water Circuit/Engine/TOutPrimary", true, 105, true},
      {"Water Circuit/margin", true, 0, false},
      {"Water Circuit/drag", false, 0, false},
      {"Oil Circuit/hottest_coolant", false, 0, false},
  };
  for (const auto& c : cases) {
    const auto limit = ox::LimitOfOutput(*doc, c.output);
    // ASSERT ends this case before limit is dereferenced when its presence is wrong. Unlimited
    // outputs skip the value checks.
    ASSERT_EQ(limit.has_value(), c.limited) << c.output;
    if (!limit) continue;
    EXPECT_EQ(limit->value, c.value) << c.output;
    EXPECT_EQ(limit->aboveIsBeyond, c.above) << c.output;
  }
  EXPECT_EQ(ox::LimitOfOutput(*doc, "Water Circuit/hottest_coolant")->label, "limit 105 \u00b0C");
  // A study that varies the limit holds each variant against its own.
  const auto varied = ox::LimitOfOutput(*doc, "Water Circuit/hottest_coolant", {"Water Circuit/CoolantLimit"}, {98});
  // The varied input names the water circuit's CoolantLimit, so its value 98 replaces the 105 set
  // above.
  EXPECT_EQ(varied->value, 98);
  // Without a variant, the seek target offered is the output's limit.
  EXPECT_EQ(ox::DefaultSeekTarget(*doc, "Water Circuit/hottest_coolant"), 105);
}

}  // namespace
