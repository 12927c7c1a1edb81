/*
 * Picks how a new window is shown and words that choice for the statistics. CheckNamedRenderer has
 * to run first: it clears an SDL_RENDER_DRIVER that SDL does not know, which ChoosePresenter would
 * otherwise take for the user's choice. ChoosePresenter then tries the window surface or a
 * renderer, and turns to the other where the first cannot be made.
 */
#include "hosts/frontends/sdl/presenter.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "hosts/frontends/sdl/display_facts.h"
#include "hosts/frontends/sdl/present_way.h"
#include "hosts/frontends/sdl/renderer_presenter.h"
#include "hosts/frontends/sdl/surface_presenter.h"

namespace sdl_front {
namespace {

// SDL_RENDER_DRIVER as the user set it, or empty.
std::string_view NamedRenderer() {
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  return named != nullptr ? named : "";
}

std::vector<std::string_view> KnownRenderDrivers() {
  std::vector<std::string_view> known;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0) known.emplace_back(info.name);
  }
  return known;
}

std::unique_ptr<Presenter> WindowSurface(SDL_Window* window, const std::string& why,
                                         std::string& way) {
  auto surface = SurfacePresenter::Create(window);
  // On failure way keeps its earlier text, which still holds when ChoosePresenter goes back to the
  // renderer.
  if (surface != nullptr) way = "the window surface, " + why;
  return surface;
}

}  // namespace

void CheckNamedRenderer() {
  const std::string_view named = NamedRenderer();
  if (!UnknownRenderDriver(named, KnownRenderDrivers())) return;
  std::fprintf(stderr,
               "zentorix-demo: SDL_RENDER_DRIVER=%.*s is no renderer SDL knows; "
               "taking the default way\n",
               static_cast<int>(named.size()), named.data());
  // The override priority makes the empty hint win over the environment variable, so NamedRenderer
  // returns empty from here on.
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "", SDL_HINT_OVERRIDE);
}

std::unique_ptr<Presenter> ChoosePresenter(SDL_Window* window, std::string& way) {
  const bool named = !NamedRenderer().empty();
  if (!named) {
    if (const auto why = WhyWithoutGl(GatherDisplayFacts())) {
      if (auto surface = WindowSurface(window, std::string(*why), way)) return surface;
    }
  }
  std::unique_ptr<RendererPresenter> renderer = RendererPresenter::Create(window);
  if (renderer == nullptr) return WindowSurface(window, "no renderer", way);
  const std::string name = renderer->Name();
  way = "the renderer " + name;
  if (named || !renderer->DrawsInSoftware()) return renderer;

  // Drawing in software, in this process: its libraries stay loaded here.
  renderer.reset();
  // The renderer had to go first, as SDL does not let a window have a surface and a renderer
  // together; name is a copy and outlives it.
  if (auto surface = WindowSurface(window, "the renderer " + name + " drawing in software", way)) {
    return surface;
  }
  return RendererPresenter::Create(window);
}

}  // namespace sdl_front
