// Which way the window shows the picture, and whether there is a window
// system at all: decisions from names SDL reports. No SDL in here.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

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

// What can be known of the display without making a GL context. Each
// fact is nothing where it cannot be told.
struct DisplayFacts {
  std::optional<bool> gpuDevice;        // the machine has a GPU device node
  std::optional<bool> remote;           // the display is reached over the network
  std::optional<bool> directRendering;  // the X server lets clients render on the GPU
};

// The window's way, as far as it can be known without GL: the window
// surface where no GPU can draw for this display (no GPU device, a remote
// display, an X server without direct rendering such as Xvfb or Xvnc), with
// that reason for the statistics; nothing where only a renderer's own look
// can tell.
std::optional<std::string_view> WhyWithoutGl(const DisplayFacts& facts);

// Whether an X11 DISPLAY value ("[host]:display[.screen]") names another
// host: any host part but "unix" (and a local socket path) goes through the
// network, an SSH-forwarded "localhost:10" included.
bool RemoteX11Display(std::string_view display);

// A renderer named in SDL_RENDER_DRIVER that is none of SDL's: the user's
// slip, told once, after which the default way is chosen.
bool UnknownRenderDriver(std::string_view named, const std::vector<std::string_view>& known);

}  // namespace sdl_front
