#include "hosts/frontends/web/web_front_end.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>

#include "hosts/shared/picture/layout.h"
#include "hosts/shared/picture/page_bounds.h"
#include "hosts/shared/picture/palette.h"
#include "hosts/shared/picture/present_plan.h"

// The page's side of the seam: zentorixShell, in page.js.
// clang-format off
EM_JS(void, JsConsoleWrite, (const char* text, int length), {
  zentorixShell.consoleWrite(UTF8ToString(text, length));
});
EM_JS(void, JsPlaceCanvas, (int screenW, int screenH, int x, int y, int w, int h, int fx, int fy), {
  zentorixShell.placeCanvas(screenW, screenH, x, y, w, h, fx, fy);
});
EM_JS(void, JsPresent, (const uint32_t* pixels, int width, int height, int x, int y, int w, int h), {
  zentorixShell.present(HEAPU8.subarray(pixels, pixels + width * height * 4), width, height,
                        x, y, w, h);
});
// When the animation frame's callback that resumed the program ran.
EM_JS(double, JsCallbackMs, (), {
  return Module.zentorixCallbackMs;
});
// clang-format on

namespace web_front {
namespace {

// The largest pre-scaled canvas: browsers keep canvases to 16384 pixels a
// side or less, and one this size already holds 40 MB.
constexpr int kMaxPreScaledSide = 4096;

// Canvas pixels are bytes red, green, blue, alpha in memory order.
uint32_t CanvasPixel(frontend::Rgb c) {
  return 0xFF000000u | uint32_t{c.b} << 16 | uint32_t{c.g} << 8 | c.r;
}

}  // namespace

WebFrontEnd::WebFrontEnd(FrameSource& frames) : clock_(frames) {
  Restart();
}
WebFrontEnd::~WebFrontEnd() = default;

void WebFrontEnd::Restart(std::optional<Playback> playback) {
  playing_ = playback.has_value();
  script_ =
      playing_ ? frontend::ScriptedMouse(std::move(playback->reader)) : frontend::ScriptedMouse();
  scriptEnd_ = playing_ ? playback->end : std::nullopt;
  scriptSignal_ = 0;
  pacer_.emplace(clock_);
  work_ = frontend::DurationHistogram();
  frameStartMs_ = -1;
  firstFrameMs_ = -1;
  keyTests_ = 0;
  retraces_ = 0;
  keyPressed_ = false;
  for (auto& converter : converters_) converter.reset();
  shown_.reset();
  graphicsOpen_ = false;
  screen_ = {};
  kept_ = {};
  lastScreen_.reset();
  placedScreen_ = {};
}

void WebFrontEnd::ConsoleWrite(std::string_view text) {
  JsConsoleWrite(text.data(), static_cast<int>(text.size()));
}

// A page has no console input: the end of input, at once.
bool WebFrontEnd::ConsoleReadLine(std::string& line) {
  line.clear();
  return false;
}

bool WebFrontEnd::KeyPending() {
  ++keyTests_;
  if (keyPressed_ || !playing_) return keyPressed_;
  // A played script ends where zentorix-capture's run of it ends; one
  // without an end line once its last event has been answered.
  if (!scriptEnd_) return script_.Reads() > 0 && script_.PlayedThrough();
  return frontend::ScriptEndsAt(scriptEnd_, keyTests_, scriptSignal_);
}

// A page always has its pointer.
pc::MouseDriverChoice WebFrontEnd::StartGraphicsSystem() {
  return {};
}

void WebFrontEnd::OnGraphicsOpen(int width, int height) {
  graphicsOpen_ = true;
  screen_ = {width, height};
  kept_ = {};
}

// The canvas keeps the last picture; a copy of its indices stays for tests.
void WebFrontEnd::OnGraphicsClose(const pc::ScreenView&) {
  KeepShownPage();
  graphicsOpen_ = false;
}

void WebFrontEnd::KeepShownPage() {
  if (shown_) kept_ = frontend::PanesPicture(*shown_);
}

void WebFrontEnd::SetView(frontend::StereoView view) {
  if (view == view_.View()) return;
  view_.SetView(view);
  viewChanged_ = true;
  // After the run (the pages still hold its last screen) the last page
  // shows in the new view at once.
  if (!graphicsOpen_ && lastScreen_) {
    Present(*lastScreen_);
    KeepShownPage();
  }
}

const uint8_t* WebFrontEnd::ShownIndices(int& width, int& height) {
  if (graphicsOpen_) KeepShownPage();
  if (kept_.indices.empty()) return nullptr;
  width = kept_.width;
  height = kept_.height;
  return kept_.indices.data();
}

// The browser shows what the page drew once the script hands control back:
// the frame's work ends here and the next begins with the animation frame
// that carries the next retrace.
void WebFrontEnd::OnVerticalRetrace(const pc::ScreenView& screen) {
  if (frameStartMs_ >= 0) work_.Add(std::llround((emscripten_get_now() - frameStartMs_) * 1e6));
  clock_.NextFrame();
  pacer_->AwaitRetrace();
  frameStartMs_ = JsCallbackMs();  // the stack's rewinding is the page's work too
  ++retraces_;
  Present(screen);
  if (firstFrameMs_ < 0) firstFrameMs_ = emscripten_get_now();
}

// Each pane converted where its screen changed; two panes joined side by
// side on one canvas (each whole: the canvas's place squeezes them where the
// view does), the rows that changed in either sent.
void WebFrontEnd::Present(const pc::ScreenView& screen) {
  lastScreen_ = screen;
  const frontend::PaneScreens panes = view_.Screens(screen, retraces_ > 0 ? retraces_ - 1 : 0);
  const frontend::Size pane{screen.width, screen.height};
  const frontend::Size canvas{panes.count * pane.w, pane.h};
  const bool layoutChanged =
      canvas != placedScreen_ || stage_ != placedStage_ ||
      panes.Place(frontend::PictureFit::kFourToThree, stage_) != placedPicture_ || viewChanged_;
  viewChanged_ = false;
  if (layoutChanged) Place(canvas, panes);
  const size_t joinedSize = static_cast<size_t>(canvas.w) * static_cast<size_t>(canvas.h);
  const bool joinAll = panes.count == 2 && (layoutChanged || joined_.size() != joinedSize);
  if (panes.count == 2) joined_.resize(joinedSize);
  bool changed = false;
  bool whole = layoutChanged;
  frontend::Rect rows{0, pane.h, canvas.w, 0};  // the rows that changed, as top and bottom
  const uint32_t* pixels = nullptr;
  for (int i = 0; i < panes.count; ++i) {
    auto& converter = converters_[static_cast<size_t>(i)];
    if (!converter) {
      converter = std::make_unique<frontend::PageConverter>(frontend::PaletteInFormat(CanvasPixel));
    }
    pixels = converter->Convert(*panes.screens[static_cast<size_t>(i)]);
    shownScreens_[static_cast<size_t>(i)] = *panes.screens[static_cast<size_t>(i)];
    if (!converter->Changed() && !joinAll) continue;
    changed = changed || converter->Changed();
    whole = whole || converter->ConvertedWhole();
    const frontend::Rect bounds =
        joinAll ? frontend::Rect{0, 0, pane.w, pane.h}
                : frontend::ChangedBounds(converter->ChangedBlocks(), converter->Width(),
                                          converter->Height());
    rows.y = std::min(rows.y, bounds.y);
    rows.h = std::max(rows.h, bounds.y + bounds.h);
    if (panes.count == 2) {
      for (int y = bounds.y; y < bounds.y + bounds.h; ++y) {
        std::copy_n(pixels + static_cast<ptrdiff_t>(y) * pane.w, pane.w,
                    joined_.begin() + static_cast<ptrdiff_t>(y) * canvas.w + i * pane.w);
      }
    }
  }
  shown_ = panes;
  for (int i = 0; i < panes.count; ++i) {
    shown_->screens[static_cast<size_t>(i)] = &shownScreens_[static_cast<size_t>(i)];
  }
  if (panes.count == 2) pixels = joined_.data();
  // A canvas keeps what it shows: it is never exposed.
  const frontend::PresentAction action = frontend::PlanPresent(changed, false, layoutChanged);
  if (action == frontend::PresentAction::kNothing || pixels == nullptr) return;
  const frontend::Rect sent = action == frontend::PresentAction::kChanges && !whole
                                  ? frontend::Rect{0, rows.y, canvas.w, rows.h - rows.y}
                                  : frontend::Rect{0, 0, canvas.w, canvas.h};
  if (sent.w <= 0 || sent.h <= 0) return;
  JsPresent(pixels, canvas.w, canvas.h, sent.x, sent.y, sent.w, sent.h);
}

void WebFrontEnd::Place(frontend::Size canvas, const frontend::PaneScreens& panes) {
  placedScreen_ = canvas;
  placedStage_ = stage_;
  const frontend::Rect picture = panes.Place(frontend::PictureFit::kFourToThree, stage_);
  placedPicture_ = picture;
  const frontend::Size factor = frontend::PreScale(canvas, picture, kMaxPreScaledSide);
  JsPlaceCanvas(canvas.w, canvas.h, picture.x, picture.y, picture.w, picture.h, factor.w, factor.h);
}

pc::MouseSample WebFrontEnd::SampleMouse() {
  if (playing_) return script_.Next();
  pc::MouseSample sample;
  if (!graphicsOpen_) return sample;
  // Until the pointer first comes over the stage the driver keeps its own.
  if (pointerSeen_) {
    // Device pixels both ways: the page already scaled the pointer by the
    // device pixel ratio.
    const frontend::Rect picture = shown_
                                       ? shown_->Place(frontend::PictureFit::kFourToThree, stage_)
                                       : frontend::PictureRect(stage_);
    const frontend::PaneScreens one;
    if (const auto at = frontend::PointerToPanes(
            static_cast<int>(std::floor(pointerX_)), static_cast<int>(std::floor(pointerY_)),
            stage_, stage_, picture, shown_ ? *shown_ : one, screen_)) {
      sample.hasPosition = true;
      sample.x = at->x;
      sample.y = at->y;
    }
    sample.buttons = buttons_;
  }
  sample.buttons |= controls_;
  return sample;
}

void WebFrontEnd::OnPointer(double x, double y, uint16_t buttons) {
  pointerSeen_ = true;
  // Far outside, a captured drag still counts as at the nearest edge.
  pointerX_ = std::clamp(x, -1e6, 1e6);
  pointerY_ = std::clamp(y, -1e6, 1e6);
  buttons_ = buttons;
}

void WebFrontEnd::OnStageSize(int width, int height) {
  stage_ = {std::max(0, width), std::max(0, height)};
  // While the program runs the next retrace places the canvas anew; after it
  // has ended the last picture follows the stage at once.
  if (!graphicsOpen_ && shown_ && !kept_.indices.empty()) {
    Place({shown_->count * shownScreens_[0].width, shownScreens_[0].height}, *shown_);
  }
}

void WebFrontEnd::OnKey(std::string_view key) {
  if (!IsModifierKeyName(key)) keyPressed_ = true;
}

}  // namespace web_front
