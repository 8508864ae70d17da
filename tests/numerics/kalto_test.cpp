#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "numerics/kalto.h"
#include "support/fake_platform.h"

using namespace ox;

namespace {

int ErrorOf(auto&& f) {
  try {
    f();
  } catch (const OxError& e) {
    return e.Number();
  }
  return 0;
}

// A pairs table from (abscissa, ordinate) rows; row 0 stays empty.
Table2D Pairs(const std::vector<std::pair<double, double>>& rows) {
  Table2D t(static_cast<int>(rows.size()), 1);
  for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
    t.At(i, 0) = rows[static_cast<std::size_t>(i - 1)].first;
    t.At(i, 1) = rows[static_cast<std::size_t>(i - 1)].second;
  }
  return t;
}

// Rows at 10, 20, 30 and columns at 1, 2 holding row + column, so that bilinear
// interpolation reproduces rowArg + colArg exactly inside the grid.
Table2D Grid() {
  const std::vector<double> rows{10, 20, 30}, cols{1, 2};
  Table2D t(3, 2);
  for (int j = 1; j <= 2; ++j) t.At(0, j) = cols[static_cast<std::size_t>(j - 1)];
  for (int i = 1; i <= 3; ++i) {
    t.At(i, 0) = rows[static_cast<std::size_t>(i - 1)];
    for (int j = 1; j <= 2; ++j) t.At(i, j) = t.At(i, 0) + t.At(0, j);
  }
  return t;
}

}  // namespace

TEST(AirDensity, UsesOffset273InSinglePrecision) {
  EXPECT_EQ(AirDensity(20), static_cast<float>(352.8 / 293.0));
  EXPECT_NEAR(AirDensity(20), 1.2041, 1e-4);
  EXPECT_EQ(AirDensity(0), static_cast<float>(352.8 / 273.0));
  EXPECT_EQ(ErrorOf([] { AirDensity(-273); }), err::DivisionByZero);
}

TEST(Interpolate1D, ClampsAtTheEndsAndReportsOnlyClamps) {
  const std::vector<double> xs{0, 1, 2, 4}, ys{0, 10, 20, 0};
  struct Case {
    double x, y;
    std::string statusIn, statusOut;
  } cases[] = {
      {1, 10, "keep", "keep"},  // exactly the first abscissa
      {4, 0, "keep", "keep"},   // exactly the last
      {2, 20, "", ""},
      {1.5, 15, "", ""},
      {3, 10, "Argument above data range", "Argument above data range"},  // inside: untouched
      {0.5, 10, "", "Argument below data range"},
      {-1e300, 10, "", "Argument below data range"},
      {5, 0, "", "Argument above data range"},
  };
  for (const auto& c : cases) {
    std::string status = c.statusIn;
    EXPECT_EQ(Interpolate1D(c.x, xs, ys, status), c.y) << c.x;
    EXPECT_EQ(status, c.statusOut) << c.x;
  }
}

TEST(Interpolate1D, SlopeIsHeldInSinglePrecision) {
  std::string status;
  // 1/3 as a 32-bit slope puts the midpoint just off 0.5.
  EXPECT_EQ(Interpolate1D(1.5, {0, 0, 3}, {0, 0, 1}, status), 1.5 * static_cast<double>(1.0f / 3.0f));
}

TEST(Interpolate1D, SinglePairIsConstantAndMissingPairFails) {
  for (double x : {-100.0, 7.0, 100.0}) {
    std::string status = "keep";
    EXPECT_EQ(Interpolate1D(x, {0, 7}, {0, 3}, status), 3);
    EXPECT_EQ(status, "keep");
  }
  std::string status;
  EXPECT_EQ(ErrorOf([&] { Interpolate1D(1, {0}, {0}, status); }), err::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { Interpolate1D(1, {}, {}, status); }), err::SubscriptOutOfRange);
}

TEST(Interpolate1D, SegmentWithEqualAbscissaeDividesByZero) {
  const std::vector<double> xs{0, 1, 1, 2}, ys{0, 5, 6, 7};
  std::string status;
  EXPECT_EQ(ErrorOf([&] { Interpolate1D(0.5, xs, ys, status); }), err::DivisionByZero);
  EXPECT_EQ(ErrorOf([&] { Interpolate1D(1, xs, ys, status); }), err::DivisionByZero);
  EXPECT_EQ(Interpolate1D(1.5, xs, ys, status), 6.5);  // the next segment is sound
}

TEST(PairsLookups, PressureDropIsScaledToTheAirDensity) {
  const Table2D curve = Pairs({{1, 10}, {2, 40}, {4, 160}});  // (velocity, drop at 1.225)
  std::string status;
  EXPECT_EQ(VelocityFromPressureDrop(40, 1.225f, curve, status), 2.0f);
  EXPECT_EQ(VelocityFromPressureDrop(25, 1.225f, curve, status), 1.5f);
  // Twice the density: the drop of 80 is the one tabulated for 40.
  EXPECT_EQ(VelocityFromPressureDrop(80, 2.45f, curve, status), 2.0f);
  EXPECT_EQ(status, "");
  EXPECT_EQ(VelocityFromPressureDrop(1000, 1.225f, curve, status), 4.0f);
  EXPECT_EQ(status, "Argument above data range");

  // Plain lookup of column 1 against column 0.
  status.clear();
  EXPECT_EQ(InterpolateTable(3, curve, status), 100);
  EXPECT_EQ(status, "");
}

TEST(PairsLookups, TableWithoutRowsFails) {
  std::string status;
  EXPECT_EQ(ErrorOf([&] { VelocityFromPressureDrop(1, 1.225f, Table2D(), status); }), err::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { VelocityFromPressureDrop(1, 1.225f, Table2D(0, 1), status); }),
            err::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { InterpolateTable(1, Table2D(0, 1), status); }), err::SubscriptOutOfRange);
}

TEST(Interpolate2D, ExactPointsInteriorAndClamps) {
  const Table2D grid = Grid();
  struct Case {
    double row, col, value;
    std::string status;
  } cases[] = {
      {20, 2, 22, ""},
      {30, 2, 32, ""},  // the far corner reads nothing beyond the table
      {10, 1, 11, ""},
      {15, 1.5, 16.5, ""},
      {27.5, 1.25, 28.75, ""},
      {5, 1.5, 11.5, "Row argument below data range"},
      {35, 1.5, 31.5, "Row argument above data range"},
      {20, 0, 21, "Col argument below data range"},
      {25, 9, 27, "Col argument above data range"},
      {5, 3, 12, "Col argument above data range"},  // both clamped: the column message wins
  };
  for (const auto& c : cases) {
    std::string status = "stale";
    EXPECT_EQ(Interpolate2D(grid, c.row, c.col, 3, 2, status), c.value) << c.row << ", " << c.col;
    EXPECT_EQ(status, c.status) << c.row << ", " << c.col;
  }
}

TEST(Interpolate2D, SingleRowServesEveryRowArgument) {
  const Table2D grid = Grid();
  std::string status;
  EXPECT_EQ(Interpolate2D(grid, 25, 1.5, 1, 2, status), 11.5);  // rows beyond the bound are ignored
  EXPECT_EQ(status, "Row argument above data range");
  EXPECT_EQ(Interpolate2D(grid, 5, 1.5, 1, 2, status), 11.5);
  EXPECT_EQ(status, "Row argument below data range");
}

TEST(Interpolate2D, BoundsBeyondTheTableFail) {
  const Table2D grid = Grid();
  std::string status;
  EXPECT_EQ(ErrorOf([&] { Interpolate2D(grid, 20, 1.5, 4, 2, status); }), err::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { Interpolate2D(grid, 20, 1.5, 3, 3, status); }), err::SubscriptOutOfRange);
  EXPECT_EQ(ErrorOf([&] { Interpolate2D(Table2D(), 20, 1.5, 3, 2, status); }), err::SubscriptOutOfRange);
}

TEST(Interpolate2D, EqualNeighbouringRowsNeverDivideByZero) {
  // The segment search takes the first row at or above the argument, so a repeated
  // abscissa is never the lower end of a segment: the step is a plain discontinuity.
  Table2D t(4, 1);
  const double rows[] = {10, 20, 20, 30}, values[] = {1, 2, 5, 7};
  t.At(0, 1) = 1;
  for (int i = 1; i <= 4; ++i) t.At(i, 0) = rows[i - 1], t.At(i, 1) = values[i - 1];
  std::string status;
  EXPECT_EQ(Interpolate2D(t, 20, 1, 4, 1, status), 2);
  EXPECT_EQ(Interpolate2D(t, 25, 1, 4, 1, status), 6);
}

TEST(HeatTransferLookup, RowArgumentIsReferredToTheStandardDensity) {
  const Table2D grid = Grid();
  std::string status = "stale";
  EXPECT_DOUBLE_EQ(HeatTransferLookup(1.5, 20, grid, status, 1.225), 21.5);
  EXPECT_EQ(status, "");
  EXPECT_DOUBLE_EQ(HeatTransferLookup(1.5, 10, grid, status, 2.45), 21.5);
  EXPECT_DOUBLE_EQ(HeatTransferLookup(1.5, 40, grid, status, 0.6125), 21.5);
  EXPECT_DOUBLE_EQ(HeatTransferLookup(1.5, 100, grid, status, 1.225), 31.5);
  EXPECT_EQ(status, "Row argument above data range");
}

TEST(HeatTransferLookup, NeverFails) {
  std::string status;
  // No table, or a table with no rows: the lookup fails and gives 0.
  EXPECT_EQ(HeatTransferLookup(1.5, 20, Table2D(), status, 1.225), 0);
  EXPECT_EQ(HeatTransferLookup(1.5, 20, Table2D(0, 2), status, 1.225), 0);
  // A velocity that overflows is skipped: the lookup goes on with 0, clamped to row 1.
  EXPECT_EQ(HeatTransferLookup(1.5, 1e300, Grid(), status, 1e300), 11.5);
  EXPECT_EQ(status, "Row argument below data range");
  EXPECT_TRUE(oxtest::Fake().messages.empty());
}

// The clamp report keeps what the status text cannot: both axes, the argument and the
// edge it took. Every lookup rewrites it, so a stale report never survives.
TEST(ClampReport, EveryLookupReportsItsOwnClampsOnBothAxes) {
  using S = ClampReport::Side;
  const Table2D grid = Grid();
  const Table2D curve = Pairs({{1, 10}, {2, 40}, {4, 160}});
  struct Case {
    const char* what;
    std::function<void(std::string&, ClampReport*)> lookup;
    ClampReport expected;
  } cases[] = {
      {"1D inside", [](std::string& st, ClampReport* r) { Interpolate1D(1.5, {0, 1, 2}, {0, 5, 6}, st, r); }, {}},
      {"1D below", [](std::string& st, ClampReport* r) { Interpolate1D(0.5, {0, 1, 2}, {0, 5, 6}, st, r); },
       {S::kBelow, S::kInside, 0.5, 1, 0, 0}},
      {"1D above", [](std::string& st, ClampReport* r) { Interpolate1D(7, {0, 1, 2}, {0, 5, 6}, st, r); },
       {S::kAbove, S::kInside, 7, 2, 0, 0}},
      // A single pair is a constant, not a clamp.
      {"1D single pair", [](std::string& st, ClampReport* r) { Interpolate1D(7, {0, 1}, {0, 5}, st, r); }, {}},
      // The edge is the tabulated drop scaled to the air density: 160 x 2.45 / 1.225.
      {"pressure drop", [&](std::string& st, ClampReport* r) { VelocityFromPressureDrop(1000, 2.45f, curve, st, r); },
       {S::kAbove, S::kInside, 1000, 160 * double(2.45f) / 1.225, 0, 0}},
      {"pairs table", [&](std::string& st, ClampReport* r) { InterpolateTable(0.25f, curve, st, r); },
       {S::kBelow, S::kInside, 0.25, 1, 0, 0}},
      {"2D inside", [&](std::string& st, ClampReport* r) { Interpolate2D(grid, 15, 1.5, 3, 2, st, r); }, {}},
      {"2D both", [&](std::string& st, ClampReport* r) { Interpolate2D(grid, 5, 3, 3, 2, st, r); },
       {S::kBelow, S::kAbove, 5, 10, 3, 2}},
      {"2D column", [&](std::string& st, ClampReport* r) { Interpolate2D(grid, 20, 0.5, 3, 2, st, r); },
       {S::kInside, S::kBelow, 0, 0, 0.5, 1}},
      // The row argument is reported as the velocity referred to 1.225 kg/m3.
      {"heat transfer", [&](std::string& st, ClampReport* r) { HeatTransferLookup(1.5, 80, grid, st, 0.6125, r); },
       {S::kAbove, S::kInside, 40, 30, 0, 0}},
      {"heat transfer without table",
       [](std::string& st, ClampReport* r) { HeatTransferLookup(9, 80, Table2D(), st, 1.225, r); }, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string status;
    ClampReport report{S::kAbove, S::kAbove, 1, 2, 3, 4};  // stale
    c.lookup(status, &report);
    EXPECT_EQ(report.row, c.expected.row);
    EXPECT_EQ(report.col, c.expected.col);
    EXPECT_DOUBLE_EQ(report.rowArg, c.expected.rowArg);
    EXPECT_DOUBLE_EQ(report.rowEdge, c.expected.rowEdge);
    EXPECT_DOUBLE_EQ(report.colArg, c.expected.colArg);
    EXPECT_DOUBLE_EQ(report.colEdge, c.expected.colEdge);
    EXPECT_EQ(report.Any(), c.expected.Any());
    // Without a report the lookup is the same lookup.
    std::string plain;
    c.lookup(plain, nullptr);
    EXPECT_EQ(plain, status);
  }
}

class NextGuess : public testing::Test {
 protected:
  // First call of a solve from x.
  void Start(double x, float y) {
    x_ = x;
    status_ = kBisectionNotStarted;
    NextGuessInterpolate(x_, y, status_);
  }
  void Step(float y) { NextGuessInterpolate(x_, y, status_); }

  double x_ = 0;
  std::string status_;
};

TEST_F(NextGuess, FirstCallStepsTenPercentUp) {
  Start(10, 123);
  EXPECT_EQ(x_, 11);
  EXPECT_EQ(status_, "bisection_started");
  EXPECT_EQ(NextGuessInterpolateCount(), 1);
  Start(0.3, 0);
  EXPECT_EQ(x_, static_cast<double>(static_cast<float>(0.3 * 1.1)));  // a 32-bit guess from the start
  EXPECT_TRUE(oxtest::Fake().messages.empty());
}

TEST_F(NextGuess, SecantThroughTheKeptPoints) {
  auto residual = [](double x) { return static_cast<float>(x - 5); };
  Start(10, residual(10));
  Step(residual(x_));  // through (10, 5) and (11, 6): gradient 1
  EXPECT_EQ(x_, 5);
  EXPECT_EQ(status_, "bisection_started");
  EXPECT_EQ(NextGuessInterpolateCount(), 2);
}

TEST_F(NextGuess, KeepsThePointsNearestTheCurrentGuess) {
  Start(10, -3);
  Step(1);  // (10, -3) and (11, 1): gradient 4
  EXPECT_EQ(x_, 10.75);
  Step(0.5f);  // 10 is the farther point and gives way: (11, 1) and (10.75, 0.5), gradient 2
  EXPECT_EQ(x_, 10.5);
}

TEST_F(NextGuess, ProposalBelowATenthOfTheGuessBecomesTwiceTheGuess) {
  auto residual = [](double x) { return static_cast<float>(x - 0.5); };
  Start(10, residual(10));
  Step(residual(x_));  // the secant proposes 0.5 from 11
  EXPECT_EQ(x_, 22);
}

TEST_F(NextGuess, EqualKeptAbscissaeShowTheMessageThenFail) {
  struct Case {
    float secondResidual;
    int error;
  } cases[] = {{-5, err::Overflow}, {-4, err::DivisionByZero}};  // 0/0, then y/0
  for (const auto& c : cases) {
    oxtest::Fake().Reset();
    Start(0, -5);
    EXPECT_EQ(x_, 0);
    EXPECT_EQ(ErrorOf([&] { Step(c.secondResidual); }), c.error);
    EXPECT_EQ(x_, 0);
    ASSERT_EQ(oxtest::Fake().messages.size(), 1u);
    const auto& m = oxtest::Fake().messages[0];
    EXPECT_EQ(m.text, "NextGuessInterpolate routine has failed with infinite gradient");
    EXPECT_EQ(m.icon, MsgIcon::Critical);
    EXPECT_EQ(m.buttons, MsgButtons::OK);
    EXPECT_EQ(m.title, "");
  }
}

TEST_F(NextGuess, UnknownStatusShowsAMessageAndLeavesEverythingAlone) {
  Start(10, 5);
  x_ = 11;
  status_ = "";
  Step(6);
  EXPECT_EQ(x_, 11);
  EXPECT_EQ(status_, "bisection_started");
  EXPECT_EQ(NextGuessInterpolateCount(), 1);
  ASSERT_EQ(oxtest::Fake().messages.size(), 1u);
  EXPECT_EQ(oxtest::Fake().messages[0].text, "Status flag not passed to NextGuessInterpolate");
  EXPECT_EQ(oxtest::Fake().messages[0].icon, MsgIcon::Critical);
  EXPECT_EQ(oxtest::Fake().messages[0].buttons, MsgButtons::OK);
  // The solve carries on from the points it had.
  Step(6);
  EXPECT_EQ(x_, 5);
}

TEST_F(NextGuess, FiveHundredthCallRaisesExcessiveIteration) {
  auto residual = [](double x) { return static_cast<float>(x * x + 1); };  // no root
  Start(1, residual(1));
  for (int call = 2; call <= 499; ++call) Step(residual(x_));
  EXPECT_EQ(NextGuessInterpolateCount(), 499);

  const double before = x_;
  try {
    Step(residual(x_));
    FAIL() << "the 500th call must fail";
  } catch (const OxError& e) {
    EXPECT_EQ(e.Number(), 10000);
    EXPECT_EQ(e.Source(), "NextGuessInterpolate");
    EXPECT_EQ(e.Description(), "Excessive iteration");
  }
  EXPECT_EQ(x_, before);
  EXPECT_EQ(status_, "bisection_started");
  EXPECT_EQ(NextGuessInterpolateCount(), 499);
  // A caller that carries on regardless keeps failing instead of running away.
  EXPECT_EQ(ErrorOf([&] { Step(residual(x_)); }), err::ExcessiveIteration);
  // A new solve starts counting afresh.
  Start(1, residual(1));
  EXPECT_EQ(NextGuessInterpolateCount(), 1);
}

TEST_F(NextGuess, DrivenSolvesReachTheRoot) {
  struct Case {
    const char* name;
    std::function<double(double)> f;
    double start, root;
  } cases[] = {
      {"x^2 - 2", [](double x) { return x * x - 2; }, 1, std::sqrt(2.0)},
      {"e^x - 10", [](double x) { return std::exp(x) - 10; }, 1, std::log(10.0)},
      {"100/x - 20", [](double x) { return 100 / x - 20; }, 1, 5},
      {"x^3 - 8", [](double x) { return x * x * x - 8; }, 0.5, 2},
  };
  for (const auto& c : cases) {
    x_ = c.start;
    status_ = kBisectionNotStarted;
    int calls = 0;
    for (float y = static_cast<float>(c.f(x_)); std::fabs(y) > 1e-5f && calls < 50; y = static_cast<float>(c.f(x_))) {
      NextGuessInterpolate(x_, y, status_);
      ++calls;
    }
    EXPECT_LT(calls, 50) << c.name;
    EXPECT_NEAR(x_, c.root, 1e-5) << c.name;
  }
  EXPECT_TRUE(oxtest::Fake().messages.empty());
}
