// The pace of the emulated display's vertical retraces on a host whose own
// display may refresh at any rate, or not at all (hidden window, drivers whose
// present returns at once).
#pragma once

#include <cstdint>

namespace frontend {

// The 350-line mode's refresh on the adapter that detection reports.
constexpr int kRetracesPerSecond = 70;
constexpr int64_t kNanosPerSecond = 1'000'000'000;
// Rounded up: a period cut short would let a 71st retrace into the second.
constexpr int64_t kRetracePeriodNs =
    (kNanosPerSecond + kRetracesPerSecond - 1) / kRetracesPerSecond;

// Time as the pacer sees it, in nanoseconds from any fixed start.
class PacerClock {
 public:
  virtual ~PacerClock() = default;
  virtual int64_t NowNs() = 0;
  // Sleeps (never spins) until at least the given time.
  virtual void SleepUntilNs(int64_t time) = 0;
};

// The host's monotonic clock and its sleep.
class SteadyPacerClock final : public PacerClock {
 public:
  int64_t NowNs() override;
  void SleepUntilNs(int64_t time) override;
};

// Retraces follow a fixed schedule of kRetracesPerSecond; a retrace that
// comes early sleeps until it is due, a late one begins at once. A retrace a
// whole period or more behind starts the schedule afresh from itself, so a
// slow stretch (a display that paces presents at a lower rate, a stall) builds
// no debt that a burst of retraces would later pay off.
class RetracePacer {
 public:
  explicit RetracePacer(PacerClock& clock, int64_t periodNs = kRetracePeriodNs)
      : clock_(clock), periodNs_(periodNs) {}

  // Waits until the next retrace is due; returns the time it begins.
  int64_t AwaitRetrace();

  // The other order, present first: called once a retrace's picture is sent,
  // sleeps until `leadNs` before the next retrace is due and returns the time
  // it wakes. The program then draws its next frame, and reads the mouse for
  // the one after, as late as it can and still have that frame sent on time.
  // The first call's retrace begins the schedule; a call a whole period or
  // more behind begins it afresh. Use one order or the other, not both.
  int64_t AwaitLeadOfNextRetrace(int64_t leadNs);
  // Calls of AwaitLeadOfNextRetrace that came after their retrace was due.
  uint64_t LateRetraces() const { return late_; }

 private:
  PacerClock& clock_;
  int64_t periodNs_;
  bool started_ = false;
  int64_t dueNs_ = 0;
  uint64_t late_ = 0;
};

}  // namespace frontend
