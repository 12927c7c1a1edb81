#include "frontend/sdl/x11_presenter.h"

#ifndef ZENTORIX_HAVE_X11

namespace sdl_front {

std::unique_ptr<Presenter> CreateX11Presenter(SDL_Window*) {
  return nullptr;
}
int X11ConnectionOf(SDL_Window*) {
  return -1;
}
bool X11EventsWaiting(SDL_Window*) {
  return true;
}

}  // namespace sdl_front

#else

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "frontend/common/page_converter.h"
#include "frontend/common/palette.h"
#include "frontend/common/present_plan.h"
#include "frontend/sdl/cpu_picture.h"

namespace sdl_front {
namespace {

bool X11Of(SDL_Window* window, Display*& display, Window& id) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display = info.info.x11.display;
  id = info.info.x11.window;
  return display != nullptr;
}

// XShmAttach fails only in the X server (another host, no access to the
// segment); the error is caught here instead of ending the process.
bool attachFailed = false;
int OnAttachError(Display*, XErrorEvent*) {
  attachFailed = true;
  return 0;
}

// An 8-bit channel scaled into a mask's bits: the table for one channel.
std::array<uint32_t, 256> ChannelTable(unsigned long mask) {
  std::array<uint32_t, 256> table{};
  if (mask == 0) return table;
  const int shift = std::countr_zero(mask);
  const auto bits = static_cast<uint32_t>(std::popcount(mask));
  const uint32_t top = (bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1);
  for (uint32_t v = 0; v < 256; ++v) {
    table[v] = static_cast<uint32_t>((v * uint64_t{top} + 127) / 255) << shift;
  }
  return table;
}

class X11Presenter final : public Presenter {
 public:
  X11Presenter(SDL_Window* sdlWindow, Display* display, Window window, const XVisualInfo& visual)
      : sdlWindow_(sdlWindow), display_(display), window_(window), visual_(visual) {
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    direct_ =
        visual.depth >= 24 && ByteChannels(visual.red_mask, visual.green_mask, visual.blue_mask);
    // A 32-bit visual's other bits are alpha: opaque, for a compositor.
    if (visual.depth == 32) {
      opaque_ = ~static_cast<uint32_t>(visual.red_mask | visual.green_mask | visual.blue_mask);
    }
    red_ = ChannelTable(visual.red_mask);
    green_ = ChannelTable(visual.green_mask);
    blue_ = ChannelTable(visual.blue_mask);
  }
  ~X11Presenter() override {
    FreeImage();
    XFreeGC(display_, gc_);
    XFlush(display_);
  }
  X11Presenter(const X11Presenter&) = delete;
  X11Presenter& operator=(const X11Presenter&) = delete;

  // Makes the image for the window's present size; false if shared memory
  // cannot be had.
  bool MakeImage(Size size);

  Size OutputSize() const override {
    Size size;
    SDL_GetWindowSize(sdlWindow_, &size.w, &size.h);  // pixels: X11 does not scale windows
    return size;
  }
  bool Present(const pc::ScreenView& screen, const WindowChanges& changes) override;

 private:
  struct Image {
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    unsigned long putSerial = 0;  // the request that last put it
    bool attached = false;
  };

  void FreeImage();
  void AwaitPut();
  void Configure(Size size, Size pageSize);
  void CopyRect(const Rect& r);
  void FillBlack();
  void Put(const Rect& r, bool last);

  SDL_Window* sdlWindow_;
  Display* display_;
  Window window_;
  XVisualInfo visual_;
  GC gc_ = nullptr;
  bool direct_ = false;  // the picture's pixels are the visual's
  uint32_t opaque_ = 0;  // alpha bits, all set
  std::array<uint32_t, 256> red_{}, green_{}, blue_{};

  Image image_;
  Size imageSize_;
  CpuPicture picture_;
  frontend::PageChanges changes_{true};
  bool configured_ = false;
};

bool X11Presenter::MakeImage(Size size) {
  FreeImage();
  Image& im = image_;
  im.image = XShmCreateImage(display_, visual_.visual, static_cast<unsigned>(visual_.depth),
                             ZPixmap, nullptr, &im.shm, static_cast<unsigned>(size.w),
                             static_cast<unsigned>(size.h));
  if (im.image == nullptr || (im.image->bits_per_pixel != 32 && im.image->bits_per_pixel != 16)) {
    return false;
  }
  const size_t bytes = static_cast<size_t>(im.image->bytes_per_line) * static_cast<size_t>(size.h);
  im.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (im.shm.shmid < 0) return false;
  void* attachedAt = shmat(im.shm.shmid, nullptr, 0);
  shmctl(im.shm.shmid, IPC_RMID, nullptr);     // gone once both sides let go
  if (attachedAt == MAP_FAILED) return false;  // shmat's failure is (void*)-1 too
  im.shm.shmaddr = static_cast<char*>(attachedAt);
  im.image->data = im.shm.shmaddr;
  im.shm.readOnly = True;
  XSync(display_, False);
  attachFailed = false;
  const auto previous = XSetErrorHandler(OnAttachError);
  const bool attached = XShmAttach(display_, &im.shm) != 0;
  XSync(display_, False);
  XSetErrorHandler(previous);
  if (!attached || attachFailed) return false;
  im.attached = true;
  im.putSerial = 0;
  imageSize_ = size;
  return true;
}

void X11Presenter::FreeImage() {
  Image& im = image_;
  if (im.attached) {
    XShmDetach(display_, &im.shm);
    XSync(display_, False);  // the X server lets go before the memory goes
  }
  im.attached = false;
  if (im.shm.shmaddr != nullptr) shmdt(im.shm.shmaddr);
  im.shm.shmaddr = nullptr;
  if (im.image != nullptr) {
    im.image->data = nullptr;
    XDestroyImage(im.image);
  }
  im.image = nullptr;
  imageSize_ = {};
}

// Waits for the image's last put where the X server has not yet said it is
// done (its completion event, or anything after it, read). Rare: a put
// takes far less than the frame in between.
void X11Presenter::AwaitPut() {
  if (image_.putSerial == 0) return;
  if (LastKnownRequestProcessed(display_) < image_.putSerial) XSync(display_, False);
  image_.putSerial = 0;
}

void X11Presenter::Configure(Size size, Size pageSize) {
  std::optional<CpuPicture::Colours> visualColours;
  if (direct_) {
    visualColours = frontend::PaletteInFormat([this](frontend::Rgb c) {
      return static_cast<uint32_t>(opaque_ | red_[c.r] | green_[c.g] | blue_[c.b]);
    });
  }
  picture_.Configure(pageSize, Place(size, pageSize), visualColours);
  configured_ = true;
}

// The picture's rectangle r, from its own pixels, into the image at the
// picture's place, in the visual's channels.
void X11Presenter::CopyRect(const Rect& r) {
  XImage& im = *image_.image;
  const Rect area = picture_.Area();
  for (int y = r.y; y < r.y + r.h; ++y) {
    const uint32_t* from = picture_.Own() + static_cast<ptrdiff_t>(y) * area.w + r.x;
    char* row = im.data + static_cast<ptrdiff_t>(area.y + y) * im.bytes_per_line;
    if (im.bits_per_pixel == 32) {
      auto* to = reinterpret_cast<uint32_t*>(row) + area.x + r.x;
      for (int x = 0; x < r.w; ++x) {
        const uint32_t p = from[x];
        to[x] = opaque_ | red_[(p >> 16) & 0xFF] | green_[(p >> 8) & 0xFF] | blue_[p & 0xFF];
      }
    } else {
      auto* to = reinterpret_cast<uint16_t*>(row) + area.x + r.x;
      for (int x = 0; x < r.w; ++x) {
        const uint32_t p = from[x];
        to[x] = static_cast<uint16_t>(red_[(p >> 16) & 0xFF] | green_[(p >> 8) & 0xFF] |
                                      blue_[p & 0xFF]);
      }
    }
  }
}

// The whole image black, the picture's place included.
void X11Presenter::FillBlack() {
  XImage& im = *image_.image;
  for (int y = 0; y < imageSize_.h; ++y) {
    char* row = im.data + static_cast<ptrdiff_t>(y) * im.bytes_per_line;
    if (im.bits_per_pixel == 32) {
      std::fill_n(reinterpret_cast<uint32_t*>(row), imageSize_.w, opaque_);
    } else {
      std::memset(row, 0, static_cast<size_t>(imageSize_.w) * 2);
    }
  }
}

// The last put of a present asks for the X server's word that it is done,
// which covers the ones before it.
void X11Presenter::Put(const Rect& r, bool last) {
  XShmPutImage(display_, window_, gc_, image_.image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
               static_cast<unsigned>(r.h), last ? True : False);
  stats_.sentPixels += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
  ++stats_.sentRects;
}

bool X11Presenter::Present(const pc::ScreenView& screen, const WindowChanges& changes) {
  const Size pageSize{screen.width, screen.height};
  const Size size = OutputSize();
  if (pageSize.w <= 0 || pageSize.h <= 0 || size.w <= 0 || size.h <= 0) return false;
  changes_.Update(screen);
  const bool layout = changes.resized || !configured_ || !(size == imageSize_) || changes_.Whole();
  const frontend::PresentAction action =
      frontend::PlanPresent(changes_.Changed(), changes.exposed, layout);
  if (action == frontend::PresentAction::kNothing) return true;

  if (action == frontend::PresentAction::kRedraw) {
    if (!(size == imageSize_) && !MakeImage(size)) {
      FreeImage();  // shared memory went away: nothing is shown until it comes back
      configured_ = false;
      return false;
    }
    Configure(size, pageSize);
  }
  AwaitPut();  // nothing is written into an image the X server may still read
  const bool whole = action == frontend::PresentAction::kRedraw;
  if (whole) FillBlack();
  if (whole || changes_.Changed()) {
    const uint64_t* blocks = whole ? nullptr : changes_.ChangedBlocks();
    XImage& im = *image_.image;
    picture_.Scale(screen.shown, blocks, reinterpret_cast<uint32_t*>(im.data),
                   im.bytes_per_line / 4);
    if (!picture_.Direct()) {
      for (const Rect& r : picture_.Rewritten()) CopyRect(r);
    }
  }
  if (action == frontend::PresentAction::kChanges) {
    const std::vector<Rect>& rewritten = picture_.Rewritten();
    if (rewritten.empty()) return false;
    const Rect area = picture_.Area();
    for (size_t i = 0; i < rewritten.size(); ++i) {
      const Rect& r = rewritten[i];
      Put({area.x + r.x, area.y + r.y, r.w, r.h}, i + 1 == rewritten.size());
    }
  } else {
    Put({0, 0, size.w, size.h}, true);  // the window lost it, or is new
  }
  image_.putSerial = NextRequest(display_) - 1;
  XFlush(display_);
  ++stats_.presented;
  return true;
}

}  // namespace

std::unique_ptr<Presenter> CreateX11Presenter(SDL_Window* window) {
  Display* display = nullptr;
  Window id = 0;
  if (!X11Of(window, display, id) || !XShmQueryExtension(display)) return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, id, &attributes)) return nullptr;
  XVisualInfo wanted{};
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  XVisualInfo* found = XGetVisualInfo(display, VisualIDMask, &wanted, &count);
  if (found == nullptr) return nullptr;
  const XVisualInfo visual = found[0];
  XFree(found);
  // SDL gives its windows a DirectColor visual where there is one (for gamma
  // ramps), with an identity colour map: its pixels are TrueColor's.
  if (visual.c_class != TrueColor && visual.c_class != DirectColor) return nullptr;
  auto presenter = std::make_unique<X11Presenter>(window, display, id, visual);
  if (!presenter->MakeImage({std::max(attributes.width, 1), std::max(attributes.height, 1)})) {
    return nullptr;
  }
  return presenter;
}

int X11ConnectionOf(SDL_Window* window) {
  Display* display = nullptr;
  Window id = 0;
  return X11Of(window, display, id) ? ConnectionNumber(display) : -1;
}

bool X11EventsWaiting(SDL_Window* window) {
  Display* display = nullptr;
  Window id = 0;
  if (!X11Of(window, display, id)) return true;
  if (XEventsQueued(display, QueuedAlready) > 0) return true;
  pollfd p{ConnectionNumber(display), POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

}  // namespace sdl_front

#endif
