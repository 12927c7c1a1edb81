#include "program/app/program.h"

#include "pc/console.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/tracing.h"
#include "program/app/main_procedure.h"
#include "program/display/display.h"
#include "program/math3d/camera.h"
#include "program/math3d/matrix.h"
#include "program/model/model.h"
#include "program/mouse/mouse.h"

void ResetProgramState() {
  ResetMainState();
  ResetDisplayState();
  ResetMouseState();
  ResetMath3dState();
  ResetModelState();
}

int RunProgram(pc::FrontEnd& frontEnd) {
  // The front end's trace sink is not used past the run, however it ends.
  struct TraceEnds {
    TraceEnds() = default;
    TraceEnds(const TraceEnds&) = delete;
    TraceEnds& operator=(const TraceEnds&) = delete;
    ~TraceEnds() { pc::SetTraceSink(nullptr); }
  } traceEnds;
  pc::ResetMachine(&frontEnd);
  ResetProgramState();
  try {
    pc::GraphModuleInit();  // the console needs no start-up of its own
    MouseModuleInit();
    MainProcedure();
  } catch (const pc::Halt& halt) {
    return halt.code;
  }
  return 0;
}
