// One run of zentorix-demo with its options: the output files around the
// program in its window.
#pragma once

#include "frontend/common/demo_options.h"

namespace sdl_front {

// Returns the process's exit status.
int RunDemo(const frontend::DemoOptions& options);

}  // namespace sdl_front
