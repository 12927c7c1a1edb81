// The window's own icon: the demo's desktop icon, its pixels built into the
// program (embed_icon.cpp makes their source from packaging/icons/), so that
// a window manager shows it without the desktop entry.
#pragma once

namespace sdl_front {

extern const int kWindowIconSide;
// kWindowIconSide rows of kWindowIconSide pixels, each R, G, B, A.
extern const unsigned char kWindowIconRgba[];

}  // namespace sdl_front
