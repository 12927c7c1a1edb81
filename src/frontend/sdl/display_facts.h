// What the machine and the display say about GPU rendering, found without a
// GL context (see DisplayFacts).
#pragma once

#include "frontend/sdl/present_way.h"

namespace sdl_front {

// Before SDL's video starts: the GPU device nodes, the X11 DISPLAY and, where
// the X11 library is built in and the rest does not already decide, the X
// server's direct-rendering extensions.
DisplayFacts GatherDisplayFacts();

}  // namespace sdl_front
