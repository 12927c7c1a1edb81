// The retrace pacer's clock on Windows: the performance counter, and sleeps
// on a waitable timer (a high-resolution one where the system has it) that
// go on handling the window's messages while they wait.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "hosts/shared/pacing/retrace_pacer.h"

namespace win32_front {

class Win32Clock final : public frontend::PacerClock {
 public:
  Win32Clock();
  ~Win32Clock() override;
  Win32Clock(const Win32Clock&) = delete;
  Win32Clock& operator=(const Win32Clock&) = delete;

  int64_t NowNs() override;
  void SleepUntilNs(int64_t time) override;

  // Called when messages arrive during a sleep.
  void OnMessages(std::function<void()> pump) { pump_ = std::move(pump); }

 private:
  int64_t frequency_ = 1;
  HANDLE timer_ = nullptr;
  bool periodRaised_ = false;  // timeBeginPeriod(1), for a timer of the old kind
  std::function<void()> pump_;
};

}  // namespace win32_front
