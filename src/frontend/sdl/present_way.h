// Which way the window shows the picture, and whether there is a window
// system at all: decisions from names SDL reports. No SDL in here.
#pragma once

#include <string_view>

namespace sdl_front {

// Renderers that draw on the CPU, where a present costs a whole window's
// worth of pixel work: SDL's own software renderer, one SDL does not call
// accelerated, or an OpenGL one whose GL_RENDERER names a software
// rasteriser (Mesa's llvmpipe, softpipe and swrast, Windows' GDI Generic,
// Apple's software renderer).
bool IsSoftwareRenderer(std::string_view name, bool accelerated, std::string_view glRenderer);

// SDL picked, on its own, a video driver that shows nothing. Asked for by
// name (requested: the SDL_VIDEODRIVER value, possibly a comma list), the same
// driver is the user's choice and counts as a window system.
bool IsInvisibleFallback(std::string_view driver, std::string_view requested);

}  // namespace sdl_front
