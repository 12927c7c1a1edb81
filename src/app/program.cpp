/*
 * Plays one whole run and reports its exit code. The machine and the modules' globals are reset
 * before any module starts, so a run does not inherit them from the last.
 */
#include "app/program.h"

#include "app/main_procedure.h"
#include "display/display.h"
#include "math3d/camera.h"
#include "math3d/matrix.h"
#include "model/model.h"
#include "mouse/mouse.h"
#include "pc/console.h"
#include "pc/graph.h"
#include "pc/machine.h"

void ResetProgramState() {
  ResetMainState();
  ResetDisplayState();
  ResetMouseState();
  ResetMath3dState();
  ResetModelState();
}

int RunProgram(pc::FrontEnd& frontEnd) {
  pc::ResetMachine(&frontEnd);
  ResetProgramState();
  try {
    pc::GraphModuleInit();  // the console needs no start-up of its own
    MouseModuleInit();
    MainProcedure();
  } catch (const pc::Halt& halt) {
    // A halt during start-up or the loop arrives here as an exception.
    return halt.code;
  }
  return 0;
}
