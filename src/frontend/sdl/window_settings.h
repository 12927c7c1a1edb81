// How the window front end sets up the host: the defaults are the program as
// it is with no options. Settings change only the host (the window, how the
// picture is shown), never what the program does.
#pragma once

#include <optional>

#include "frontend/common/layout.h"

namespace sdl_front {

using frontend::PictureFit;
using frontend::Rect;
using frontend::Size;

struct WindowSettings {
  bool fullscreen = false;         // desktop fullscreen, the picture letterboxed
  std::optional<Size> windowSize;  // the first size; nothing: fitted to the desktop
  PictureFit fit = PictureFit::kFourToThree;
};

}  // namespace sdl_front
