/*
 * Records the latest stop signal in a sig_atomic_t, which a handler may write, and derives the
 * exit status from it.
 */
#include "frontend/common/stop_signal.h"

#include <csignal>

namespace frontend {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signalNumber) {
  stopSignal = signalNumber;
}

}  // namespace

void InstallStopSignals() {
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

int StopSignal() {
  return stopSignal;
}

int ExitStatus(int programExitCode) {
  // Read once, so test and sum use the same signal: 2 gives 130.
  const int signalNumber = stopSignal;
  return signalNumber != 0 ? 128 + signalNumber : programExitCode;
}

void ResetStopSignalForTest() {
  stopSignal = 0;
}
void RaiseStopSignalForTest(int signalNumber) {
  stopSignal = signalNumber;
}

}  // namespace frontend
