/*
 * Checks how the SDL front end judges a renderer, a video driver, the facts about a display, an X
 * display name and a render driver name. Four of the tests walk a local table, call one function
 * per row and name the row when it fails; EXPECT lets the loop go on to the remaining rows. The
 * rows share no state, so a case can be added or moved freely.
 */
#include "hosts/frontends/sdl/present_way.h"

#include <gtest/gtest.h>

namespace sdl_front {
namespace {

// The name "software" or a false accelerated flag settles it; otherwise the GL renderer string
// decides. "LLVM" in that string is not enough: the Radeon row holds "LLVM 15.0.6" and is
// hardware, while "llvmpipe" is software.
TEST(IsSoftwareRenderer, SoftwareRasterisersAndUnacceleratedRenderersAre) {
  struct Case {
    const char* name;
    bool accelerated;
    const char* gl;
    bool expected;
  };
  const Case cases[] = {
      {"opengl", true, "llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"opengles2", true, "softpipe", true},
      {"opengl", true, "Software Rasterizer", true},
      {"opengl", true, "GDI Generic", true},
      {"opengl", true, "Apple Software Renderer", true},
      {"software", true, "", true},
      {"direct3d11", false, "", true},
      {"opengl", true, "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"opengl", true, "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"direct3d11", true, "", false},
      {"metal", true, "", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSoftwareRenderer(c.name, c.accelerated, c.gl), c.expected)
        << c.name << " / " << c.gl;
  }
}

// The request is read as a comma-separated list of whole names, with case and outer spaces
// ignored: " Offscreen " covers offscreen, "dummyx" does not cover dummy. Asking for x11 and
// getting offscreen still counts as a fallback.
TEST(IsInvisibleFallback, OnlyOffscreenAndDummyPickedWithoutBeingAsked) {
  struct Case {
    const char* driver;
    const char* requested;
    bool expected;
  };
  const Case cases[] = {
      {"x11", "", false},
      {"wayland", "", false},
      {"x11", "dummy", false},
      {"offscreen", "", true},
      {"dummy", "", true},
      {"offscreen", "x11", true},
      {"dummy", "dummy", false},
      {"offscreen", "x11,offscreen", false},
      {"offscreen", " Offscreen ", false},
      {"dummy", "dummyx", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsInvisibleFallback(c.driver, c.requested), c.expected)
        << c.driver << " requested '" << c.requested << "'";
  }
}

TEST(WhyWithoutGl, TheWindowSurfaceWhereNoGpuCanDrawForTheDisplay) {
  // An empty optional is a fact that could not be found out, which must not be treated as false.
  constexpr std::optional<bool> kUnknown;
  struct Case {
    const char* what;
    DisplayFacts facts;
    bool surface;
  };
  // One known bad fact is enough for the window surface, even with the other two unknown; unknown
  // facts alone leave GL in use.
  const Case cases[] = {
      {"no GPU device", {false, false, true}, true},
      {"a remote display", {true, true, true}, true},
      {"an X server without direct rendering", {true, false, false}, true},
      {"a local GPU display", {true, false, true}, false},
      {"nothing known", {kUnknown, kUnknown, kUnknown}, false},
      {"no GPU, the rest unknown", {false, kUnknown, kUnknown}, true},
      {"a GPU, the display unknown", {true, kUnknown, kUnknown}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhyWithoutGl(c.facts).has_value(), c.surface) << c.what;
  }
}

// A host before the colon makes the display remote, loopback names included; "unix" and a socket
// path do not.
TEST(RemoteX11Display, AnyHostButTheLocalSocket) {
  struct Case {
    const char* display;
    bool remote;
  };
  const Case cases[] = {
      {":0", false},         {":1.0", false},
      {"unix:0", false},     {"localhost:10.0", true},  // SSH forwarding
      {"buildhost:0", true}, {"10.0.0.7:0", true},
      {"[::1]:0", true},     {"/private/tmp/com.apple.launchd.x/org.xquartz:0", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(RemoteX11Display(c.display), c.remote) << c.display;
}

// Whole names are compared without regard to case. "opengI" ends in a capital i, so it folds to
// "opengi" and still matches nothing.
TEST(UnknownRenderDriver, ANameSdlDoesNotKnow) {
  const std::vector<std::string_view> known = {"opengl", "opengles2", "software"};
  EXPECT_TRUE(UnknownRenderDriver("opengI", known));
  EXPECT_TRUE(UnknownRenderDriver("direct3d", known));
  EXPECT_FALSE(UnknownRenderDriver("software", known));
  EXPECT_FALSE(UnknownRenderDriver("OpenGL", known));
  EXPECT_TRUE(UnknownRenderDriver(" software", known));  // SDL takes the value as it stands
  EXPECT_FALSE(UnknownRenderDriver("", known));          // not named at all
}

}  // namespace
}  // namespace sdl_front
