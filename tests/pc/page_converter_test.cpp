#include "pc/page_converter.h"

#include <gtest/gtest.h>

#include <random>

#include "machine_fixture.h"
#include "pc/graph.h"

namespace {

class PageConverterTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    EnterEgaMode();
  }

  static void ExpectPictureOf(const uint32_t* pixels, int page) {
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        const uint32_t want = 0xFF000000u | pc::kEgaPalette[pc::GetPagePixel(page, x, y)];
        ASSERT_EQ(pixels[y * 640 + x], want) << "at " << x << "," << y;
      }
    }
  }

  void DrawRandomFrame(std::mt19937& rng) {
    std::uniform_int_distribution<int> coord(-100, 740);
    std::uniform_int_distribution<int> colour(0, 15);
    pc::ClearDevice();
    for (int i = 0; i < 20; ++i) {
      pc::SetColor(colour(rng));
      pc::Line(static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng) / 2),
               static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng) / 2));
    }
    pc::OutTextXY(static_cast<int16_t>(coord(rng)), 5, "0123");
  }
};

// The drawing and clearing of a run of frames, flipped as the program flips
// them: the converted picture is always the shown page's, pixel for pixel.
TEST_F(PageConverterTest, IncrementalPictureAlwaysMatchesTheShownPage) {
  pc::PageConverter converter;
  std::mt19937 rng(1234);
  int drawing = 1;
  for (int frame = 0; frame < 12; ++frame) {
    pc::SetActivePage(drawing);
    DrawRandomFrame(rng);
    ExpectPictureOf(converter.Convert(drawing), drawing);
    drawing = 1 - drawing;
  }
}

TEST_F(PageConverterTest, ClearDeviceLeavesTheWholePageBackground) {
  std::mt19937 rng(99);
  DrawRandomFrame(rng);
  pc::PutPixel(639, 349, 15);
  pc::ClearDevice();
  EXPECT_TRUE(SetPixels(0).empty());
}

}  // namespace
