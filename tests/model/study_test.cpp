// Studies and goal seek on the model: variant numbering, a study the same on any number of
// threads, and a thread's own platform services kept through the sweeps it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "model/cooling_system.h"
#include "model/matrix_file.h"
#include "model/parameters.h"
#include "model/study.h"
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

}  // namespace
