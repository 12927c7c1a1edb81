// SIGINT, SIGTERM and SIGHUP as a request to stop: the front ends report a
// pending key once one has arrived, so the program ends after the frame it is
// in, and the process then exits with the shell's 128 + signal number. Waits
// of the front ends' own (the console, the mouse script) end at once; where a
// wait is not ours (a display server that stopped answering, a pipe nobody
// opens), the process exits with that status after a short grace time.
#pragma once

namespace frontend {

void InstallStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();
// The process's exit status: the program's own, or 128 + the stop signal.
int ExitStatus(int programExitCode);
// Readable from the moment a stop signal arrives, for a wait that must end
// then; -1 where there is no such descriptor.
int StopSignalFd();

void ResetStopSignalForTest();
void RaiseStopSignalForTest(int signalNumber);

}  // namespace frontend
