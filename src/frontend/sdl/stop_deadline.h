// SIGINT and SIGTERM end the run after the frame it is in (see
// frontend/common/stop_signal.h). A frame that cannot end, because the X
// server is frozen and the program waits on it, must not keep the process:
// a moment after the signal it ends by itself, with the same 128 + signal.
#pragma once

namespace sdl_front {

// How long the program has to end on its own after a stop signal.
constexpr int kStopGraceMs = 700;

// Adds the deadline to the stop signals' handlers, keeping theirs (call
// after frontend::InstallStopSignals). POSIX only; elsewhere it does nothing.
void ArmStopDeadline();

}  // namespace sdl_front
