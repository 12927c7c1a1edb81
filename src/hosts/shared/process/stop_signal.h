// SIGINT, SIGTERM and SIGHUP as a request to stop: the front ends report a
// pending key once one has arrived, so the program ends after the frame it is
// in, and the process then exits with the shell's 128 + signal number. Waits
// of the front ends' own (the console, the mouse script) end at once; where a
// wait is not ours (a display server that stopped answering, a pipe nobody
// opens), the process exits with that status after a short grace time.
// Once the outputs are being written the grace time no longer runs: writing
// them may take as long as it takes. A second stop signal ends the process at
// once, though never while an output is being put in place: then just after.
// A process ended so says of each output not in place yet that it was not
// written (OutputFile::SetLineIfLost), one line each, and exits with 3.
//
// SIGALRM, which the grace time's timer raises, and SIGPIPE and SIGXFSZ,
// which the process's own writes raise and which it ignores, end the process
// as they end any other when they come from outside (kill -ALRM: 128 + 14),
// the outputs left as they were; never while an output is being put in
// place, but just after.
#pragma once

#include <string_view>

namespace frontend {

void InstallStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();
// The process's exit status: 128 + the stop signal, or the program's own.
// An output that could not be written comes first; the callers see to that.
int ExitStatus(int programExitCode);
// Readable from the moment a stop signal arrives, for a wait that must end
// then; -1 where there is no such descriptor.
int StopSignalFd();

// While one is alive the frame loop is over and the outputs are being
// written: the grace time does not run, and only a second stop signal ends
// the process early. Once it is gone, what is left (closing a window) has
// the grace time again.
class WritingOutputs {
 public:
  WritingOutputs();
  ~WritingOutputs();
  WritingOutputs(const WritingOutputs&) = delete;
  WritingOutputs& operator=(const WritingOutputs&) = delete;
};

// While one is alive, an output is being put in place and the process does
// not end by a stop signal; one that would have ended it ends it when the
// last is gone.
class ExitHold {
 public:
  ExitHold();
  ~ExitHold();
  ExitHold(const ExitHold&) = delete;
  ExitHold& operator=(const ExitHold&) = delete;
};

#ifdef _WIN32
// Signalled (an event's handle) from the moment a stop request arrives, for
// a wait that must end then.
void* StopSignalEvent();

// While one is alive, a stop request cancels the calling thread's blocking
// reads (a console's), so that its wait ends as a POSIX signal ends one.
class StoppableWait {
 public:
  StoppableWait();
  ~StoppableWait();
  StoppableWait(const StoppableWait&) = delete;
  StoppableWait& operator=(const StoppableWait&) = delete;
};
#endif

// What an end at once says first: `teller` writes a line for each output
// not in place yet, "NAME: OPTION: FILE not written: REASON", and tells
// whether there was one; after a stop the process then exits with 3, as a
// lost output makes it. Called from a signal handler (or the console's
// handler thread), so it must be safe there.
using LostOutputsTeller = bool (*)(const char* reason);
void TellLostOutputsWith(LostOutputsTeller teller);
// The reason when a stop signal ends the process at once.
inline constexpr char kStoppedReason[] =
    "the process was ended by a stop signal before it was complete";

#ifndef _WIN32
// Ends the process now, from anywhere (a library's handler that may not
// return): writes `line` (with its line end), then a line for each output
// not in place yet, not written because `reason`, and exits with `status`,
// or with `statusIfLost` where there was such an output.
[[noreturn]] void EndProcessNow(std::string_view line, const char* reason, int status,
                                int statusIfLost);
// The same lines, for a process that a library is ending already (exit()
// called from inside it); safe in an atexit handler.
void TellEndingNow(std::string_view line, const char* reason);

// While one is alive the process waits for something that is not its own
// and that no stop signal can cut short (a window system's start-up, on a
// display that took the connection and never answers). If it lasts
// `seconds`, the process ends as EndProcessNow(expiredLine, reason, status,
// status) ends it. A stop signal meanwhile ends the process after the grace
// time as ever, with `stoppedLine` first. One at a time.
class WaitLimit {
 public:
  WaitLimit(int seconds, std::string_view expiredLine, std::string_view stoppedLine,
            const char* reason, int status);
  ~WaitLimit();
  WaitLimit(const WaitLimit&) = delete;
  WaitLimit& operator=(const WaitLimit&) = delete;
};
#endif

void ResetStopSignalForTest();
void RaiseStopSignalForTest(int signalNumber);

}  // namespace frontend
