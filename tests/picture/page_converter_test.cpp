#include "hosts/shared/picture/page_converter.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "pc/graph.h"
#include "pc/machine_fixture.h"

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
    frontend::PageConverter fresh;
    const uint32_t* want = fresh.Convert(pc::ViewScreen(page));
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
  frontend::PageConverter converter;
  std::mt19937 rng(1234);
  int drawing = 1;
  for (int frame = 0; frame < 12; ++frame) {
    pc::SetActivePage(drawing);
    DrawRandomFrame(rng);
    ExpectPictureOf(converter.Convert(pc::ViewScreen(drawing)), drawing);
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
  frontend::PageConverter converter;
  const uint32_t* pixels = converter.Convert(pc::ViewScreen(0));
  for (const auto& c : cases) EXPECT_EQ(pixels[8 * c.index], c.rgb) << "colour " << c.index;
}

// Clearing to a background other than 0 changes every block, and clearing to
// 0 afterwards again; the picture follows each time.
TEST_F(PageConverterTest, ClearsToABackgroundColourAreConvertedWhole) {
  frontend::PageConverter converter;
  std::mt19937 rng(21);
  for (const int background : {0, 1, 1, 0, 0, 9}) {
    SCOPED_TRACE(background);
    pc::SetBkColor(background);
    DrawRandomFrame(rng);
    ExpectPictureOf(converter.Convert(pc::ViewScreen(0)), 0);
  }
}

// The same drawing on both pages, on different backgrounds: the pages'
// drawing calls are alike, yet every pixel differs.
TEST_F(PageConverterTest, TheSameDrawingOnAnotherBackgroundIsConvertedWhole) {
  frontend::PageConverter converter;
  int page = 0;
  for (const int background : {0, 3, 3, 0}) {
    SCOPED_TRACE(background);
    std::mt19937 rng(5);
    pc::SetActivePage(page);
    pc::SetBkColor(background);
    DrawRandomFrame(rng);
    ExpectPictureOf(converter.Convert(pc::ViewScreen(page)), page);
    page = 1 - page;
  }
}

TEST_F(PageConverterTest, ConvertsThroughTheColoursItIsGiven) {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i)
    colours[i] = 0x01020304u * static_cast<uint32_t>(i + 1);
  frontend::PageConverter converter(colours);
  pc::SetColor(9);
  pc::Line(3, 4, 100, 60);
  const uint32_t* pixels = converter.Convert(pc::ViewScreen(0));
  EXPECT_EQ(pixels[4 * 640 + 3], colours[9]);
  EXPECT_EQ(pixels[4 * 640 + 4], colours[0]);
}

// Every block whose indices differ from the picture seen last is named, and
// a block is named only where one of the two pictures drew: frames that
// draw everything anew, then frames that move a few lines of the one before.
TEST_F(PageConverterTest, ChangesNameEveryBlockThatDiffers) {
  frontend::PageChanges changes;
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> coord(-100, 740);
  std::vector<uint8_t> seen(640 * 350, 0);
  std::vector<uint64_t> seenMarks(350 * 2, 0);
  std::vector<std::array<int16_t, 5>> lines;
  int drawing = 1;
  for (int frame = 0; frame < 24; ++frame) {
    pc::SetActivePage(drawing);
    if (frame < 12) {
      DrawRandomFrame(rng);
    } else {
      // The lines of a scene, three of them moved each frame.
      if (lines.empty()) lines.resize(20);
      for (size_t i = 0; i < lines.size(); ++i) {
        if (frame == 12 || i % 7 == static_cast<size_t>(frame % 7)) {
          for (int k = 0; k < 4; ++k) lines[i][k] = static_cast<int16_t>(coord(rng) / (k % 2 + 1));
          lines[i][4] = static_cast<int16_t>(1 + i % 15);
        }
      }
      pc::ClearDevice();
      for (const auto& l : lines) {
        pc::SetColor(l[4]);
        pc::Line(l[0], l[1], l[2], l[3]);
      }
    }
    changes.Update(pc::ViewScreen(drawing));
    EXPECT_EQ(changes.Whole(), frame == 0);
    const uint64_t* marks = pc::PageBlockMarks(drawing);
    int named = 0;
    for (int y = 0; y < 350; ++y) {
      for (int block = 0; block < 80; ++block) {
        bool differs = false;
        for (int x = block * 8; x < block * 8 + 8; ++x) {
          const uint8_t now = pc::GetPagePixel(drawing, x, y);
          differs |= now != seen[y * 640 + x];
          seen[y * 640 + x] = now;
        }
        const int word = y * 2 + block / 64;
        const uint64_t bit = uint64_t{1} << (block % 64);
        const bool isNamed = (changes.ChangedBlocks()[word] & bit) != 0;
        const bool drawn = ((marks[word] | seenMarks[static_cast<size_t>(word)]) & bit) != 0;
        named += isNamed ? 1 : 0;
        if (frame == 0) continue;
        ASSERT_TRUE(isNamed || !differs)
            << "frame " << frame << ", block " << block << " of row " << y;
        ASSERT_TRUE(drawn || !isNamed)
            << "frame " << frame << ", block " << block << " of row " << y;
      }
    }
    std::copy(marks, marks + 350 * 2, seenMarks.begin());
    EXPECT_EQ(changes.Changed(), named > 0);
    drawing = 1 - drawing;
  }
}

// The program's picture when the mouse is still: the same scene on both
// pages, only the page number differs. Only the number's blocks are named,
// and no more than them.
TEST_F(PageConverterTest, OnlyWhereTheDrawingDiffersIsNamed) {
  frontend::PageChanges changes;
  for (int page = 0; page < 2; ++page) {
    pc::SetActivePage(page);
    pc::OutTextXY(0, 0, page == 0 ? "0" : "1");
    pc::SetColor(4);
    pc::Line(0, 3, 300, 200);  // through the number's blocks as well
    pc::SetColor(2);
    pc::Line(600, 20, 520, 340);
  }
  changes.Update(pc::ViewScreen(0));
  changes.Update(pc::ViewScreen(1));
  ASSERT_TRUE(changes.Changed());
  for (int y = 0; y < 350; ++y) {
    for (int w = 0; w < 2; ++w) {
      // Block 0 of rows 0..7, where either page drew there.
      const uint64_t drawn = pc::PageBlockMarks(0)[y * 2 + w] | pc::PageBlockMarks(1)[y * 2 + w];
      const uint64_t expected = y < 8 && w == 0 ? drawn & 1 : 0;
      ASSERT_EQ(changes.ChangedBlocks()[y * 2 + w], expected) << "row " << y << " word " << w;
    }
  }
  for (int y = 0; y < 8; ++y) {
    bool differs = false;
    for (int x = 0; x < 8; ++x) differs |= pc::GetPagePixel(0, x, y) != pc::GetPagePixel(1, x, y);
    if (differs) {
      EXPECT_EQ(changes.ChangedBlocks()[y * 2], uint64_t{1}) << "row " << y;
    }
  }
}

// Confirmed with the pixels of the other page while it is as it was seen:
// of the number's blocks only the rows where the numbers differ. Once that
// page is drawn on again its pixels are no longer what was seen, and the
// changes come from the records and marks alone.
TEST_F(PageConverterTest, ConfirmedWithPixelsOnlyWhatDiffersIsNamed) {
  const auto draw = [](int page, const char* number) {
    pc::SetActivePage(page);
    pc::ClearDevice();
    pc::SetColor(15);
    pc::OutTextXY(0, 0, number);
    pc::SetColor(4);
    pc::Line(0, 3, 300, 200);
  };
  frontend::PageChanges changes(true);
  draw(0, "0");
  draw(1, "1");
  changes.Update(pc::ViewScreen(0));
  changes.Update(pc::ViewScreen(1));
  std::vector<int> differingRows;
  for (int y = 0; y < 350; ++y) {
    bool differs = false;
    for (int x = 0; x < 8; ++x) differs |= pc::GetPagePixel(0, x, y) != pc::GetPagePixel(1, x, y);
    if (differs) differingRows.push_back(y);
    ASSERT_EQ(changes.ChangedBlocks()[y * 2], differs ? 1u : 0u) << "row " << y;
    ASSERT_EQ(changes.ChangedBlocks()[y * 2 + 1], 0u) << "row " << y;
  }
  ASSERT_FALSE(differingRows.empty());

  // The window shows page 1's "1". Page 1 is drawn anew with a "0" before
  // page 0 is shown again: its pixels no longer tell what the window shows,
  // and the rows where "0" and "1" differ must still be named.
  draw(1, "0");
  changes.Update(pc::ViewScreen(0));
  for (const int y : differingRows)
    EXPECT_EQ(changes.ChangedBlocks()[y * 2] & 1, 1u) << "row " << y;
}

// More calls than a record keeps: it says nothing, and every block drawn on
// either page is named.
TEST_F(PageConverterTest, AnOverfullRecordNamesEveryDrawnBlock) {
  frontend::PageChanges changes;
  for (int page = 0; page < 2; ++page) {
    pc::SetActivePage(page);
    for (size_t i = 0; i <= pc::kMaxDrawCalls; ++i) pc::PutPixel(5, 5, 9);
    pc::PutPixel(100, 200, 9);
  }
  EXPECT_FALSE(pc::PageDrawRecord(0).complete);
  changes.Update(pc::ViewScreen(0));
  changes.Update(pc::ViewScreen(1));
  EXPECT_EQ(changes.ChangedBlocks()[5 * 2], uint64_t{1});
  EXPECT_EQ(changes.ChangedBlocks()[200 * 2], uint64_t{1} << (100 / 8));
}

// The program redraws the same scene on the other page when nothing moves:
// the picture is the same, so nothing changed and nothing need be shown.
TEST_F(PageConverterTest, TheSamePictureOnTheOtherPageChangesNothing) {
  frontend::PageConverter converter;
  for (int page = 0; page < 2; ++page) {
    pc::SetActivePage(page);
    pc::SetColor(4);
    pc::Line(10, 10, 300, 200);
    pc::SetColor(2);
    pc::Line(600, 20, 520, 340);
    pc::OutTextXY(0, 0, "0");
  }
  converter.Convert(pc::ViewScreen(0));
  EXPECT_TRUE(converter.ConvertedWhole());
  converter.Convert(pc::ViewScreen(1));
  EXPECT_FALSE(converter.ConvertedWhole());
  EXPECT_FALSE(converter.Changed());
  converter.Convert(pc::ViewScreen(1));
  EXPECT_FALSE(converter.Changed());

  pc::SetActivePage(0);
  pc::PutPixel(515, 100, 15);
  converter.Convert(pc::ViewScreen(0));
  ASSERT_TRUE(converter.Changed());
  for (int i = 0; i < 350 * 2; ++i) {
    const uint64_t expected = i == 100 * 2 + 1 ? uint64_t{1} << (515 / 8 - 64) : 0;
    ASSERT_EQ(converter.ChangedBlocks()[i], expected) << "mark word " << i;
  }
  EXPECT_EQ(converter.Pixels()[100 * 640 + 515], 0xFFFFFFFFu);
}

}  // namespace
