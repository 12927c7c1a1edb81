#include "hosts/shared/pacing/duration_histogram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace frontend {
namespace {

TEST(DurationHistogram, WithNothingAddedEveryFigureIsZero) {
  const DurationHistogram none;
  EXPECT_EQ(none.Count(), 0u);
  EXPECT_EQ(none.QuantileMs(0.5), 0.0);
  EXPECT_EQ(none.MostMs(), 0.0);
}

// A quantile is the upper end of the 10 us step that holds it, in ms.
TEST(DurationHistogram, QuantilesAreTheUpperEndsOfTheirSteps) {
  DurationHistogram h;
  // 100 durations: 1 us, 11 us, ..., 991 us.
  for (int64_t i = 0; i < 100; ++i) h.Add(i * 10'000 + 1'000);
  struct Case {
    double q;
    double ms;
  };
  const std::vector<Case> cases = {
      {0.0, 0.01}, {0.5, 0.50}, {0.95, 0.95}, {1.0, 1.00}, {-3.0, 0.01},  // below 0 counts as 0
      {7.0, 1.00},                                                        // above 1 counts as 1
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(h.QuantileMs(c.q), c.ms) << "q " << c.q;
  EXPECT_EQ(h.Count(), 100u);
  EXPECT_DOUBLE_EQ(h.MostMs(), 0.991);
}

TEST(DurationHistogram, BeyondTheLastStepDurationsCountThereAndTheLongestStaysExact) {
  DurationHistogram h;
  h.Add(-5);  // a clock that stepped back: the first step
  h.Add(75'000'000);
  EXPECT_DOUBLE_EQ(h.QuantileMs(0.0), 0.01);
  EXPECT_DOUBLE_EQ(h.QuantileMs(1.0), 20.0);
  EXPECT_DOUBLE_EQ(h.MostMs(), 75.0);
}

}  // namespace
}  // namespace frontend
