// One run of zentorix-demo with its options, whichever window hosts it: the
// --record and --screenshot files opened before the window, the program run
// in it (through the session recorder when a file is wanted), the files
// written after.
#pragma once

#include <functional>
#include <memory>

#include "frontend/common/demo_options.h"
#include "pc/frontend.h"

namespace frontend {

// The program, run on a front end to its exit code: the window front end
// hands it in, as the common library sees only the PC's seam.
using ProgramRun = std::function<int(pc::FrontEnd&)>;

// `makeWindow` makes the window's front end once the files are open; it
// lives until they are written. Returns the process's exit status.
int RunDemoWithOutputs(const DemoOptions& options,
                       const std::function<std::unique_ptr<pc::FrontEnd>()>& makeWindow,
                       const ProgramRun& runProgram);

}  // namespace frontend
