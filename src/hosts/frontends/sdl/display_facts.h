// What the machine and the display say about GPU rendering, found without a
// GL context (see DisplayFacts).
#pragma once

#include <optional>
#include <string>

#include "hosts/frontends/sdl/present_way.h"

namespace sdl_front {

// Before SDL's video starts: the GPU device nodes, the X11 DISPLAY and, where
// the X11 library is built in and the rest does not already decide, the X
// server's direct-rendering extensions.
DisplayFacts GatherDisplayFacts();

// For a screen whose default visual SDL's window surface cannot take (30-bit
// channels): a TrueColor visual of the same screen whose channels are bytes,
// as an SDL_HINT_VIDEO_X11_WINDOW_VISUALID value. Nothing where there is none,
// or no X11 library is built in.
std::optional<std::string> ByteChannelVisual();

}  // namespace sdl_front
