#include "hosts/frontends/win32/win32_clock.h"

#include <mmsystem.h>

namespace win32_front {
namespace {

// Not in every SDK's headers; a system that does not know it refuses the
// timer, and the plain one is taken.
constexpr DWORD kHighResolutionTimer = 0x00000002;  // CREATE_WAITABLE_TIMER_HIGH_RESOLUTION

}  // namespace

Win32Clock::Win32Clock() {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  frequency_ = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
  if (timer_ == nullptr) {
    timer_ = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    periodRaised_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  }
}

Win32Clock::~Win32Clock() {
  if (timer_ != nullptr) CloseHandle(timer_);
  if (periodRaised_) timeEndPeriod(1);
}

int64_t Win32Clock::NowNs() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  // Whole seconds and the rest apart, so that the product cannot overflow.
  const int64_t seconds = now.QuadPart / frequency_;
  const int64_t rest = now.QuadPart % frequency_;
  return seconds * frontend::kNanosPerSecond + rest * frontend::kNanosPerSecond / frequency_;
}

void Win32Clock::SleepUntilNs(int64_t time) {
  for (;;) {
    const int64_t left = time - NowNs();
    if (left <= 0) return;
    if (timer_ == nullptr) {
      Sleep(static_cast<DWORD>((left + 999'999) / 1'000'000));
      continue;
    }
    LARGE_INTEGER due;
    due.QuadPart = -((left + 99) / 100);  // relative, in 100 ns units
    if (!SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE)) {
      Sleep(static_cast<DWORD>((left + 999'999) / 1'000'000));
      continue;
    }
    const DWORD woke = MsgWaitForMultipleObjects(1, &timer_, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0 + 1 && pump_) pump_();
  }
}

}  // namespace win32_front
