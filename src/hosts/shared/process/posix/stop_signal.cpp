#include "hosts/shared/process/stop_signal.h"
// POSIX; Windows has its own in win32/stop_signal.cpp.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <ctime>
#include <initializer_list>

namespace frontend {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t writingOutputs = 0;
volatile std::sig_atomic_t exitHolds = 0;
volatile std::sig_atomic_t exitWanted = 0;

int wakeRead = -1;
int wakeWrite = -1;
// The time an orderly end after the frame may take before the process ends
// without it; the outputs are then absent rather than half written. Where
// there is no such timer, alarm's whole second.
#ifdef __linux__
constexpr long kGraceMilliseconds = 800;
timer_t graceTimer{};
bool graceTimerMade = false;
#endif

// Both are safe in a signal handler: timer_settime and alarm.
void StartGrace() {
#ifdef __linux__
  if (graceTimerMade) {
    itimerspec grace{};
    grace.it_value.tv_sec = kGraceMilliseconds / 1000;
    grace.it_value.tv_nsec = kGraceMilliseconds % 1000 * 1'000'000;
    timer_settime(graceTimer, 0, &grace, nullptr);
    return;
  }
#endif
  alarm(1);
}

void StopGrace() {
#ifdef __linux__
  if (graceTimerMade) {
    const itimerspec off{};
    timer_settime(graceTimer, 0, &off, nullptr);
  }
#endif
  alarm(0);
}

// Ends the process with the stop signal's status, or with 3 once it has
// said which outputs are not written.
std::atomic<LostOutputsTeller> lostOutputsTeller{nullptr};

[[noreturn]] void ExitNow() {
  const LostOutputsTeller teller = lostOutputsTeller.load();
  _exit(teller != nullptr && teller() ? 3 : 128 + stopSignal);
}

// Ends the process now, or as the last ExitHold goes.
void EndProcess() {
  if (exitHolds > 0) {
    exitWanted = 1;
    return;
  }
  ExitNow();
}

extern "C" void OnStopSignal(int signalNumber) {
  if (stopSignal == 0) {
    stopSignal = signalNumber;
    if (writingOutputs == 0) StartGrace();
  } else {
    EndProcess();  // a second signal: the user will not wait
  }
  if (wakeWrite != -1) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wakeWrite, &byte, 1);
  }
}

extern "C" void OnGraceOver(int) {
  if (writingOutputs == 0) EndProcess();
}

void SetHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a wait of our own ends through StopSignalFd
  sigaction(signalNumber, &action, nullptr);
}

}  // namespace

void InstallStopSignals() {
  int fds[2];
  if (wakeRead == -1 && pipe(fds) == 0) {
    for (const int fd : fds) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    wakeRead = fds[0];
    wakeWrite = fds[1];
  }
  SetHandler(SIGALRM, OnGraceOver);
#ifdef __linux__
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  if (!graceTimerMade) graceTimerMade = timer_create(CLOCK_MONOTONIC, &event, &graceTimer) == 0;
#endif
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) SetHandler(signalNumber, OnStopSignal);
}

int StopSignal() {
  return stopSignal;
}

int ExitStatus(int programExitCode) {
  const int signalNumber = stopSignal;
  return signalNumber != 0 ? 128 + signalNumber : programExitCode;
}

int StopSignalFd() {
  return wakeRead;
}

WritingOutputs::WritingOutputs() {
  writingOutputs = 1;
  StopGrace();
}

WritingOutputs::~WritingOutputs() {
  writingOutputs = 0;
  if (stopSignal != 0) StartGrace();
}

ExitHold::ExitHold() {
  exitHolds = exitHolds + 1;
}

ExitHold::~ExitHold() {
  exitHolds = exitHolds - 1;
  if (exitHolds == 0 && exitWanted != 0) ExitNow();
}

void TellLostOutputsWith(LostOutputsTeller teller) {
  lostOutputsTeller.store(teller);
}

void ResetStopSignalForTest() {
  stopSignal = 0;
  writingOutputs = 0;
  exitWanted = 0;
  StopGrace();
  char drain[16];
  while (wakeRead != -1 && read(wakeRead, drain, sizeof drain) > 0) {
  }
}
void RaiseStopSignalForTest(int signalNumber) {
  stopSignal = signalNumber;
}

}  // namespace frontend
