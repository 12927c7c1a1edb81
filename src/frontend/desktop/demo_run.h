// One run of zentorix-demo with its options, whichever window hosts it: the
// --record and --screenshot files opened before the window, the program run
// in it (through the session recorder when a file is wanted), the files
// written after.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "frontend/desktop/demo_options.h"
#include "pc/frontend.h"

namespace frontend {

// A window front end: the PC's seam, and why its window went away from
// outside (its display ended, the window was destroyed), empty while it is
// there. The program then ends as if the window had been closed.
class WindowFrontEnd : public pc::FrontEnd {
 public:
  virtual const std::string& WindowLost() const = 0;
};

// The program, run on a front end to its exit code: the window front end
// hands it in, as the common library sees only the PC's seam.
using ProgramRun = std::function<int(pc::FrontEnd&)>;

// `makeWindow` makes the window's front end once the files are open; it
// lives until they are written. Returns the process's exit status.
int RunDemoWithOutputs(const DemoOptions& options,
                       const std::function<std::unique_ptr<WindowFrontEnd>()>& makeWindow,
                       const ProgramRun& runProgram);

// zentorix-demo's main, whichever window hosts it: the command line, --help,
// the stop signals, the run with its outputs, and exit status 70 for an
// internal failure. Returns the process's exit status.
int DemoMain(int argc, char* argv[],
             const std::function<std::unique_ptr<WindowFrontEnd>(const DemoOptions&)>& makeWindow,
             const ProgramRun& runProgram);

}  // namespace frontend
