#include "pc/page_converter.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "machine_fixture.h"
#include "pc/graph.h"

namespace {

class PageConverterTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    EnterEgaMode();
  }

  // The picture a converter that has seen nothing before makes of the page:
  // every block converted.
  static void ExpectPictureOf(const uint32_t* pixels, int page) {
    pc::PageConverter fresh;
    const uint32_t* want = fresh.Convert(page);
    ASSERT_TRUE(fresh.ConvertedWhole());
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) {
        ASSERT_EQ(pixels[y * 640 + x], want[y * 640 + x]) << "at " << x << "," << y;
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

// The colours the program draws in, as a window shows them by default.
TEST_F(PageConverterTest, DefaultColoursAreTheStandardEgaOnes) {
  const struct {
    int index;
    uint32_t rgb;
  } cases[] = {{0, 0xFF000000u}, {2, 0xFF00AA00u},  {4, 0xFFAA0000u},
               {6, 0xFFAA5500u}, {10, 0xFF55FF55u}, {15, 0xFFFFFFFFu}};
  for (const auto& c : cases) pc::PutPixel(static_cast<int16_t>(8 * c.index), 0, c.index);
  pc::PageConverter converter;
  const uint32_t* pixels = converter.Convert(0);
  for (const auto& c : cases) EXPECT_EQ(pixels[8 * c.index], c.rgb) << "colour " << c.index;
}

// Clearing to a background other than 0 changes every block, and clearing to
// 0 afterwards again; the picture follows each time.
TEST_F(PageConverterTest, ClearsToABackgroundColourAreConvertedWhole) {
  pc::PageConverter converter;
  std::mt19937 rng(21);
  for (const int background : {0, 1, 1, 0, 0, 9}) {
    SCOPED_TRACE(background);
    pc::SetBkColor(background);
    DrawRandomFrame(rng);
    ExpectPictureOf(converter.Convert(0), 0);
  }
}

TEST_F(PageConverterTest, ConvertsThroughTheColoursItIsGiven) {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = 0x01020304u * static_cast<uint32_t>(i + 1);
  pc::PageConverter converter(colours);
  pc::SetColor(9);
  pc::Line(3, 4, 100, 60);
  const uint32_t* pixels = converter.Convert(0);
  EXPECT_EQ(pixels[4 * 640 + 3], colours[9]);
  EXPECT_EQ(pixels[4 * 640 + 4], colours[0]);
}

// Every block whose indices differ from the picture seen last is named, and
// a block named without a difference can only be one that became background.
TEST_F(PageConverterTest, ChangesNameEveryBlockThatDiffers) {
  pc::PageChanges changes;
  std::mt19937 rng(5);
  std::vector<uint8_t> seen(640 * 350, 0);
  int drawing = 1;
  for (int frame = 0; frame < 12; ++frame) {
    pc::SetActivePage(drawing);
    DrawRandomFrame(rng);
    changes.Update(drawing);
    EXPECT_EQ(changes.Whole(), frame == 0);
    int named = 0;
    for (int y = 0; y < 350; ++y) {
      for (int block = 0; block < 80; ++block) {
        bool differs = false;
        bool background = true;
        for (int x = block * 8; x < block * 8 + 8; ++x) {
          const uint8_t now = pc::GetPagePixel(drawing, x, y);
          differs |= now != seen[y * 640 + x];
          background &= now == 0;
          seen[y * 640 + x] = now;
        }
        const bool isNamed = changes.ChangedBlocks()[y * 2 + block / 64] >> (block % 64) & 1;
        named += isNamed ? 1 : 0;
        if (frame == 0) continue;
        ASSERT_TRUE(isNamed || !differs) << "block " << block << " of row " << y;
        ASSERT_TRUE(differs || !isNamed || background) << "block " << block << " of row " << y;
      }
    }
    EXPECT_EQ(changes.Changed(), named > 0);
    drawing = 1 - drawing;
  }
}

// The program redraws the same scene on the other page when nothing moves:
// the picture is the same, so nothing changed and nothing need be shown.
TEST_F(PageConverterTest, TheSamePictureOnTheOtherPageChangesNothing) {
  pc::PageConverter converter;
  for (int page = 0; page < 2; ++page) {
    pc::SetActivePage(page);
    pc::SetColor(4);
    pc::Line(10, 10, 300, 200);
    pc::SetColor(2);
    pc::Line(600, 20, 520, 340);
    pc::OutTextXY(0, 0, "0");
  }
  converter.Convert(0);
  EXPECT_TRUE(converter.ConvertedWhole());
  converter.Convert(1);
  EXPECT_FALSE(converter.ConvertedWhole());
  EXPECT_FALSE(converter.Changed());
  converter.Convert(1);
  EXPECT_FALSE(converter.Changed());

  pc::SetActivePage(0);
  pc::PutPixel(515, 100, 15);
  converter.Convert(0);
  ASSERT_TRUE(converter.Changed());
  for (int i = 0; i < 350 * 2; ++i) {
    const uint64_t expected = i == 100 * 2 + 1 ? uint64_t{1} << (515 / 8 - 64) : 0;
    ASSERT_EQ(converter.ChangedBlocks()[i], expected) << "mark word " << i;
  }
  EXPECT_EQ(converter.Pixels()[100 * 640 + 515], 0xFFFFFFFFu);
}

TEST_F(PageConverterTest, ClearDeviceLeavesTheWholePageBackground) {
  std::mt19937 rng(99);
  DrawRandomFrame(rng);
  pc::PutPixel(639, 349, 15);
  pc::ClearDevice();
  EXPECT_TRUE(SetPixels(0).empty());
}

}  // namespace
