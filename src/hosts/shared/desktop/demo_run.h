// One run of zentorix-demo with its options, whichever window hosts it: the
// --record and --screenshot files opened before the window, the program run
// in it (through the session recorder when a file is wanted), the files
// written after.
#pragma once

#include <functional>
#include <memory>

#include "hosts/shared/desktop/demo_options.h"
#include "hosts/shared/desktop/desktop_front_end.h"
#include "pc/frontend.h"

namespace frontend {

// The program, run on a front end to its exit code: the window's main hands
// it in, as this room sees only the PC's seam.
using ProgramRun = std::function<int(pc::FrontEnd&)>;

// `makeWindow` makes the window's front end once the files are open; it
// lives until they are written. Returns the process's exit status.
int RunDemoWithOutputs(const DemoOptions& options,
                       const std::function<std::unique_ptr<DesktopFrontEnd>()>& makeWindow,
                       const ProgramRun& runProgram);

// zentorix-demo's main, whichever window hosts it: the command line, --help,
// the stop signals, the run with its outputs, and exit status 70 for an
// internal failure. Returns the process's exit status.
int DemoMain(int argc, char* argv[],
             const std::function<std::unique_ptr<DesktopFrontEnd>(const DemoOptions&)>& makeWindow,
             const ProgramRun& runProgram);

}  // namespace frontend
