#include "hosts/shared/process/stop_signal.h"
// POSIX; Windows has its own in win32/stop_signal.cpp.

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "hosts/shared/process/standard_streams.h"

namespace frontend {
namespace {

volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t writingOutputs = 0;
volatile std::sig_atomic_t exitHolds = 0;
volatile std::sig_atomic_t exitWanted = 0;
// A signal from outside that ends the process as it ends any, once the last
// ExitHold is gone.
volatile std::sig_atomic_t deathWanted = 0;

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

#ifdef __linux__
// Each timer's SIGALRM carries which it is.
constexpr int kGraceTimer = 1;
constexpr int kLimitTimer = 2;
#endif

// The WaitLimit alive, its lines complete before it is marked active.
constexpr size_t kLimitLineSize = 1024;
char limitExpiredLine[kLimitLineSize];
size_t limitExpiredLength = 0;
char limitStoppedLine[kLimitLineSize];
size_t limitStoppedLength = 0;
const char* limitReason = "";
int limitStatus = 0;
volatile std::sig_atomic_t limitActive = 0;
#ifdef __linux__
timer_t limitTimer{};
bool limitTimerMade = false;
#endif

// `line` with its line end in `buffer`; its length.
size_t KeepLine(std::string_view line, char* buffer, size_t size) {
  const size_t length = std::min(line.size(), size - 1);
  std::memcpy(buffer, line.data(), length);
  buffer[length] = '\n';
  return length + 1;
}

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

// Writes `line` (its line end included), then the line of each output not
// in place yet; whether there was one.
bool Tell(const char* line, size_t length, const char* reason) {
  if (length > 0) WriteMessageNow(line, length);
  const LostOutputsTeller teller = lostOutputsTeller.load();
  return teller != nullptr && teller(reason);
}

[[noreturn]] void EndWith(const char* line, size_t length, const char* reason, int status,
                          int statusIfLost) {
  _exit(Tell(line, length, reason) ? statusIfLost : status);
}

[[noreturn]] void ExitNow() {
  // A stop during a wait that is not the program's own says what it waited for.
  const size_t said = limitActive != 0 ? limitStoppedLength : 0;
  EndWith(limitStoppedLine, said, kStoppedReason, 128 + stopSignal, 3);
}

// Ends the process by `signalNumber` as its default action does: the handler
// goes, the signal (blocked while its handler runs) is let through, and it
// comes again.
[[noreturn]] void DieOf(int signalNumber) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(signalNumber, &action, nullptr);
  sigset_t let;
  sigemptyset(&let);
  sigaddset(&let, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &let, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);  // not reached: the signal's action ends the process
}

void DieOfSignalFromOutside(int signalNumber) {
  if (exitHolds > 0) {
    deathWanted = signalNumber;
    return;
  }
  DieOf(signalNumber);
}

// Sent by another process (kill), not raised by the process's own timer, its
// own raise or its own write to a pipe with no reader (which Linux sends as
// from the process itself).
bool FromOutside(const siginfo_t* info) {
  const bool sent = info->si_code == SI_USER || info->si_code == SI_QUEUE
#ifdef SI_TKILL
                    || info->si_code == SI_TKILL
#endif
      ;
  return sent && info->si_pid != getpid();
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

// The grace time's timer, the wait limit's, or kill -ALRM.
extern "C" void OnAlarm(int signalNumber, siginfo_t* info, void*) {
  if (FromOutside(info)) {
    DieOfSignalFromOutside(signalNumber);
    return;
  }
#ifdef __linux__
  const bool limitOver = info->si_code == SI_TIMER && info->si_value.sival_int == kLimitTimer;
#else
  const bool limitOver = stopSignal == 0;  // alarm serves both; the grace time starts on a stop
#endif
  if (limitOver) {
    if (limitActive != 0) {
      EndWith(limitExpiredLine, limitExpiredLength, limitReason, limitStatus, limitStatus);
    }
    return;
  }
  if (writingOutputs == 0) EndProcess();
}

// A write to a pipe that no one reads, or past the file-size limit: the write
// fails (EPIPE, EFBIG), and the caller says so.
extern "C" void OnWriteSignal(int signalNumber, siginfo_t* info, void*) {
  if (FromOutside(info)) DieOfSignalFromOutside(signalNumber);
}

void SetHandler(int signalNumber, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a wait of our own ends through StopSignalFd
  sigaction(signalNumber, &action, nullptr);
}

void SetInfoHandler(int signalNumber, void (*handler)(int, siginfo_t*, void*)) {
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_SIGINFO;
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
  SetInfoHandler(SIGALRM, OnAlarm);
  for (const int signalNumber : {SIGPIPE, SIGXFSZ}) SetInfoHandler(signalNumber, OnWriteSignal);
#ifdef __linux__
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  event.sigev_value.sival_int = kGraceTimer;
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
  if (exitHolds == 0 && deathWanted != 0) DieOf(deathWanted);
  if (exitHolds == 0 && exitWanted != 0) ExitNow();
}

void TellLostOutputsWith(LostOutputsTeller teller) {
  lostOutputsTeller.store(teller);
}

void EndProcessNow(std::string_view line, const char* reason, int status, int statusIfLost) {
  char kept[kLimitLineSize];
  const size_t length = KeepLine(line, kept, sizeof kept);
  EndWith(kept, length, reason, status, statusIfLost);
}

void TellEndingNow(std::string_view line, const char* reason) {
  char kept[kLimitLineSize];
  const size_t length = KeepLine(line, kept, sizeof kept);
  Tell(kept, length, reason);
}

WaitLimit::WaitLimit(int seconds, std::string_view expiredLine, std::string_view stoppedLine,
                     const char* reason, int status) {
  limitExpiredLength = KeepLine(expiredLine, limitExpiredLine, kLimitLineSize);
  limitStoppedLength = KeepLine(stoppedLine, limitStoppedLine, kLimitLineSize);
  limitReason = reason;
  limitStatus = status;
  limitActive = 1;
#ifdef __linux__
  sigevent event{};
  event.sigev_notify = SIGEV_SIGNAL;
  event.sigev_signo = SIGALRM;
  event.sigev_value.sival_int = kLimitTimer;
  limitTimerMade = timer_create(CLOCK_MONOTONIC, &event, &limitTimer) == 0;
  if (limitTimerMade) {
    itimerspec limit{};
    limit.it_value.tv_sec = seconds;
    timer_settime(limitTimer, 0, &limit, nullptr);
  }
#else
  alarm(static_cast<unsigned>(seconds));
#endif
}

WaitLimit::~WaitLimit() {
  limitActive = 0;
#ifdef __linux__
  if (limitTimerMade) timer_delete(limitTimer);
  limitTimerMade = false;
#else
  if (stopSignal == 0) alarm(0);
#endif
}

void ResetStopSignalForTest() {
  stopSignal = 0;
  writingOutputs = 0;
  exitWanted = 0;
  deathWanted = 0;
  StopGrace();
  char drain[16];
  while (wakeRead != -1 && read(wakeRead, drain, sizeof drain) > 0) {
  }
}
void RaiseStopSignalForTest(int signalNumber) {
  stopSignal = signalNumber;
}

}  // namespace frontend
