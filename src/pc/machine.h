// The whole emulated PC, put back to its power-on state.
#pragma once

#include "pc/frontend.h"

namespace pc {

// Resets memory, interrupts, ports, graphics, the mouse driver and the trace
// sink, and plugs in the front end.
void ResetMachine(FrontEnd* frontEnd);

// The front end plugged in, which the PC's devices call.
void SetFrontEnd(FrontEnd* frontEnd);
FrontEnd& CurrentFrontEnd();

}  // namespace pc
