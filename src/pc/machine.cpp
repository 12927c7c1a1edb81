/*
 * Plugs in a front end, then resets the PC's state module by module.
 */
#include "pc/machine.h"

#include "pc/console.h"
#include "pc/graph.h"
#include "pc/interrupts.h"
#include "pc/memory.h"
#include "pc/mouse_driver.h"
#include "pc/ports.h"
#include "pc/tracing.h"

namespace pc {

void ResetMachine(FrontEnd* frontEnd) {
  // Null is stored as is; CurrentFrontEnd asserts on it later.
  SetFrontEnd(frontEnd);
  SetTraceSink(nullptr);
  ResetConsole();
  ResetMemory();
  ResetInterrupts();
  ResetPorts();
  ResetGraph();
  ResetMouseDriver();
}

}  // namespace pc
