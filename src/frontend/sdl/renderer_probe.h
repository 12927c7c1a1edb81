// A look at the renderer SDL would give a window, where only that can tell
// whether it draws on a GPU.
#pragma once

#include <optional>
#include <string>

namespace sdl_front {

struct RendererLook {
  bool made = false;      // a renderer could be made at all
  std::string name;       // as RendererPresenter::Name gives it
  bool software = false;  // it draws on the CPU
};

// Makes the renderer in a hidden window of a child process and lets both go,
// so that none of the GL libraries it loads (and their threads) stay in this
// one. Call before SDL's video starts here. Nothing where the platform cannot
// do it apart (then look in this process, at the window itself).
std::optional<RendererLook> ProbeRendererApart();

}  // namespace sdl_front
