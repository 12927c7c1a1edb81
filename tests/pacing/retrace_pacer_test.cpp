#include "hosts/shared/pacing/retrace_pacer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

namespace frontend {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kPeriod = kRetracePeriodNs;

// Time moves only when the pacer sleeps or the test says so.
class FakeClock : public PacerClock {
 public:
  int64_t NowNs() override {
    ++reads;
    return now;
  }
  void SleepUntilNs(int64_t time) override {
    ++sleeps;
    const int64_t wake = time - earlyWakeNs;
    earlyWakeNs = 0;
    if (wake > now) now = wake;
  }

  int64_t now = 5 * kNanosPerSecond;
  int64_t earlyWakeNs = 0;  // the next sleep ends this much too soon
  int reads = 0;
  int sleeps = 0;
};

// Runs `count` retraces; `frame` is how long the program and the present take
// after a retrace begun at the given time, until the next retrace is asked for.
template <typename Frame>
std::vector<int64_t> RunRetraces(RetracePacer& pacer, FakeClock& clock, int count, Frame frame) {
  std::vector<int64_t> starts;
  for (int i = 0; i < count; ++i) {
    starts.push_back(pacer.AwaitRetrace());
    clock.now += frame(starts.back());
  }
  return starts;
}

int CountWithin(const std::vector<int64_t>& starts, int64_t from, int64_t length) {
  int n = 0;
  for (int64_t t : starts) n += (t >= from && t < from + length) ? 1 : 0;
  return n;
}

TEST(RetracePacer, FramesThatCostNothingComeSeventyASecondBySleeping) {
  FakeClock clock;
  RetracePacer pacer(clock);
  const auto starts = RunRetraces(pacer, clock, 211, [](int64_t) { return 0; });
  for (size_t i = 1; i < starts.size(); ++i) ASSERT_EQ(starts[i] - starts[i - 1], kPeriod) << i;
  EXPECT_EQ(CountWithin(starts, starts[0], kNanosPerSecond), kRetracesPerSecond);
  // One sleep per retrace and two clock reads at most: nothing spins.
  EXPECT_EQ(clock.sleeps, 210);
  EXPECT_LE(clock.reads, 2 * 211);
}

TEST(RetracePacer, SlowFramesNeverWait) {
  FakeClock clock;
  RetracePacer pacer(clock);
  const auto starts = RunRetraces(pacer, clock, 100, [](int64_t) { return 20 * kMs; });
  EXPECT_EQ(clock.sleeps, 0);
  for (size_t i = 1; i < starts.size(); ++i) ASSERT_EQ(starts[i] - starts[i - 1], 20 * kMs);
}

TEST(RetracePacer, AHostBlankingAt60HertzSetsThePaceAndLeavesNoDebtBehind) {
  FakeClock clock;
  RetracePacer pacer(clock);
  const int64_t blank = kNanosPerSecond / 60;
  const auto slow =
      RunRetraces(pacer, clock, 300, [&](int64_t t) { return (t / blank + 1) * blank - t; });
  EXPECT_EQ(clock.sleeps, 0);
  EXPECT_NEAR(static_cast<double>(slow.back() - slow.front()) / (299 * blank), 1.0, 0.01);

  // The window is minimised: presents stop blocking. The pace stays 70 a
  // second from the last slow retrace on, with no catching up.
  const auto fast = RunRetraces(pacer, clock, 140, [](int64_t) { return 0; });
  EXPECT_GT(fast.front(), slow.back());
  for (size_t k = 0; k < fast.size(); ++k) {
    ASSERT_GT(fast[k] - slow.back(), static_cast<int64_t>(k) * kPeriod) << k;
  }
}

TEST(RetracePacer, AStallIsFollowedByAnEvenPaceNotABurst) {
  FakeClock clock;
  RetracePacer pacer(clock);
  RunRetraces(pacer, clock, 10, [](int64_t) { return 0; });
  clock.now += 500 * kMs;
  const auto after = RunRetraces(pacer, clock, 20, [](int64_t) { return 0; });
  for (size_t i = 1; i < after.size(); ++i) ASSERT_EQ(after[i] - after[i - 1], kPeriod) << i;
}

TEST(RetracePacer, AHostAt144HertzStaysAtSeventyASecond) {
  FakeClock clock;
  RetracePacer pacer(clock);
  const int64_t blank = kNanosPerSecond / 144;
  const auto starts =
      RunRetraces(pacer, clock, 300, [&](int64_t t) { return (t / blank + 1) * blank - t; });
  for (int64_t from = starts.front(); from + kNanosPerSecond <= starts.back(); from += 37 * kMs) {
    ASSERT_LE(CountWithin(starts, from, kNanosPerSecond), kRetracesPerSecond + 1);
  }
  const double rate = (starts.size() - 1) * static_cast<double>(kNanosPerSecond) /
                      static_cast<double>(starts.back() - starts.front());
  EXPECT_NEAR(rate, kRetracesPerSecond, 1.0);
}

TEST(RetracePacer, ASleepThatEndsEarlyIsSleptAgainBeforeTheRetraceBegins) {
  FakeClock clock;
  RetracePacer pacer(clock);
  const int64_t first = pacer.AwaitRetrace();
  clock.earlyWakeNs = 3 * kMs;
  const int64_t second = pacer.AwaitRetrace();
  EXPECT_EQ(second - first, kPeriod);
  EXPECT_EQ(clock.sleeps, 2);
}

// Present first, then the lead: `frame` is what the program's frame and its
// present take after each wake. Returns the times the presents were sent.
template <typename Frame>
std::vector<int64_t> RunLeadRetraces(RetracePacer& pacer, FakeClock& clock, int count, int64_t lead,
                                     Frame frame) {
  std::vector<int64_t> sent;
  for (int i = 0; i < count; ++i) {
    sent.push_back(clock.now);
    const int64_t wake = pacer.AwaitLeadOfNextRetrace(lead);
    clock.now = wake + frame(i);
  }
  return sent;
}

TEST(RetracePacerLead, FramesWithinTheLeadAreSentEvenlyAndOnTime) {
  FakeClock clock;
  RetracePacer pacer(clock);
  const int64_t start = clock.now;
  const auto sent = RunLeadRetraces(pacer, clock, 141, 2 * kMs, [](int) { return kMs / 2; });
  // The first goes at once; each later one half a millisecond after its wake,
  // which is two before its retrace is due.
  for (size_t k = 1; k < sent.size(); ++k) {
    ASSERT_EQ(sent[k], start + static_cast<int64_t>(k) * kPeriod - 2 * kMs + kMs / 2) << k;
  }
  EXPECT_EQ(pacer.LateRetraces(), 0u);
  EXPECT_EQ(clock.sleeps, 141);
}

TEST(RetracePacerLead, FramesLongerThanTheLeadAreLateButKeepThePace) {
  FakeClock clock;
  RetracePacer pacer(clock);
  const auto sent = RunLeadRetraces(pacer, clock, 71, kMs, [](int) { return 3 * kMs; });
  for (size_t k = 2; k < sent.size(); ++k) ASSERT_EQ(sent[k] - sent[k - 1], kPeriod) << k;
  EXPECT_EQ(pacer.LateRetraces(), 70u);
}

TEST(RetracePacerLead, AStallBeginsTheScheduleAfresh) {
  FakeClock clock;
  RetracePacer pacer(clock);
  RunLeadRetraces(pacer, clock, 5, kMs, [](int) { return 0; });
  clock.now += 500 * kMs;
  const auto after = RunLeadRetraces(pacer, clock, 10, kMs, [](int) { return 0; });
  // The late one is sent as it comes; the next a period less the lead later.
  EXPECT_EQ(after[1] - after[0], kPeriod - kMs);
  for (size_t k = 2; k < after.size(); ++k) ASSERT_EQ(after[k] - after[k - 1], kPeriod) << k;
  EXPECT_EQ(pacer.LateRetraces(), 1u);
}

TEST(RetracePacer, OnTheHostClockSleepsInsteadOfSpinning) {
  SteadyPacerClock clock;
  RetracePacer pacer(clock);
  constexpr int kRetraces = 36;
  const std::clock_t cpuBefore = std::clock();
  const int64_t first = pacer.AwaitRetrace();
  int64_t last = first;
  for (int i = 1; i < kRetraces; ++i) last = pacer.AwaitRetrace();
  const double cpuSeconds = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  const double wallSeconds = static_cast<double>(last - first) / kNanosPerSecond;

  // The sleeps end no sooner than asked; how much later is the host's business.
  EXPECT_GE(last - first, (kRetraces - 1) * kPeriod);
  std::printf("[ measured ] %d retraces in %.3f s (%.1f a second), CPU %.1f%% of one core\n",
              kRetraces, wallSeconds, (kRetraces - 1) / wallSeconds,
              100.0 * cpuSeconds / wallSeconds);
}

}  // namespace
}  // namespace frontend
