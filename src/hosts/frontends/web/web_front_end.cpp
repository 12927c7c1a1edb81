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
  converter_.reset();
  shown_.reset();
  graphicsOpen_ = false;
  screen_ = {};
  kept_ = {};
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
  // A played script ends where zentorix-capture's run of it ends.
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
  if (shown_) kept_ = frontend::CapturePage(*shown_);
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

void WebFrontEnd::Present(const pc::ScreenView& screen) {
  if (!converter_) {
    converter_ = std::make_unique<frontend::PageConverter>(frontend::PaletteInFormat(CanvasPixel));
  }
  const frontend::Size size{screen.width, screen.height};
  const bool layoutChanged = size != placedScreen_ || stage_ != placedStage_;
  if (layoutChanged) Place(size);
  const uint32_t* pixels = converter_->Convert(screen);
  shown_ = screen;
  // A canvas keeps what it shows: it is never exposed.
  const frontend::PresentAction action =
      frontend::PlanPresent(converter_->Changed(), false, layoutChanged);
  if (action == frontend::PresentAction::kNothing) return;
  const frontend::Rect changed =
      action == frontend::PresentAction::kChanges && !converter_->ConvertedWhole()
          ? frontend::ChangedBounds(converter_->ChangedBlocks(), converter_->Width(),
                                    converter_->Height())
          : frontend::Rect{0, 0, converter_->Width(), converter_->Height()};
  if (changed.w <= 0 || changed.h <= 0) return;
  JsPresent(pixels, converter_->Width(), converter_->Height(), changed.x, changed.y, changed.w,
            changed.h);
}

void WebFrontEnd::Place(frontend::Size screen) {
  placedScreen_ = screen;
  placedStage_ = stage_;
  const frontend::Rect picture = frontend::PictureRect(stage_);
  const frontend::Size factor = frontend::PreScale(screen, picture, kMaxPreScaledSide);
  JsPlaceCanvas(screen.w, screen.h, picture.x, picture.y, picture.w, picture.h, factor.w, factor.h);
}

pc::MouseSample WebFrontEnd::SampleMouse() {
  if (playing_) return script_.Next();
  pc::MouseSample sample;
  if (!graphicsOpen_) return sample;
  // Until the pointer first comes over the stage the driver keeps its own.
  if (pointerSeen_) {
    // Device pixels both ways: the page already scaled the pointer by the
    // device pixel ratio.
    if (const auto at = frontend::PointerToDriver(static_cast<int>(std::floor(pointerX_)),
                                                  static_cast<int>(std::floor(pointerY_)), stage_,
                                                  stage_, frontend::PictureRect(stage_), screen_)) {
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
  if (!graphicsOpen_ && !kept_.indices.empty()) Place({kept_.width, kept_.height});
}

void WebFrontEnd::OnKey(std::string_view key) {
  if (!IsModifierKeyName(key)) keyPressed_ = true;
}

}  // namespace web_front
