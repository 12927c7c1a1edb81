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

// Takes over Xlib's handlers, for every connection of the process; call
// before SDL's video starts. Until WatchX11Connection has taken a
// connection's end over, a connection lost cannot be lived through (Xlib
// ends the process once its handler returns): the process ends at once,
// with a line saying so and one for each output not written, and exit
// status 1 while the window system starts or the window opens (as no window
// system, or a window that cannot open), 4 or 3 later (as a window gone).
void WatchX11Errors();
// And for the connection of this window, the end of a lost connection:
// returning instead of exiting.
void WatchX11Connection(SDL_Window* window);

// Where the window's start is, for the words of a connection lost.
enum class X11Stage { kStarting, kOpeningWindow, kOpen };
void SetX11Stage(X11Stage stage);

// Why the window can no longer be used, or empty while it can. After a lost
// connection nothing may be asked of the X server again.
std::string X11Lost();

}  // namespace sdl_front
