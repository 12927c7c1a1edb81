// One run of the program on the emulated PC, from power-on to exit.
#pragma once

#include "pc/frontend.h"

// Resets the machine and every module, starts the modules in their order
// (console, graphics library, mouse), runs the main procedure and returns the
// exit code it ends with. The call trace, where the front end gives a sink,
// ends with the run.
int RunProgram(pc::FrontEnd& frontEnd);

// Puts every module's global state back to its load-time value.
void ResetProgramState();
