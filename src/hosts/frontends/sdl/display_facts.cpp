#include "hosts/frontends/sdl/display_facts.h"

#include <cstring>

#ifdef __linux__
#include <dirent.h>
#endif
#ifdef ZENTORIX_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include "hosts/frontends/sdl/cpu_picture.h"
#include "hosts/frontends/sdl/window_system.h"

namespace sdl_front {
namespace {

// Linux: a DRM card or render node under /dev/dri.
std::optional<bool> GpuDevice() {
#ifdef __linux__
  DIR* dri = opendir("/dev/dri");
  if (dri == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(dri)) {
    if (std::strncmp(entry->d_name, "card", 4) == 0 ||
        std::strncmp(entry->d_name, "renderD", 7) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
#else
  return std::nullopt;
#endif
}

// Mesa's GPU drivers need DRI3 or DRI2 from the X server; without them (Xvfb,
// Xvnc, most remote servers) its GL draws in software.
std::optional<bool> X11DirectRendering() {
#ifdef ZENTORIX_HAVE_X11
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  int opcode = 0;
  int event = 0;
  int error = 0;
  const bool direct = XQueryExtension(display, "DRI3", &opcode, &event, &error) ||
                      XQueryExtension(display, "DRI2", &opcode, &event, &error);
  XCloseDisplay(display);
  return direct;
#else
  return std::nullopt;
#endif
}

}  // namespace

DisplayFacts GatherDisplayFacts() {
  DisplayFacts facts;
  facts.gpuDevice = GpuDevice();
  // SDL 2 takes X11 where there is a DISPLAY, unless asked for another driver.
  const WindowSystemNames names = WindowSystemNamesFromEnvironment();
  const bool otherDriver = !names.videoDriver.empty() && !names.videoDriver.starts_with("x11");
  if (!otherDriver && !names.x11Display.empty()) {
    facts.remote = RemoteX11Display(names.x11Display);
    if (!WhyWithoutGl(facts)) facts.directRendering = X11DirectRendering();
  }
  return facts;
}

std::optional<std::string> ByteChannelVisual() {
#ifdef ZENTORIX_HAVE_X11
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  std::optional<std::string> id;
  const int screen = DefaultScreen(display);
  for (const int depth : {24, 32}) {
    XVisualInfo visual{};
    if (XMatchVisualInfo(display, screen, depth, TrueColor, &visual) != 0 &&
        ByteChannels(visual.red_mask, visual.green_mask, visual.blue_mask)) {
      id = std::to_string(visual.visualid);
      break;
    }
  }
  XCloseDisplay(display);
  return id;
#else
  return std::nullopt;
#endif
}

}  // namespace sdl_front
