/*
 * Sleeps the caller up to a retrace schedule kept as a single due time, which moves on by whole
 * periods so that the overshoot of one sleep is not added to the next.
 */
#include "hosts/shared/pacing/retrace_pacer.h"

#include <chrono>
#include <thread>

namespace frontend {

int64_t SteadyPacerClock::NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SteadyPacerClock::SleepUntilNs(int64_t time) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::nanoseconds(time))));
}

int64_t RetracePacer::AwaitRetrace() {
  int64_t now = clock_.NowNs();
  if (!started_) {
    started_ = true;
    dueNs_ = now + periodNs_;
    return now;
  }
  // Each pass sleeps; more than one only if a sleep ends early.
  while (now < dueNs_) {
    clock_.SleepUntilNs(dueNs_);
    now = clock_.NowNs();
  }
  dueNs_ += periodNs_;
  // With a period of 10, a retrace due at 100 that begins at 112 makes the next one due at 122,
  // not 110.
  if (dueNs_ <= now) dueNs_ = now + periodNs_;
  return now;
}

int64_t RetracePacer::AwaitLeadOfNextRetrace(int64_t leadNs) {
  int64_t now = clock_.NowNs();
  if (!started_) {
    started_ = true;
    dueNs_ = now;
  }
  // Until it is advanced below, dueNs_ is the retrace just presented, whereas AwaitRetrace leaves
  // it at the one to come.
  if (now > dueNs_) ++late_;
  if (now - dueNs_ >= periodNs_) dueNs_ = now;
  dueNs_ += periodNs_;
  const int64_t wake = dueNs_ - leadNs;
  while (now < wake) {
    clock_.SleepUntilNs(wake);
    now = clock_.NowNs();
  }
  return now;
}

}  // namespace frontend
