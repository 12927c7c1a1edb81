// The picture through an SDL renderer: the page as a streaming texture,
// pre-scaled by whole factors into a target texture, then smoothly to the
// window.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "hosts/frontends/sdl/presenter.h"
#include "hosts/shared/picture/page_converter.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace sdl_front {

class RendererPresenter final : public Presenter {
 public:
  // The window's renderer, accelerated if there is one; null if none works.
  static std::unique_ptr<RendererPresenter> Create(SDL_Window* window);
  ~RendererPresenter() override;
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  Size OutputSize() const override;
  bool Present(const PaneScreens& panes, const WindowChanges& changes) override;
  void OnDeviceReset() override;

  // SDL's name for the renderer, with the OpenGL implementation behind it
  // where there is one.
  const std::string& Name() const { return name_; }
  // It draws on the CPU (see IsSoftwareRenderer).
  bool DrawsInSoftware() const { return software_; }

 private:
  explicit RendererPresenter(SDL_Renderer* renderer);
  // One pane's screen: its textures and its conversion.
  struct Pane {
    SDL_Texture* pageTexture = nullptr;  // the screen as it is, one texel a pixel
    Size pageTextureSize;
    SDL_Texture* scaledTexture = nullptr;  // pre-scaled by whole factors
    Size scaledTextureSize;
    frontend::PageConverter converter;
  };
  bool UploadPage(Pane& pane, const pc::ScreenView& screen, bool& changed);
  bool EnsureScaledTexture(Pane& pane, Size size);
  // The pane's texture to draw into `to`, pre-scaled where that helps.
  SDL_Texture* Scaled(Pane& pane, Rect to);
  void DestroyTextures();

  SDL_Renderer* renderer_ = nullptr;
  std::array<Pane, 2> panes_;
  bool targetsWork_ = false;
  int maxTextureSize_ = 0;
  Size lastOutput_;   // the output size at the last present
  Rect lastPicture_;  // and the picture's place
  std::string name_;
  bool software_ = false;
};

}  // namespace sdl_front
