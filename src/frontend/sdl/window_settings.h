// How the window front end sets up the host: the defaults are the program as
// it is with no options. Settings change only the host (the window, how the
// picture is shown), never what the program does.
#pragma once

namespace sdl_front {

struct WindowSettings {};

}  // namespace sdl_front
