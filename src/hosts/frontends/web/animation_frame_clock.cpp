/*
 * Turns frame times into nanoseconds, and sleeping into repeated frame waits.
 */
#include "hosts/frontends/web/animation_frame_clock.h"

#include <algorithm>
#include <cmath>

namespace web_front {

void AnimationFrameClock::NextFrame() {
  nowNs_ = static_cast<int64_t>(std::llround(source_.WaitForFrameMs() * 1e6));
}

void AnimationFrameClock::SleepUntilNs(int64_t time) {
  while (nowNs_ < time - kFrameTimeSlackNs) NextFrame();
  // A frame 0.6 ms early reads as the due time.
  nowNs_ = std::max(nowNs_, time);
}

}  // namespace web_front
