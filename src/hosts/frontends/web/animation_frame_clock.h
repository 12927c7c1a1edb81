// The retrace pacing's clock in a browser: time moves on in animation frames,
// one per display refresh (60, 120, 144 Hz or whatever the display runs at),
// none while the tab is hidden. Sleeping is waiting for frames, so a retrace
// falls on the first frame at or after its due time, and on a display faster
// than the emulated one some frames carry none.
#pragma once

#include <cstdint>

#include "hosts/shared/pacing/retrace_pacer.h"

namespace web_front {

// Frame times come from the display's clock but are rounded (to 1 ms in some
// browsers, against timing attacks): a frame this close before the time slept
// for counts as at that time. On a 70 Hz display every frame then carries a
// retrace.
constexpr int64_t kFrameTimeSlackNs = 1'000'000;

// Hands control back to the browser until its next animation frame; returns
// that frame's time in milliseconds from any fixed start.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual double WaitForFrameMs() = 0;
};

class AnimationFrameClock final : public frontend::PacerClock {
 public:
  explicit AnimationFrameClock(FrameSource& source) : source_(source) {}

  // Waits for the next frame: every retrace waits for at least one, so the
  // browser gets to show it and to run its events.
  void NextFrame();

  // The latest frame's time, or the time slept for when that frame came
  // within the slack before it.
  int64_t NowNs() override { return nowNs_; }
  // Waits for frames until one comes at, or within the slack before, the
  // given time; the frame in hand already may.
  void SleepUntilNs(int64_t time) override;

 private:
  FrameSource& source_;
  int64_t nowNs_ = 0;
};

}  // namespace web_front
