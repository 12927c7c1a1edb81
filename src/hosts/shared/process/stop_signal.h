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
#pragma once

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

// What a stop that ends the process at once says first: `teller` writes a
// line for each output not in place yet and tells whether there was one;
// the process then exits with 3, as a lost output makes it. Called from a
// signal handler (or the console's handler thread), so it must be safe there.
using LostOutputsTeller = bool (*)();
void TellLostOutputsWith(LostOutputsTeller teller);

void ResetStopSignalForTest();
void RaiseStopSignalForTest(int signalNumber);

}  // namespace frontend
