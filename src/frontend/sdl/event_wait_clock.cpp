/*
 * Sleeps until a deadline while watching one descriptor, and may return early once input there has
 * been read, so the caller has to check the time again.
 */
#include "frontend/sdl/event_wait_clock.h"

#ifndef _WIN32
#include <poll.h>

#include <cerrno>
#include <ctime>
#endif

namespace sdl_front {

void EventWaitClock::SleepUntilNs(int64_t time) {
#ifndef _WIN32
  if (fd_ >= 0) {
    const int64_t left = time - NowNs();
    if (left <= 0) return;
    pollfd p{fd_, POLLIN, 0};
#ifdef __linux__
    const timespec timeout{static_cast<time_t>(left / frontend::kNanosPerSecond),
                           static_cast<long>(left % frontend::kNanosPerSecond)};
    const int ready = ppoll(&p, 1, &timeout, nullptr);
#else
    // Rounded up, so that the last 1 ns still waits 1 ms instead of polling with 0.
    const int ready = poll(&p, 1, static_cast<int>((left + 999'999) / 1'000'000));
#endif
    if (ready > 0 && read_) read_();  // the pacer sleeps again for what is left
    if (ready >= 0 || errno == EINTR) return;
  }
#endif
  steady_.SleepUntilNs(time);
}

}  // namespace sdl_front
