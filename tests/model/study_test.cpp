// Studies and goal seek on the model: variant numbering, a study the same on any number of
// threads, and a thread's own platform services kept through the sweeps it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/cooling_system.h"
#include "model/ducted_heat_exchanger.h"
#include "model/engine_circuit.h"
#include "model/matrix_file.h"
#include "model/parameters.h"
#include "model/study.h"
#include "numerics/error.h"
#include "numerics/platform.h"
#include "support/fake_platform.h"

namespace {

using ox::CCoolingSystem;

std::unique_ptr<CCoolingSystem> Load(const std::string& name) {
  auto doc = CCoolingSystem::MakeDefault();
  doc->ReadData(OX_SOURCE_DIR "/examples/" + name + ".csy");
  return doc;
}

const std::string kWidth = "Water Circuit/Left Radiator/MatrixWidth";
const std::string kAir = "Environment/AirTemperature";

TEST(StudyAxes, StepsCountIntervalsAndTheFirstParameterVariesSlowest) {
  const ox::StudyAxis width{kWidth, 0.3, 0.5, 4};
  EXPECT_EQ(width.Values(), (std::vector<double>{0.3, 0.35, 0.4, 0.45, 0.5}));
  EXPECT_EQ((ox::StudyAxis{kAir, 20, 20, 0}).Values(), std::vector<double>{20});
  const std::vector<ox::StudyAxis> axes = {width, {kAir, 20, 30, 1}};
  EXPECT_EQ(ox::VariantCount(axes), 10u);
  EXPECT_EQ(ox::VariantValues(axes, 0), (std::vector<double>{0.3, 20}));
  EXPECT_EQ(ox::VariantValues(axes, 1), (std::vector<double>{0.3, 30}));
  EXPECT_EQ(ox::VariantValues(axes, 9), (std::vector<double>{0.5, 30}));
}

TEST(Study, SameOnOneThreadAndManyAndEachVariantAsSolvedAlone) {
  const auto doc = Load("race-car-limits");
  const std::vector<ox::StudyAxis> axes = {{kWidth, 0.3, 0.5, 2}, {kAir, 20, 35, 3}};
  const std::vector<std::string> outputs = {"Water Circuit/hottest_coolant", "Water Circuit/margin@worst",
                                            "Oil Circuit/Oil Cooler/TOutPrimary@Top speed on a 35 deg C day"};
  std::vector<std::size_t> all;
  for (std::size_t i = 0; i < ox::VariantCount(axes); ++i) all.push_back(i);
  const auto one = ox::SolveVariants(*doc, axes, outputs, all, 1);
  const auto many = ox::SolveVariants(*doc, axes, outputs, all, 3);
  ASSERT_EQ(one.size(), 12u);
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(one[i].outputs, many[i].outputs) << i;
    const auto alone = ox::SolveVariant(*doc, {kWidth, kAir}, ox::VariantValues(axes, i), outputs);
    EXPECT_EQ(one[i].outputs, alone.outputs) << i;
    for (double v : one[i].outputs) EXPECT_TRUE(std::isfinite(v)) << i;
  }
  // The worst margin over the grid is no better than the design point's.
  const auto design = ox::SolveVariant(*doc, {}, {}, {"Water Circuit/margin", "Water Circuit/margin@worst"});
  EXPECT_LE(design.outputs[1], design.outputs[0]);
  // The original is left as read.
  EXPECT_EQ(ox::GetParameter(*doc, kWidth).value, 0.4);
}

TEST(Study, AThreadKeepsItsOwnServicesThroughTheSweepsItRuns) {
  // A study's worker solves with services of its own; the sweep and the limit figures
  // each route the thread's calls elsewhere for a while and must put those back.
  auto doc = Load("race-car-limits");
  oxtest::FakePlatform own;
  const int threads = CCoolingSystem::SweepThreads();
  CCoolingSystem::SetSweepThreads(1);
  ox::SetThreadPlatform(&own);
  doc->Refresh();
  EXPECT_EQ(ox::ThreadPlatform(), &own);
  ox::SetThreadPlatform(nullptr);
  CCoolingSystem::SetSweepThreads(threads);
}

TEST(Study, AStopIsHeardWhicheverThreadSolvesTheVariants) {
  // The calling thread may solve none of the variants itself; it still hears the stop, and
  // a study that runs through reports its end.
  const auto doc = Load("race-car");
  const std::vector<ox::StudyAxis> axes = {{kWidth, 0.3, 0.5, 3}};
  const std::vector<std::size_t> indices = {0, 1, 2, 3};
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    EXPECT_TRUE(ox::SolveVariants(*doc, axes, {"Water Circuit/hottest_coolant"}, indices, threads,
                                  [](double) { return false; })
                    .empty());
    std::vector<double> shares;
    const auto all = ox::SolveVariants(*doc, axes, {"Water Circuit/hottest_coolant"}, indices, threads,
                                       [&shares](double done) {
                                         shares.push_back(done);
                                         return true;
                                       });
    EXPECT_EQ(all.size(), 4u);
    ASSERT_FALSE(shares.empty());
    EXPECT_EQ(shares.back(), 1.0);
  }
}

TEST(Study, MatrixFilesAreParsedOncePerStudyWithTheSameResults) {
  // Each variant copies the document, and a copy loads its matrix files; within a study
  // they are parsed once and the copies take the kept tables.
  const auto doc = Load("race-car-limits");
  const std::vector<std::string> outputs = ox::DesignPointOutputs(*doc);
  const ox::VariantResult alone = ox::SolveVariant(*doc, {kWidth}, {0.42}, outputs);
  EXPECT_EQ(ox::MatrixFileShare::SharedLoads(), 0);
  {
    ox::MatrixFileShare share;
    const ox::VariantResult first = ox::SolveVariant(*doc, {kWidth}, {0.42}, outputs);
    const long afterFirst = ox::MatrixFileShare::SharedLoads();
    const ox::VariantResult second = ox::SolveVariant(*doc, {kWidth}, {0.42}, outputs);
    EXPECT_GT(ox::MatrixFileShare::SharedLoads(), afterFirst);
    for (const auto* r : {&first, &second}) {
      ASSERT_EQ(r->outputs.size(), alone.outputs.size());
      for (std::size_t k = 0; k < outputs.size(); ++k)
        EXPECT_TRUE(r->outputs[k] == alone.outputs[k] || (std::isnan(r->outputs[k]) && std::isnan(alone.outputs[k])))
            << outputs[k];
    }
  }
  // Once the study is over, files are read afresh.
  EXPECT_EQ(ox::MatrixFileShare::SharedLoads(), 0);
}

TEST(Seek, FindsTheValueAStudyPointGivesAndRefusesAnUnreachableTarget) {
  const auto doc = Load("race-car");
  const std::string output = "Water Circuit/Left Radiator/TOutPrimary";
  const double atWidth = ox::SolveVariant(*doc, {kWidth}, {0.42}, {output}).outputs[0];
  const ox::SeekResult found = ox::Seek(*doc, kWidth, output, atWidth, 0.3, 0.6);
  ASSERT_EQ(found.outcome, ox::SeekResult::Outcome::Found);
  EXPECT_NEAR(found.value, 0.42, 1e-4);
  EXPECT_NEAR(found.reached, atWidth, 1e-4);
  const ox::SeekResult beyond = ox::Seek(*doc, kWidth, output, 20, 0.3, 0.6);
  EXPECT_EQ(beyond.outcome, ox::SeekResult::Outcome::OutOfRange);
  EXPECT_GT(beyond.atFrom, beyond.atTo);

  // Progress sees every solution and stops the search when it answers false.
  std::vector<double> shares;
  const ox::SeekResult stopped = ox::Seek(*doc, kWidth, output, atWidth, 0.3, 0.6, [&shares](double done) {
    shares.push_back(done);
    return shares.size() < 3;
  });
  EXPECT_EQ(stopped.outcome, ox::SeekResult::Outcome::Cancelled);
  EXPECT_EQ(stopped.solves, 3);
  ASSERT_EQ(shares.size(), 3u);
  EXPECT_GT(shares[0], 0);
  EXPECT_LT(shares[0], shares[1]);
  EXPECT_LT(shares[2], 1);
}

// A parameter that moves an output only by steps: the bracket closes onto the step, and
// the search says the output jumps there rather than taking the value beside it.
TEST(Seek, AnOutputThatJumpsAcrossTheTargetIsNotReached) {
  const auto road = Load("road-car");
  const struct Case {
    std::string parameter, output;
    double target, from, to, near;
  } cases[] = {
      // Fans running below 15 m/s: they cool the grid row at 15 m/s once they run up to a
      // switch speed above it.
      {"Oil Circuit/Oil Cooler/FanSwitchSpeed", "Water Circuit/hottest_coolant@worst", 130, 7.5, 30, 15},
      // The radiator in a duct of its own (0) or behind the oil cooler (1).
      {"Water Circuit/Radiator/InDuctOf", "Water Circuit/hottest_coolant", 88, 0, 1, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    const ox::SeekResult r = ox::Seek(*road, c.parameter, c.output, c.target, c.from, c.to);
    EXPECT_EQ(r.outcome, ox::SeekResult::Outcome::Jumps);
    EXPECT_NEAR(r.value, c.near, 1e-6);
    // Across the target, and the output either side as a solution there gives it.
    EXPECT_LT((r.before - c.target) * (r.after - c.target), 0);
    const double step = 1e-6 * (c.to - c.from);
    EXPECT_DOUBLE_EQ(r.before, ox::SolveVariant(*road, {c.parameter}, {c.near - step}, {c.output}).outputs[0]);
    EXPECT_DOUBLE_EQ(r.after, ox::SolveVariant(*road, {c.parameter}, {c.near + step}, {c.output}).outputs[0]);
  }
  // A step no larger than the solutions' precision is no jump: the water's worst margin
  // over its heat rejection closes onto one at 0 K, and the value beside it is the answer.
  const std::string margin = "Water Circuit/margin@worst";
  const ox::SeekResult r = ox::Seek(*road, "Water Circuit/HeatRejection", margin, 0, 39, 156);
  ASSERT_EQ(r.outcome, ox::SeekResult::Outcome::Found);
  EXPECT_GT(r.value, 39);
  EXPECT_LT(r.value, 156);
  const double scale = std::max({1.0, std::fabs(r.atFrom), std::fabs(r.atTo)});
  EXPECT_LE(std::fabs(r.reached), ox::kSeekStepTolerance * scale);
}

// "In the duct of" as a study parameter: 0 a duct of its own, k the k-th other ducted
// exchanger in the document's order. Listed where an exchanger sits in another's duct;
// found by its path wherever there is another ducted exchanger.
TEST(InDuctOfParameter, NumbersTheExchangersInTheDocumentsOrder) {
  auto road = Load("road-car");
  const std::string radiator = "Water Circuit/Radiator/InDuctOf";
  std::vector<std::string> listed;
  for (const ox::ParameterInfo& p : ox::ListParameters(*road))
    if (p.path.find("InDuctOf") != std::string::npos) listed.push_back(p.path + " = " + std::to_string(p.value));
  EXPECT_EQ(listed, std::vector<std::string>{radiator + " = 1.000000"});
  EXPECT_EQ(ox::GetParameter(*road, "Oil Circuit/Oil Cooler/InDuctOf").value, 0);

  auto race = Load("race-car");
  for (const ox::ParameterInfo& p : ox::ListParameters(*race)) EXPECT_EQ(p.path.find("InDuctOf"), std::string::npos);
  auto& left = *race->Circuit("Water Circuit").Item(2).AsDucted();
  const std::string path = "Water Circuit/Left Radiator/InDuctOf";
  EXPECT_EQ(ox::GetParameter(*race, path).value, 0);
  struct Case {
    double value;
    std::string ref;
  } cases[] = {{1, "Water Circuit:Duct 2"}, {2, "Oil Circuit:Duct 1"}, {1.2, "Water Circuit:Duct 2"}, {0, ""}};
  for (const Case& c : cases) {
    ox::SetParameter(*race, path, c.value);
    EXPECT_EQ(left.InDuctOf(), c.ref) << c.value;
    EXPECT_EQ(ox::GetParameter(*race, path).value, std::nearbyint(c.value));
  }
  for (double beyond : {3.0, -1.0, double(NAN)})
    EXPECT_THROW(ox::SetParameter(*race, path, beyond), ox::OxError) << beyond;
  // A reference to nothing of the document is no number of the list.
  left.SetInDuctOf("Oil Circuit:Duct 9");
  EXPECT_TRUE(std::isnan(ox::GetParameter(*race, path).value));
  // With one ducted exchanger there is nowhere to go.
  auto minimal = Load("minimal");
  EXPECT_THROW(ox::GetParameter(*minimal, "Water Circuit/Radiator/InDuctOf"), ox::OxError);
}

// A study compares the road car with and without its stack; a variant whose line
// validation refuses (unequal areas) has no solution rather than one with separate ducts.
TEST(InDuctOfParameter, AStudyComparesWithAndWithoutTheStack) {
  const auto road = Load("road-car");
  const std::vector<std::string> outputs = {"Water Circuit/hottest_coolant", "Water Circuit/Radiator/TOutPrimary",
                                            "Oil Circuit/Oil Cooler/VAir"};
  const std::vector<ox::StudyAxis> axes = {{"Water Circuit/Radiator/InDuctOf", 0, 1, 1}};
  const auto one = ox::SolveVariants(*road, axes, outputs, {0, 1}, 1);
  const auto many = ox::SolveVariants(*road, axes, outputs, {0, 1}, 2);
  ASSERT_EQ(one.size(), 2u);
  EXPECT_EQ(one[0].outputs, many[0].outputs);
  EXPECT_EQ(one[1].outputs, many[1].outputs);
  EXPECT_FALSE(one[0].failed);
  EXPECT_FALSE(one[1].failed);
  // As shipped (behind the oil cooler) the radiator breathes warmed air: hotter water; on
  // its own the oil cooler's duct loses less, so more air passes it.
  EXPECT_EQ(one[1].outputs, ox::SolveVariant(*road, {}, {}, outputs).outputs);
  EXPECT_GT(one[1].outputs[0], one[0].outputs[0]);
  EXPECT_LT(one[1].outputs[2], one[0].outputs[2]);

  const auto race = Load("race-car");
  const std::string left = "Water Circuit/Left Radiator/InDuctOf";
  const auto behindRight = ox::SolveVariant(*race, {left}, {1}, {"Water Circuit/hottest_coolant"});
  const auto alone = ox::SolveVariant(*race, {left}, {0}, {"Water Circuit/hottest_coolant"});
  EXPECT_FALSE(behindRight.failed);
  EXPECT_GT(behindRight.outputs[0], alone.outputs[0]);
  const auto behindOilCooler = ox::SolveVariant(*race, {left}, {2}, {"Water Circuit/hottest_coolant"});
  EXPECT_TRUE(behindOilCooler.failed);
  EXPECT_TRUE(std::isnan(behindOilCooler.outputs[0]));
}

}  // namespace
