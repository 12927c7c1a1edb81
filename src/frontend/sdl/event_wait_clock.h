// The host's clock, whose sleep also wakes when the window system has
// something to read: what is there is read then, and the sleep goes on. So
// the retrace wait is the one wait of the frame, on the display connection
// with the retrace as its deadline, and events are read as they come rather
// than looked for each time the program asks.
#pragma once

#include <functional>

#include "frontend/common/retrace_pacer.h"

namespace sdl_front {

class EventWaitClock final : public frontend::PacerClock {
 public:
  int64_t NowNs() override { return steady_.NowNs(); }
  void SleepUntilNs(int64_t time) override;

  // The descriptor to wait on (-1: none, a plain sleep) and what reads it.
  void WatchConnection(int fd, std::function<void()> read) {
    fd_ = fd;
    read_ = std::move(read);
  }

 private:
  frontend::SteadyPacerClock steady_;
  int fd_ = -1;
  std::function<void()> read_;
};

}  // namespace sdl_front
