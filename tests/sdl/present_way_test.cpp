#include "frontend/sdl/present_way.h"

#include <gtest/gtest.h>

namespace sdl_front {
namespace {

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

}  // namespace
}  // namespace sdl_front
