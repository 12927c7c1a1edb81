// The X server going away under the window: its connection lost (the server
// ended, or the client was killed with xkill) or a request refused (the window
// destroyed from outside). Xlib's own handlers end the process at once, with
// exit 1 and the outputs unwritten; ours note what happened and return, so
// that the session ends as if its window had been closed.
//
// Only where the X11 libraries are built in (ZENTORIX_HAVE_X11); elsewhere
// nothing is watched and nothing is ever lost.
#pragma once

#include <string>

struct SDL_Window;

namespace sdl_front {

// Takes over Xlib's handlers, for every connection of the process; call once
// SDL's video has started.
void WatchX11Errors();
// And for the connection of this window, the end of a lost connection:
// returning instead of exiting.
void WatchX11Connection(SDL_Window* window);

// Why the window can no longer be used, or empty while it can. After a lost
// connection nothing may be asked of the X server again.
std::string X11Lost();

}  // namespace sdl_front
