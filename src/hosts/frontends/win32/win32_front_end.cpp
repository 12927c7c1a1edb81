/*
 * Shows the emulated screen in a Win32 window and turns the window's messages into key, mouse and
 * view state. Messages reach Handle through PumpEvents, which runs at each retrace, at each mouse
 * sample and while the pacer's clock sleeps; Handle mostly just notes flags and positions.
 * OnVerticalRetrace then has Present act on them: it scales the changed parts of the page into a
 * back buffer and copies them to the window, and WM_PAINT repaints from the same buffer. The
 * window class must be registered before OpenWindow, and window_ is null whenever the window's
 * messages are not to reach Handle.
 */
#include "hosts/frontends/win32/win32_front_end.h"

#include <dwmapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>

#include "hosts/shared/picture/palette.h"
#include "hosts/shared/picture/present_plan.h"
#include "hosts/shared/process/standard_streams.h"
#include "hosts/shared/process/win32/utf16.h"
#include "hosts/shared/session/input.h"
#include "pc/screen.h"

namespace win32_front {

using frontend::Rect;
using frontend::Size;
namespace hid_key = frontend::hid_key;

namespace {

constexpr wchar_t kClassName[] = L"ZentorixDemoWindow";

struct ModifierKey {
  WPARAM virtualKey;
  int left;
  int right;  // the right-hand key, told apart by the message's extended-key bit
};

// A code that already names its side has the same key in both columns, so the extended bit cannot
// change the answer. VK_CONTROL with the bit set gives kRightCtrl, without it kLeftCtrl;
// VK_LCONTROL gives kLeftCtrl either way.
constexpr ModifierKey kModifierKeys[] = {
    {VK_SHIFT, hid_key::kLeftShift, hid_key::kRightShift},
    {VK_LSHIFT, hid_key::kLeftShift, hid_key::kLeftShift},
    {VK_RSHIFT, hid_key::kRightShift, hid_key::kRightShift},
    {VK_CONTROL, hid_key::kLeftCtrl, hid_key::kRightCtrl},
    {VK_LCONTROL, hid_key::kLeftCtrl, hid_key::kLeftCtrl},
    {VK_RCONTROL, hid_key::kRightCtrl, hid_key::kRightCtrl},
    {VK_MENU, hid_key::kLeftAlt, hid_key::kRightAlt},
    {VK_LMENU, hid_key::kLeftAlt, hid_key::kLeftAlt},
    {VK_RMENU, hid_key::kRightAlt, hid_key::kRightAlt},
    {VK_LWIN, hid_key::kLeftGui, hid_key::kLeftGui},
    {VK_RWIN, hid_key::kRightGui, hid_key::kRightGui},
    {VK_CAPITAL, hid_key::kCapsLock, hid_key::kCapsLock},
    {VK_SCROLL, hid_key::kScrollLock, hid_key::kScrollLock},
    {VK_NUMLOCK, hid_key::kNumLock, hid_key::kNumLock},
};

// A failed query counts as no compositor, so the retraces are then paced by the pacer alone.
bool CompositorPaces() {
  BOOL enabled = FALSE;
  return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
}

// Gives the size only; OpenWindow asks for the area's origin itself. If the query fails, the base
// window size stands in for it.
Size WorkArea() {
  RECT area{};
  if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) return frontend::kBaseWindow;
  return {area.right - area.left, area.bottom - area.top};
}

}  // namespace

int ModifierHidKey(WPARAM virtualKey, bool rightHand) {
  for (const ModifierKey& key : kModifierKeys) {
    if (key.virtualKey == virtualKey) return rightHand ? key.right : key.left;
  }
  return 0;
}

Win32FrontEnd::Win32FrontEnd(const frontend::DemoOptions& options)
    : DesktopFrontEnd(options),
      fit_(options.squarePixels ? frontend::PictureFit::kSquarePixels
                                : frontend::PictureFit::kFourToThree),
      view_(options.view) {
  // The clock calls this when messages arrive during a sleep, so the window goes on answering
  // between retraces. The callback holds this object's address, and clock_ is a member, so it
  // cannot outlive the object.
  clock_.OnMessages([this] { PumpEvents(); });
}

Win32FrontEnd::~Win32FrontEnd() {
  // Closed here, while the members that the window's messages touch still exist.
  CloseWindow();
}

bool Win32FrontEnd::StartWindowSystem() {
  // Per-monitor DPI awareness comes from the manifest
  // (packaging/windows/program.manifest.in): the window's sizes are its pixels.
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  // The demo's icon, from the program's resources (packaging/windows/program.rc.in).
  const auto icon = MAKEINTRESOURCEW(1);
  // A shared icon belongs to the system, so nothing here has to destroy it.
  windowClass.hIcon = static_cast<HICON>(
      LoadImageW(windowClass.hInstance, icon, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(windowClass.hInstance, icon, IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON),
                                                      GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kClassName;
  // A class left registered by an earlier start in the same process serves as well as a new one.
  // The error code is read only when registration fails, as it means nothing after a success.
  const bool windowSystem =
      RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  if (!windowSystem) {
    frontend::WriteText(stderr,
                        "zentorix-demo: no window system: the window class cannot be made: " +
                            frontend::LastErrorText() + "\n");
  }
  dwm_ = CompositorPaces();
  return windowSystem;
}

// As on Linux: the page goes to the window at once, and the wait for the next
// retrace comes after it. Where the compositor runs, DwmFlush first waits for
// its next frame, so that the display's refresh paces the retraces when it
// is below 70 a second; the pacer holds them to 70 when it is above.
void Win32FrontEnd::OnVerticalRetrace(const pc::ScreenView& screen) {
  // Messages come first, so that a resize or a change of view is already noted when this frame is
  // presented.
  PumpEvents();
  ++retraces_;
  // A minimised window gets no picture, but the count above and the wait below go on, so the
  // program keeps its pace.
  if (window_ != nullptr && !IsIconic(window_)) {
    // The count was just raised, so the first retrace passes 0 here. The result is kept because
    // SampleMouse maps the pointer through the same panes.
    panes_ = view_.Screens(screen, retraces_ - 1);
    Present(panes_);
    if (dwm_) DwmFlush();
  }
  pacer_.AwaitLeadOfNextRetrace(kPresentLeadNs);
}

pc::MouseSample Win32FrontEnd::SampleMouse() {
  PumpEvents();
  pc::MouseSample sample;
  if (window_ == nullptr) return sample;
  sample.buttons = buttons_;
  // Until the pointer first comes over the window the driver keeps its own.
  if (!pointerSeen_ || screen_.w <= 0) return sample;
  const Size client = ClientSize();
  const Size screen = screen_;
  // Once a page has been presented, the picture's place comes from the same call as in Present, so
  // the pointer matches what is seen. Before that there is no pane to ask, and the place is worked
  // out from the screen's size.
  const Rect picture = panes_.screens[0] != nullptr ? panes_.Place(fit_, client)
                                                    : frontend::PlacePicture(fit_, client, screen);
  // A pointer with no place on the panes leaves the sample without a position, but its buttons
  // still count.
  if (const auto at =
          frontend::PointerToPanes(pointerX_, pointerY_, client, client, picture, panes_, screen)) {
    sample.hasPosition = true;
    sample.x = at->x;
    sample.y = at->y;
  }
  return sample;
}

void Win32FrontEnd::PumpEvents() {
  MSG message;
  // Takes what is queued for this thread and returns without waiting once the queue is empty.
  // Dispatching calls WindowProcedure, and so Handle, before the loop goes on.
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

LRESULT CALLBACK Win32FrontEnd::WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    // The messages' parameters carry pointers as integers.
    const auto* create =
        reinterpret_cast<const CREATESTRUCTW*>(l);  // NOLINT(performance-no-int-to-ptr)
    // The create parameter is the front end that OpenWindow passed to CreateWindowExW. Kept with
    // the window, it lets this static function find its object at later messages.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* self = reinterpret_cast<Win32FrontEnd*>(  // NOLINT(performance-no-int-to-ptr)
      GetWindowLongPtrW(window, GWLP_USERDATA));
  // While CreateWindowExW runs, window_ is still null, and CloseWindow clears it before destroying
  // the window. Messages at both ends therefore get the default handling and never meet a
  // half-made object.
  if (self == nullptr || self->window_ != window) return DefWindowProcW(window, message, w, l);
  return self->Handle(message, w, l);
}

void Win32FrontEnd::NoteButtons(WPARAM state) {
  buttons_ = frontend::DriverButtons((state & MK_LBUTTON) != 0, (state & MK_RBUTTON) != 0,
                                     (state & MK_MBUTTON) != 0);
  // While a button is held the pointer keeps reporting, to the window, when
  // it leaves it.
  if (buttons_ != 0 && GetCapture() != window_) SetCapture(window_);
  // Releasing the capture sends WM_CAPTURECHANGED back to Handle, which sets buttons_ to 0; it is
  // already 0 here, so nothing is lost.
  if (buttons_ == 0 && GetCapture() == window_) ReleaseCapture();
}

LRESULT Win32FrontEnd::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CLOSE:
      // Returning without the default handling keeps Windows from destroying the window at once;
      // CloseWindow does that later.
      keyPressed_ = true;  // closing the window ends the program like a key
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const bool rightHand = (HIWORD(l) & KF_EXTENDED) != 0;
      const int key = ModifierHidKey(w, rightHand);
      // Modifiers do not count as a key press, so Ctrl can change the view without ending the
      // program.
      if (!frontend::IsModifierKey(key)) keyPressed_ = true;
      // The repeat bit is set when the key was already down, so a held key reaches the tap logic
      // as one press.
      if ((HIWORD(l) & KF_REPEAT) == 0) controlTap_.KeyDown(key);
      return 0;
    }
    case WM_KEYUP:
      if (controlTap_.KeyUp(ModifierHidKey(w, (HIWORD(l) & KF_EXTENDED) != 0))) {
        view_.SetView(frontend::NextStereoView(view_.View()));
        resized_ = true;  // laid out afresh at the next present
      }
      return 0;
    case WM_SYSKEYUP:
    case WM_SYSCHAR: return 0;  // no menu for Alt or F10 to open
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of the command itself, so they are masked off before
      // comparing. The default handling would start the menu's own message loop and hold up the
      // program until it ended.
      if ((w & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: controlTap_.ButtonDown(); [[fallthrough]];
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      pointerSeen_ = true;
      // The coordinates are signed: with the mouse captured, a pointer 5 pixels left of the window
      // gives -5, where a plain low word would read 65531.
      pointerX_ = GET_X_LPARAM(l);
      pointerY_ = GET_Y_LPARAM(l);
      NoteButtons(w);
      return 0;
    case WM_CAPTURECHANGED:
    case WM_KILLFOCUS:
      buttons_ = 0;  // the button-up that ends the drag now goes elsewhere
      break;
    case WM_SETCURSOR:
      // The program never shows the mouse cursor; neither does the window.
      if (LOWORD(l) == HTCLIENT) {
        // Only over the client area; on the frame the default handling still shows the sizing
        // arrows.
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    case WM_SIZE: resized_ = true; break;
    case WM_DPICHANGED: {
      const auto* suggested =
          reinterpret_cast<const RECT*>(l);  // NOLINT(performance-no-int-to-ptr)
      // Windows suggests a rectangle that suits the new monitor's DPI. If the size changes, the
      // WM_SIZE that follows marks the layout for renewal.
      SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_ERASEBKGND: return 1;  // the picture and its black border are painted whole
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint also marks the damaged region as valid; without it Windows would keep sending
      // WM_PAINT.
      const HDC dc = BeginPaint(window_, &paint);
      // The buffer fits only while the window keeps the size it was made for. Otherwise the damage
      // is painted black, and exposed_ tells the next Present about it.
      if (bufferDc_ != nullptr && bufferSize_ == ClientSize()) {
        Blit(dc, {0, 0, bufferSize_.w, bufferSize_.h});
      } else {
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        exposed_ = true;
      }
      EndPaint(window_, &paint);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(window_, message, w, l);
}

Size Win32FrontEnd::ClientSize() const {
  RECT client{};
  // No window or a failed query gives an empty size, which Present and MakeBackBuffer both turn
  // away.
  if (window_ == nullptr || !GetClientRect(window_, &client)) return {};
  return {client.right - client.left, client.bottom - client.top};
}

void Win32FrontEnd::OpenWindow() {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  DWORD style = WS_OVERLAPPEDWINDOW;
  int x = 0;
  int y = 0;
  Size outer;
  if (options_.fullscreen) {
    // The whole primary display, borderless, without a change of video mode.
    style = WS_POPUP;
    outer = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  } else {
    // The whole window, its frame and title bar included, within the work
    // area: the client area gets what the frame leaves.
    const Size usable = WorkArea();
    RECT frame{0, 0, 0, 0};
    // Adjusting an empty rectangle leaves just the frame. If it becomes -8, -31, 8, 8, the border
    // is 16 by 39, and a work area of 1920 by 1040 leaves 1904 by 1001 for the client area.
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const Size border{frame.right - frame.left, frame.bottom - frame.top};
    const Size client =
        frontend::FirstViewWindowSize(options_.view, options_.windowSize, options_.squarePixels,
                                      {usable.w - border.w, usable.h - border.h});
    outer = {client.w + border.w, client.h + border.h};
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    // Centred in the work area, but never left of it or above it, so that the title bar stays
    // within reach. With 1920 usable and 1296 outer pixels, x is 312 from the area's left edge.
    x = area.left + std::max(0, (usable.w - outer.w) / 2);
    y = area.top + std::max(0, (usable.h - outer.h) / 2);
  }
  window_ = CreateWindowExW(0, kClassName, kWindowTitle, style, x, y, outer.w, outer.h, nullptr,
                            nullptr, instance, this);
  if (window_ == nullptr) {
    frontend::WriteText(
        stderr, "zentorix-demo: cannot open the window: " + frontend::LastErrorText() + "\n");
    pc::HaltFromFrontEnd(1);
  }
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  // Paints at once instead of waiting for the queue. There is no back buffer yet, so the window
  // starts out black.
  UpdateWindow(window_);
  // The new window shows nothing of the page, so changes tracked for an earlier one no longer
  // hold.
  for (frontend::PageChanges& changes : changes_) changes.Invalidate();
  resized_ = true;
}

void Win32FrontEnd::CloseWindow() {
  FreeBackBuffer();
  if (window_ != nullptr) {
    if (GetCapture() == window_) ReleaseCapture();
    const HWND window = window_;
    // Cleared before the window is destroyed, so that the messages DestroyWindow sends bypass
    // Handle.
    window_ = nullptr;
    DestroyWindow(window);
    PumpEvents();
  }
}

bool Win32FrontEnd::MakeBackBuffer(Size size) {
  FreeBackBuffer();
  if (size.w <= 0 || size.h <= 0) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = size.w;
  info.bmiHeader.biHeight = -size.h;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC screen = GetDC(window_);
  // The CPU writes the bitmap's memory through pixels_, and GDI copies from that same memory. At
  // 32 bits a pixel the rows have no padding, so the pitch in pixels is the width.
  bufferDc_ = CreateCompatibleDC(screen);
  buffer_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ReleaseDC(window_, screen);
  // Any of the three may fail alone; FreeBackBuffer copes with a buffer that is only partly made.
  if (bufferDc_ == nullptr || buffer_ == nullptr || bits == nullptr) {
    FreeBackBuffer();
    return false;
  }
  bufferOld_ = SelectObject(bufferDc_, buffer_);
  pixels_ = static_cast<uint32_t*>(bits);
  bufferSize_ = size;
  std::fill_n(pixels_, static_cast<size_t>(size.w) * static_cast<size_t>(size.h), 0u);
  return true;
}

void Win32FrontEnd::FreeBackBuffer() {
  if (bufferDc_ != nullptr) {
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first. Everything is then reset, which makes a second call harmless.
    if (bufferOld_ != nullptr) SelectObject(bufferDc_, bufferOld_);
    DeleteDC(bufferDc_);
  }
  if (buffer_ != nullptr) DeleteObject(buffer_);
  bufferDc_ = nullptr;
  buffer_ = nullptr;
  bufferOld_ = nullptr;
  pixels_ = nullptr;
  bufferSize_ = {};
}

void Win32FrontEnd::Blit(HDC dc, const Rect& r) {
  BitBlt(dc, r.x, r.y, r.w, r.h, bufferDc_, r.x, r.y, SRCCOPY);
}

// The crisp 4:3 picture made on the CPU, as the Linux window's software path
// makes it, into a DIB the size of the window, a pane at a time; only what
// changed is scaled and sent.
void Win32FrontEnd::Present(const frontend::PaneScreens& panes) {
  const Size pageSize = panes.PictureSize();
  const Size client = ClientSize();
  if (pageSize.w <= 0 || pageSize.h <= 0 || client.w <= 0 || client.h <= 0) return;
  const auto [changed, whole] = frontend::UpdatePaneChanges(panes, changes_);
  // A new layout is also needed when the panes' place differs at an unchanged window size, as
  // another view can cause.
  const bool layout = resized_ || !(client == bufferSize_) || bufferDc_ == nullptr || whole ||
                      !(panes.Place(fit_, client) == place_);
  const frontend::PresentAction action = frontend::PlanPresent(changed, exposed_, layout);
  if (action == frontend::PresentAction::kNothing) return;
  const bool redraw = action == frontend::PresentAction::kRedraw;
  if (redraw) {
    if (!(client == bufferSize_) || bufferDc_ == nullptr) {
      // On failure resized_ stays as it is and bufferDc_ is null, so the next Present tries again
      // with a full layout.
      if (!MakeBackBuffer(client)) return;
    } else {
      // The new layout may not cover all of the old picture, whose remains would otherwise show in
      // the border.
      std::fill_n(pixels_, static_cast<size_t>(client.w) * static_cast<size_t>(client.h), 0u);
    }
    place_ = panes.Place(fit_, client);
    // Packs a colour as the DIB stores it, with red above green above blue: 0x55, 0xFF, 0x00
    // becomes 0x0055FF00.
    const auto colours = frontend::PaletteInFormat(
        [](frontend::Rgb c) { return uint32_t{c.r} << 16 | uint32_t{c.g} << 8 | c.b; });
    for (int i = 0; i < panes.count; ++i) {
      const pc::ScreenView& screen = *panes.screens[static_cast<size_t>(i)];
      const Size size{screen.width, screen.height};
      const Rect area = panes.PaneRect(place_, i);
      areas_[static_cast<size_t>(i)] = area;
      scalers_[static_cast<size_t>(i)].Configure(size, {area.w, area.h},
                                                 frontend::PreScale(size, area, 0), colours);
    }
  }
  const HDC dc = GetDC(window_);
  for (int i = 0; i < panes.count; ++i) {
    const auto at = static_cast<size_t>(i);
    if (!redraw && !changes_[at].Changed()) continue;
    const Rect area = areas_[at];
    rewritten_.clear();
    // Without a block list the scaler rewrites the whole pane. It writes from the pane's corner:
    // for a pane at 40, 10 in a window 1280 wide, that is pixel 10 * 1280 + 40 = 12840.
    scalers_[at].Scale(panes.screens[at]->shown.pixels, pc::kMaxWidth,
                       redraw ? nullptr : changes_[at].ChangedBlocks(),
                       pixels_ + static_cast<ptrdiff_t>(area.y) * client.w + area.x, client.w,
                       rewritten_);
    if (!redraw) {
      // The scaler's rectangles count from the pane's corner, so the pane's place is added for the
      // window.
      for (const Rect& r : rewritten_) Blit(dc, {area.x + r.x, area.y + r.y, r.w, r.h});
    }
  }
  if (redraw) Blit(dc, {0, 0, client.w, client.h});
  // GDI may hold calls back in a batch. They must be done before the CPU writes to the bitmap
  // again, or a copy could pick up the next frame's pixels.
  GdiFlush();
  ReleaseDC(window_, dc);
  // Cleared only once the picture has been sent; the early returns above leave both flags
  // standing.
  resized_ = false;
  exposed_ = false;
}

}  // namespace win32_front
