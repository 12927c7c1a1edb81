// The picture straight to an X11 window through shared memory, on SDL's own
// connection to the X server: scaled on the CPU where the page changed into
// a shared image and put from there without waiting for a reply. The X
// server tells when a put is done (its completion event, read with the
// window's other events); the image is written again only once its last put
// is known to be done, else after a round trip, which the frame in between
// makes rare. Any TrueColor or DirectColor visual: four 8-bit channels take
// the scaled picture directly, others (16-bit, 30-bit) through a picture of
// our own and a table a channel. (Two images in turn, filled from a picture
// of our own, cost more in the copy than they saved: docs/performance.md.)
//
// Only where the X11 libraries are built in (ZENTORIX_HAVE_X11); elsewhere
// Create gives nothing and the window surface serves.
#pragma once

#include <memory>

#include "frontend/sdl/presenter.h"

namespace sdl_front {

// Null where the window is not on X11, the X server cannot share memory with
// this process (a remote display) or its visual is not one of the above.
std::unique_ptr<Presenter> CreateX11Presenter(SDL_Window* window);

// The X connection's descriptor for a window on X11, or -1: the retrace
// wait sleeps on it, so that events are read only when there are some.
int X11ConnectionOf(SDL_Window* window);
// Whether the connection has events to read, or read and not yet taken.
bool X11EventsWaiting(SDL_Window* window);

}  // namespace sdl_front
