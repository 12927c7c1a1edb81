/*
 * Decides whether the picture reaches the window through an SDL renderer or by a way that needs no
 * GPU. PlanWay settles what it can without a window, asking the cheapest source first: the render
 * driver hint, the display facts, then a renderer probed apart, which has to happen before SDL's
 * video starts. ChoosePresenter carries the plan out on the real window and turns to the other way
 * when the planned one cannot be made.
 */
#include "frontend/sdl/presenter.h"

#include <SDL.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "frontend/sdl/display_facts.h"
#include "frontend/sdl/present_way.h"
#include "frontend/sdl/renderer_presenter.h"
#include "frontend/sdl/renderer_probe.h"
#include "frontend/sdl/surface_presenter.h"
#include "frontend/sdl/x11_presenter.h"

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
    // The name points to SDL's own string, so the view outlasts info.
    if (SDL_GetRenderDriverInfo(i, &info) == 0) known.emplace_back(info.name);
  }
  return known;
}

// Where no GPU draws: our own X11 presenter, else SDL's window surface.
std::unique_ptr<Presenter> WindowSurface(SDL_Window* window, const std::string& why,
                                         std::string& way) {
  if (auto x11 = CreateX11Presenter(window)) {
    way = "shared images on X11, " + why;
    return x11;
  }
  auto surface = SurfacePresenter::Create(window);
  if (surface != nullptr) way = "the window surface, " + why;
  return surface;
}

}  // namespace

WayPlan PlanWay() {
  const std::string_view named = NamedRenderer();
  if (UnknownRenderDriver(named, KnownRenderDrivers())) {
    std::fprintf(stderr,
                 "zentorix-demo: SDL_RENDER_DRIVER=%.*s is no renderer SDL knows; "
                 "taking the default way\n",
                 static_cast<int>(named.size()), named.data());
    // A value from the environment yields only to override priority. The view in named may dangle
    // from here on, so the message is printed first.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "", SDL_HINT_OVERRIDE);
  } else if (!named.empty()) {
    return {WayPlan::kRenderer, "named in SDL_RENDER_DRIVER"};  // kept whatever it is
  }
  const DisplayFacts facts = GatherDisplayFacts();
  if (const auto why = WhyWithoutGl(facts)) return {WayPlan::kWindowSurface, std::string(*why)};
  const std::optional<RendererLook> look = ProbeRendererApart();
  if (!look) return {};
  if (!look->made) return {WayPlan::kWindowSurface, "no renderer could be made"};
  if (look->software) {
    return {WayPlan::kWindowSurface, "the renderer " + look->name + " drawing in software"};
  }
  return {WayPlan::kRenderer, ""};
}

std::unique_ptr<Presenter> ChoosePresenter(SDL_Window* window, const WayPlan& plan,
                                           std::string& way) {
  if (plan.way == WayPlan::kWindowSurface) {
    if (auto surface = WindowSurface(window, plan.why, way)) return surface;
  }
  std::unique_ptr<RendererPresenter> renderer = RendererPresenter::Create(window);
  if (renderer == nullptr) {
    // A planned window surface has already failed above, so it is not tried twice; null means
    // neither way worked.
    return plan.way == WayPlan::kWindowSurface ? nullptr
                                               : WindowSurface(window, "no renderer", way);
  }
  // Copied, because the text is needed after the renderer is gone.
  const std::string name = renderer->Name();
  way = "the renderer " + name;
  // Under kRenderer even a software renderer stays: the user named it or the probe has already
  // looked.
  if (plan.way != WayPlan::kLookAtRenderer || !renderer->DrawsInSoftware()) return renderer;

  // Drawing in software, in this process: its libraries stay loaded here.
  renderer.reset();
  if (auto surface = WindowSurface(window, "the renderer " + name + " drawing in software", way)) {
    return surface;
  }
  // The software renderer is the last resort. WindowSurface sets way only on success, so it still
  // names this renderer.
  return RendererPresenter::Create(window);
}

}  // namespace sdl_front
