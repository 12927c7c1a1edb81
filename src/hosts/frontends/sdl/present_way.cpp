/*
 * Decides from plain strings and facts whether a GPU can draw for the display, whether a renderer
 * works on the CPU and whether a video driver shows anything. The functions keep no state, so
 * callers gather the names first. Names are compared whole and in any case through SameName, but
 * the GL_RENDERER text is searched for known parts.
 */
#include "hosts/frontends/sdl/present_way.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace sdl_front {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
           return std::tolower(static_cast<unsigned char>(p)) ==
                  std::tolower(static_cast<unsigned char>(q));
         });
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view name, bool accelerated, std::string_view glRenderer) {
  if (SameName(name, "software") || !accelerated) return true;
  std::string lower(glRenderer);
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // These must stay in lower case, as they are looked for in the lowered copy.
  for (const std::string_view rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer",
                                            "gdi generic", "apple software renderer"}) {
    if (lower.find(rasteriser) != std::string::npos) return true;
  }
  return false;
}

bool IsInvisibleFallback(std::string_view driver, std::string_view requested) {
  if (!SameName(driver, "offscreen") && !SameName(driver, "dummy")) return false;
  while (!requested.empty()) {
    // With the driver "dummy" and the request "x11, dummy", the first round compares "x11" and
    // drops four characters; the second trims " dummy" and finds the match.
    const size_t comma = requested.find(',');
    if (SameName(Trim(requested.substr(0, comma)), driver)) return false;
    if (comma == std::string_view::npos) break;
    requested.remove_prefix(comma + 1);
  }
  return true;
}

std::optional<std::string_view> WhyWithoutGl(const DisplayFacts& facts) {
  // An empty optional equals neither true nor false, so an unknown fact gives no reason.
  if (facts.gpuDevice == false) return "no GPU device";
  if (facts.remote == true) return "a remote display";
  if (facts.directRendering == false) return "no direct rendering on the X server";
  return std::nullopt;
}

bool RemoteX11Display(std::string_view display) {
  if (!display.empty() && display.front() == '/') return false;  // a socket path (XQuartz)
  // "localhost:10.0" gives the host "localhost", so remote; ":0" gives an empty one, so local.
  const size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return false;
  const std::string_view host = Trim(display.substr(0, colon));
  return !host.empty() && !SameName(host, "unix");
}

bool UnknownRenderDriver(std::string_view named, const std::vector<std::string_view>& known) {
  if (named.empty()) return false;  // as SDL matches: the whole value, any case
  return std::none_of(known.begin(), known.end(),
                      [named](std::string_view k) { return SameName(k, named); });
}

}  // namespace sdl_front
