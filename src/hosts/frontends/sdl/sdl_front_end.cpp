#include "hosts/frontends/sdl/sdl_front_end.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "hosts/frontends/sdl/display_facts.h"
#include "hosts/frontends/sdl/icon/window_icon.h"
#include "hosts/frontends/sdl/present_way.h"
#include "hosts/frontends/sdl/window_system.h"
#include "hosts/frontends/sdl/x11_watch.h"
#include "hosts/shared/picture/layout.h"
#include "hosts/shared/process/stop_signal.h"
#include "hosts/shared/session/input.h"

namespace sdl_front {

namespace hid_key = frontend::hid_key;

static_assert(hid_key::kCapsLock == SDL_SCANCODE_CAPSLOCK);
static_assert(hid_key::kScrollLock == SDL_SCANCODE_SCROLLLOCK);
static_assert(hid_key::kNumLock == SDL_SCANCODE_NUMLOCKCLEAR);
static_assert(hid_key::kLeftCtrl == SDL_SCANCODE_LCTRL);
static_assert(hid_key::kLeftShift == SDL_SCANCODE_LSHIFT);
static_assert(hid_key::kLeftAlt == SDL_SCANCODE_LALT);
static_assert(hid_key::kLeftGui == SDL_SCANCODE_LGUI);
static_assert(hid_key::kRightCtrl == SDL_SCANCODE_RCTRL);
static_assert(hid_key::kRightShift == SDL_SCANCODE_RSHIFT);
static_assert(hid_key::kRightAlt == SDL_SCANCODE_RALT);
static_assert(hid_key::kRightGui == SDL_SCANCODE_RGUI);
static_assert(hid_key::kModeSwitch == SDL_SCANCODE_MODE);

namespace {

// The demo's icon on its window (_NET_WM_ICON on X11); without it the window
// goes on with whatever the window manager shows.
void SetIcon(SDL_Window* window) {
  // SDL only reads the pixels, for the call's length.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned char*>(kWindowIconRgba), kWindowIconSide, kWindowIconSide, 32,
      kWindowIconSide * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

// A display library may end the process itself while the window system
// starts, the window opens or while it is open (Xlib, on a connection lost,
// where no handler of ours is built in): the exit then says so, and names
// each output not written.
constexpr char kStartFailedReason[] = "the window system did not start";
std::atomic<const char*> endingLine{nullptr};
std::atomic<const char*> endingReason{nullptr};

void SayEndingByLibrary() {
  if (const char* line = endingLine.load()) frontend::TellEndingNow(line, endingReason.load());
}

// From now on an exit from inside a library says `line`; nullptr: nothing.
void SayOnLibraryExit(const char* line, const char* reason) {
  static const bool registered = std::atexit(SayEndingByLibrary) == 0;
  static_cast<void>(registered);
  endingReason = reason;
  endingLine = line;
}

class SaysLibraryExit {
 public:
  SaysLibraryExit(const char* line, const char* reason) { SayOnLibraryExit(line, reason); }
  ~SaysLibraryExit() { SayOnLibraryExit(nullptr, nullptr); }
  SaysLibraryExit(const SaysLibraryExit&) = delete;
  SaysLibraryExit& operator=(const SaysLibraryExit&) = delete;
};

}  // namespace

SdlFrontEnd::SdlFrontEnd(const frontend::DemoOptions& options)
    : DesktopFrontEnd(options), view_(options.view) {
  const char* stats = std::getenv("ZENTORIX_STATS");
  statsWanted_ = stats != nullptr && std::string_view(stats) == "1";
}

SdlFrontEnd::~SdlFrontEnd() {
  CloseWindow();
  if (lost_.empty()) {
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
  }
  ReportStats();
}

void SdlFrontEnd::ReportStats() {
  if (!statsWanted_) return;
  if (!windowOpened_) {
    std::fprintf(stderr, "zentorix-demo: no window opened, no frames presented\n");
    return;
  }
  std::fprintf(stderr,
               "zentorix-demo: %llu frames presented, %llu retraces in %.2f s, through %s\n",
               static_cast<unsigned long long>(presentStats_.presented),
               static_cast<unsigned long long>(retraces_), openSeconds_, presentWay_.c_str());
  std::fprintf(stderr,
               "zentorix-demo: wake to sent %.2f ms median, %.2f ms p99, %.2f ms most "
               "(lead %.2f ms), %llu retraces late\n",
               frameTimes_.QuantileMs(0.5), frameTimes_.QuantileMs(0.99), frameTimes_.MostMs(),
               static_cast<double>(kPresentLeadNs) / 1e6,
               static_cast<unsigned long long>(pacer_.LateRetraces()));
  const PresentStats& s = presentStats_;
  if (s.sentRects > 0 && s.presented > 0) {
    std::fprintf(stderr, "zentorix-demo: %.1f rectangles and %.0f pixels sent a frame\n",
                 static_cast<double>(s.sentRects) / static_cast<double>(s.presented),
                 static_cast<double>(s.sentPixels) / static_cast<double>(s.presented));
  }
}

bool SdlFrontEnd::StartWindowSystem() {
  // A drag that leaves the window keeps reporting, to the window.
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
  // The click that focuses the window is a button press like any other.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // A desktop window, not a full-screen game: the compositor may keep it.
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // SIGINT and SIGTERM are ours: they end the run after the frame, with 128 + signal.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

  CheckNamedRenderer();
  bool windowSystem = false;
  // A connection lost while SDL starts ends the process with a line, not in
  // silence; a display that never answers is given a time limit.
  WatchX11Errors();
  SetX11Stage(X11Stage::kStarting);
  const WindowSystemNames names = WindowSystemNamesFromEnvironment();
  int started = -1;
  {
    const frontend::WaitLimit limit(kStartLimitSeconds, StartExpiredLine(names, kStartLimitSeconds),
                                    StartStoppedLine(names), kStartFailedReason, 1);
    const SaysLibraryExit says(
        "zentorix-demo: no window system: a display library ended the process while it started",
        kStartFailedReason);
    started = WithStandardErrorSilenced([] { return SDL_InitSubSystem(SDL_INIT_VIDEO); });
  }
  if (started == 0) {
    videoStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (IsInvisibleFallback(driver ? driver : "", requested ? requested : "")) {
      ReportNoWindowSystem("");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      videoStarted_ = false;
    } else {
      windowSystem = true;
      WatchX11Errors();  // SDL's start put its own handler of refused requests in place
    }
  } else {
    ReportNoWindowSystem(SDL_GetError());
  }

  return windowSystem;
}

// The page goes to the window at once, and the wait for the next retrace
// comes after it, ending kPresentLeadNs before that retrace is due: the
// program's next frame, with its mouse reading at the end, runs in the lead
// and is sent the moment it flips, a frame sooner than if the host slept
// before each present. The program's own order is untouched; it only seems
// to draw later in each frame, as on a slower PC.
void SdlFrontEnd::OnVerticalRetrace(const pc::ScreenView& screen) {
  PumpEvents();
  ++retraces_;
  // Hidden or minimised, the retraces keep their pace but draw nothing.
  if (window_ != nullptr && lost_.empty() && WindowVisible() && presenter_ != nullptr) {
    panes_ = view_.Screens(screen, retraces_ - 1);
    if (presenter_->Present(panes_, windowChanges_)) windowChanges_ = {};
  }
  NoteLostWindow();
  if (wokeNs_ != 0) frameTimes_.Add(clock_.NowNs() - wokeNs_);
  wokeNs_ = pacer_.AwaitLeadOfNextRetrace(kPresentLeadNs);
}

pc::MouseSample SdlFrontEnd::SampleMouse() {
  PumpEvents();
  pc::MouseSample sample;
  if (window_ == nullptr) return sample;

  int x = 0;
  int y = 0;
  // SDL's state follows the press and release events the window received;
  // a release the window never got (made outside it while a pointer grab
  // changed, as SDL's own grabs lag the buttons on a busy machine) left the
  // button held. Held now means pressed in the window and still down.
  Uint32 held = SDL_GetMouseState(&x, &y);
  if (lost_.empty()) held &= SDL_GetGlobalMouseState(nullptr, nullptr);
  sample.buttons =
      frontend::DriverButtons((held & SDL_BUTTON_LMASK) != 0, (held & SDL_BUTTON_RMASK) != 0,
                              (held & SDL_BUTTON_MMASK) != 0);
  // Until the pointer first comes over the window the driver keeps its own.
  if (!pointerSeen_ || screen_.w <= 0 || presenter_ == nullptr) return sample;

  Size window;
  SDL_GetWindowSize(window_, &window.w, &window.h);
  const Size output = presenter_->OutputSize();
  const Rect picture = panes_.screens[0] != nullptr ? presenter_->Place(output, panes_)
                                                    : presenter_->Place(output, screen_);
  if (const auto at = frontend::PointerToPanes(x, y, window, output, picture, panes_, screen_)) {
    sample.hasPosition = true;
    sample.x = at->x;
    sample.y = at->y;
  }
  return sample;
}

// The program asks for the keyboard, the mouse and the retrace within a
// fraction of a millisecond of each other; one look at the window system's
// queue serves them all. Each look costs a few system calls, each SDL_PollEvent
// a look of its own: hence one SDL_PumpEvents, then the queue as it is.
void SdlFrontEnd::PumpEvents() {
  if (!videoStarted_ || !lost_.empty()) return;
  const int64_t now = clock_.NowNs();
  if (pumped_ && now - pumpedNs_ < kPumpIntervalNs) return;
  pumped_ = true;
  pumpedNs_ = now;
  SDL_PumpEvents();
  NoteLostWindow();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (event.type) {
      case SDL_QUIT:
        keyPressed_ = true;  // closing the window ends the program like a key
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: keyPressed_ = true; break;
          case SDL_WINDOWEVENT_ENTER: pointerSeen_ = true; break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED: windowChanges_.exposed = true; break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: windowChanges_.resized = true; break;
          default: break;
        }
        break;
      case SDL_KEYDOWN:
        if (!frontend::IsModifierKey(event.key.keysym.scancode)) keyPressed_ = true;
        if (event.key.repeat == 0) controlTap_.KeyDown(event.key.keysym.scancode);
        break;
      case SDL_KEYUP:
        if (controlTap_.KeyUp(event.key.keysym.scancode)) NextView();
        break;
      case SDL_MOUSEBUTTONDOWN:
        controlTap_.ButtonDown();
        pointerSeen_ = true;
        break;
      case SDL_MOUSEMOTION: pointerSeen_ = true; break;
      case SDL_RENDER_DEVICE_RESET:
        if (presenter_ != nullptr) presenter_->OnDeviceReset();
        break;
      case SDL_RENDER_TARGETS_RESET: windowChanges_.exposed = true; break;
      default: break;
    }
  }
}

// The next view from the next retrace on, laid out afresh.
void SdlFrontEnd::NextView() {
  view_.SetView(frontend::NextStereoView(view_.View()));
  windowChanges_.resized = true;
}

// Once the X server is gone, or has refused a request for the window,
// nothing more is shown or read: the program ends after its frame as if the
// window had been closed, and the outputs are written on the way out.
void SdlFrontEnd::NoteLostWindow() {
  if (!lost_.empty() || window_ == nullptr) return;
  lost_ = X11Lost();
  if (lost_.empty()) return;
  keyPressed_ = true;
  std::fprintf(stderr, "zentorix-demo: %s; the session ends as if the window were closed\n",
               lost_.c_str());
}

void SdlFrontEnd::OpenWindow() {
  Size usable = frontend::kBaseWindow;
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) == 0) usable = {bounds.w, bounds.h};
  Size size = frontend::FirstViewWindowSize(options_.view, options_.windowSize,
                                            options_.squarePixels, usable);
  int x = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
  int y = SDL_WINDOWPOS_CENTERED_DISPLAY(0);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Fullscreen takes the desktop as it is, without a change of video mode.
  // The window also starts over the whole display, borderless, so that it
  // fills the screen where no window manager makes it fullscreen (a bare X
  // server running the demo alone).
  if (options_.fullscreen && SDL_GetDisplayBounds(0, &bounds) == 0) {
    x = bounds.x;
    y = bounds.y;
    size = {bounds.w, bounds.h};
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
  }

  // A 30-bit screen, whose pixels SDL's window surface does not know, takes a
  // visual of 8-bit channels for the window instead of a software OpenGL.
  SDL_DisplayMode desktop;
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.format == SDL_PIXELFORMAT_UNKNOWN) {
    if (const auto visual = ByteChannelVisual()) {
      SDL_SetHint(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, visual->c_str());
    }
  }
  SetX11Stage(X11Stage::kOpeningWindow);
  {
    const SaysLibraryExit says(
        "zentorix-demo: cannot open the window: a display library ended the process",
        "the window did not open");
    window_ = SDL_CreateWindow(kWindowTitle, x, y, size.w, size.h, flags);
    if (window_ != nullptr) SetIcon(window_);
    if (window_ != nullptr) presenter_ = ChoosePresenter(window_, presentWay_);
  }
  if (presenter_ != nullptr) {
    presenter_->SetFit(options_.squarePixels ? PictureFit::kSquarePixels
                                             : PictureFit::kFourToThree);
  }
  if (presenter_ == nullptr) {
    std::fprintf(stderr, "zentorix-demo: cannot open the window: %s\n", SDL_GetError());
    CloseWindow();
    pc::HaltFromFrontEnd(1);
  }
  WatchX11Connection(window_);
  SetX11Stage(X11Stage::kOpen);
  SayOnLibraryExit("zentorix-demo: a display library ended the process while the window was open",
                   "the display library ended the process");
  windowOpened_ = true;
  openedNs_ = clock_.NowNs();
  // Someone at a terminal is told how it ends; stdout stays the program's console.
  if (isatty(STDERR_FILENO) == 1) {
    std::fputs("zentorix-demo: any key, or all three mouse buttons, ends the demo\n", stderr);
  }
  windowChanges_ = {};

  // The program never shows the mouse cursor; neither does the window.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_StopTextInput();
}

void SdlFrontEnd::CloseWindow() {
  SayOnLibraryExit(nullptr, nullptr);
  if (presenter_ != nullptr) {
    const PresentStats& s = presenter_->Stats();
    presentStats_.presented += s.presented;
    presentStats_.sentRects += s.sentRects;
    presentStats_.sentPixels += s.sentPixels;
    if (lost_.empty()) {
      presenter_.reset();
    } else {
      static_cast<void>(presenter_.release());  // left with the window, below
    }
  }
  if (window_ != nullptr) {
    // A window that failed to open never began its time.
    if (openedNs_ != 0) {
      openSeconds_ += static_cast<double>(clock_.NowNs() - openedNs_) / frontend::kNanosPerSecond;
    }
    openedNs_ = 0;
    // A window gone from outside is left to the process's end (SDL's video
    // with it): taking it down waits for X events that can no longer come.
    if (lost_.empty()) {
      SDL_DestroyWindow(window_);
      SDL_ShowCursor(SDL_ENABLE);
    }
  }
  window_ = nullptr;
}

bool SdlFrontEnd::WindowVisible() const {
  const Uint32 flags = SDL_GetWindowFlags(window_);
  return (flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

}  // namespace sdl_front
