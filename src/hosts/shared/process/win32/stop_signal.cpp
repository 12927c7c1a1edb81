// Stop requests on Windows: the console's control events stand for the POSIX
// signals, Ctrl+C and Ctrl+Break for SIGINT, the console window's closing for
// SIGHUP, log-off and shut-down for SIGTERM. The handler runs on a thread of
// the system's; it gives the frame loop the grace time to end after its
// frame, then ends the process with 128 + the signal number, as on POSIX.
#include "hosts/shared/process/stop_signal.h"

#include <windows.h>

#include <atomic>

namespace frontend {
namespace {

constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;
constexpr DWORD kGraceMilliseconds = 800;

std::atomic<int> stopSignal{0};

int SignalFor(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return kSigInt;
    case CTRL_CLOSE_EVENT: return kSigHup;
    default: return kSigTerm;
  }
}

constexpr DWORD kPollMilliseconds = 10;

std::atomic<LostOutputsTeller> lostOutputsTeller{nullptr};
std::atomic<int> writingOutputs{0};          // WritingOutputs alive
std::atomic<int> exitHolds{0};               // ExitHold alive
std::atomic<HANDLE> waitingThread{nullptr};  // in a StoppableWait, or null

HANDLE StopEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Ends the read the waiting thread is blocked in, if any.
void CancelWait() {
  const HANDLE thread = waitingThread.load();
  if (thread != nullptr) CancelSynchronousIo(thread);
}

[[noreturn]] void EndProcess() {
  while (exitHolds.load() > 0) Sleep(kPollMilliseconds);  // an output is being put in place
  const LostOutputsTeller teller = lostOutputsTeller.load();
  ExitProcess(static_cast<UINT>(teller != nullptr && teller() ? 3 : 128 + stopSignal.load()));
}

// Returning from the handler of a close, log-off or shut-down ends the
// process at once, so the handler itself waits out the grace time, which
// does not run while the outputs are written. A second request ends the
// process at once, though never while an output is being put in place.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  int expected = 0;
  const int signalNumber = SignalFor(event);
  if (!stopSignal.compare_exchange_strong(expected, signalNumber)) EndProcess();
  SetEvent(StopEvent());
  for (DWORD graced = 0; graced < kGraceMilliseconds;) {
    // Again each time: the thread may have been about to start its read.
    CancelWait();
    Sleep(kPollMilliseconds);
    if (writingOutputs.load() == 0) graced += kPollMilliseconds;
  }
  EndProcess();
}

}  // namespace

void* StopSignalEvent() {
  return StopEvent();
}

void InstallStopSignals() {
  StopEvent();  // made now, not first in the handler
  // A process started to ignore Ctrl+C (in a new process group) takes it again.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignal() {
  return stopSignal.load();
}

int ExitStatus(int programExitCode) {
  const int signalNumber = stopSignal.load();
  return signalNumber != 0 ? 128 + signalNumber : programExitCode;
}

int StopSignalFd() {
  return -1;
}

WritingOutputs::WritingOutputs() {
  ++writingOutputs;
}

WritingOutputs::~WritingOutputs() {
  --writingOutputs;
}

StoppableWait::StoppableWait() {
  // A real handle to the thread, which CancelSynchronousIo takes; the
  // thread's own pseudo-handle means the calling thread.
  static thread_local HANDLE self = [] {
    HANDLE thread = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    return thread;
  }();
  waitingThread.store(self);
}

StoppableWait::~StoppableWait() {
  waitingThread.store(nullptr);
}

ExitHold::ExitHold() {
  ++exitHolds;
}

ExitHold::~ExitHold() {
  --exitHolds;
}

void TellLostOutputsWith(LostOutputsTeller teller) {
  lostOutputsTeller.store(teller);
}

void ResetStopSignalForTest() {
  stopSignal.store(0);
  ResetEvent(StopEvent());
}

void RaiseStopSignalForTest(int signalNumber) {
  stopSignal.store(signalNumber);
  SetEvent(StopEvent());
}

}  // namespace frontend
