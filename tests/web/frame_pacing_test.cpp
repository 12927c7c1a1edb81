// The retrace pacing as the page runs it: the shared pacer on a clock that
// moves in the browser's animation frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "hosts/frontends/web/animation_frame_clock.h"
#include "hosts/shared/pacing/retrace_pacer.h"

namespace web_front {
namespace {

// A display refreshing at hz, its frame times rounded to roundMs and moved by
// up to jitterMs either way; after gapAtMs it shows no frames for gapMs (a
// hidden tab).
class FakeFrames final : public FrameSource {
 public:
  FakeFrames(double hz, double roundMs, double jitterMs, double gapAtMs, double gapMs)
      : hz_(hz), roundMs_(roundMs), jitterMs_(jitterMs), gapAtMs_(gapAtMs), gapMs_(gapMs) {}

  double WaitForFrameMs() override {
    double t = 1000.0 * static_cast<double>(frame_++) / hz_;
    if (gapMs_ > 0 && t >= gapAtMs_) t += gapMs_;
    // A fixed pattern, not random: -1, -1/3, +1/3, +1 times the jitter.
    t += jitterMs_ * (static_cast<double>(frame_ % 4) * 2.0 / 3.0 - 1.0);
    if (roundMs_ > 0) t = std::round(t / roundMs_) * roundMs_;
    return t;
  }
  uint64_t Frames() const { return frame_; }

 private:
  double hz_, roundMs_, jitterMs_, gapAtMs_, gapMs_;
  uint64_t frame_ = 0;
};

struct PacingCase {
  std::string name;
  double hz;
  double roundMs;
  double jitterMs;
  double gapMs;              // after 3 s
  double retracesPerSecond;  // expected, on average
};

class FramePacing : public testing::TestWithParam<PacingCase> {};

// 10 s of retraces as the front end asks for them: one frame at least, then
// the pacer. The start time of each retrace comes from the frames.
TEST_P(FramePacing, RetracesFollowTheDisplayUpToSeventyASecond) {
  const PacingCase& c = GetParam();
  FakeFrames frames(c.hz, c.roundMs, c.jitterMs, 3000.0, c.gapMs);
  AnimationFrameClock clock(frames);
  frontend::RetracePacer pacer(clock);
  std::vector<double> startsMs;
  const double endMs = 10'000.0 + c.gapMs;
  for (;;) {
    clock.NextFrame();
    const double ms = static_cast<double>(pacer.AwaitRetrace()) / 1e6;
    if (ms >= endMs) break;
    startsMs.push_back(ms);
  }
  const double seconds = 10.0;
  EXPECT_NEAR(static_cast<double>(startsMs.size()) / seconds, c.retracesPerSecond, 0.2);
  // In no second are there more than 70, give or take the one on its edge.
  for (size_t i = 0; i < startsMs.size(); ++i) {
    const auto inSecond = std::lower_bound(startsMs.begin(), startsMs.end(), startsMs[i] + 1000.0) -
                          (startsMs.begin() + static_cast<ptrdiff_t>(i));
    ASSERT_LE(inSecond, 71) << "from " << startsMs[i] << " ms";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Displays, FramePacing,
    testing::Values(PacingCase{"At50HzEveryFrame", 50, 0, 0, 0, 50},
                    PacingCase{"At60HzEveryFrame", 60, 0, 0, 0, 60},
                    PacingCase{"At60HzCoarseJitteryTimesEveryFrame", 60, 1.0, 0.3, 0, 60},
                    PacingCase{"At70HzCoarseJitteryTimesEveryFrame", 70, 1.0, 0.2, 0, 70},
                    PacingCase{"At75HzSomeSkipped", 75, 0, 0, 0, 70},
                    PacingCase{"At120HzSeventy", 120, 0, 0, 0, 70},
                    PacingCase{"At144HzSeventy", 144, 0.1, 0, 0, 70},
                    PacingCase{"At240HzSeventy", 240, 0, 0, 0, 70},
                    PacingCase{"At144HzHiddenFiveSecondsNoBurstAfter", 144, 0, 0, 5000, 70}),
    [](const testing::TestParamInfo<PacingCase>& info) { return info.param.name; });

// Every retrace hands control to the browser for at least one frame, even one
// that is late, so the page is shown and its events run.
TEST(FramePacingWait, ALateRetraceStillWaitsForOneFrame) {
  FakeFrames frames(30, 0, 0, 0, 0);
  AnimationFrameClock clock(frames);
  frontend::RetracePacer pacer(clock);
  for (int i = 0; i < 20; ++i) {
    clock.NextFrame();
    pacer.AwaitRetrace();
  }
  EXPECT_EQ(frames.Frames(), 20u);
}

}  // namespace
}  // namespace web_front
