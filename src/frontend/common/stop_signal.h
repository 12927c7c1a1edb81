// SIGINT and SIGTERM as a request to stop: the front ends report a pending key
// once one has arrived, so the program ends after the frame it is in, and the
// process then exits with the shell's 128 + signal number.
#pragma once

namespace frontend {

void InstallStopSignals();
// The signal that asked to stop, or 0.
int StopSignal();
// The process's exit status: the program's own, or 128 + the stop signal.
int ExitStatus(int programExitCode);

void ResetStopSignalForTest();
void RaiseStopSignalForTest(int signalNumber);

}  // namespace frontend
