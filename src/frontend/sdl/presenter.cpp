#include "frontend/sdl/presenter.h"

#include <SDL.h>

#include "frontend/sdl/renderer_presenter.h"
#include "frontend/sdl/surface_presenter.h"

namespace sdl_front {

std::unique_ptr<Presenter> ChoosePresenter(SDL_Window* window, std::string& way) {
  std::unique_ptr<RendererPresenter> renderer = RendererPresenter::Create(window);
  if (renderer == nullptr) return nullptr;
  const std::string name = renderer->Name();
  way = "the renderer " + name;
  // A renderer the user named (SDL_RENDER_DRIVER) is kept whatever it is.
  const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if ((named != nullptr && *named != '\0') || !renderer->DrawsInSoftware()) return renderer;

  renderer.reset();
  if (auto surface = SurfacePresenter::Create(window)) {
    way = "the window surface, the renderer " + name + " drawing in software";
    return surface;
  }
  return RendererPresenter::Create(window);
}

}  // namespace sdl_front
