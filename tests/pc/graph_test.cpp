#include "pc/graph.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine_fixture.h"
#include "pc/ports.h"
#include "pc/tracing.h"
#include "string_trace_sink.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

class GraphTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    EnterEgaMode();
  }
};

TEST_F(GraphTest, DetectionFindsVgaAndEntersItsMode) {
  int16_t driver = pc::kDetect;
  int16_t mode = 0;
  pc::InitGraph(driver, mode, "");
  EXPECT_EQ(driver, pc::kVga);
  EXPECT_EQ(mode, pc::kVgaHi);
  EXPECT_EQ(pc::GraphResult(), 0);
  EXPECT_EQ(pc::ScreenHeight(), 480);
}

TEST_F(GraphTest, FailedInitialisationPutsTheErrorInTheDriverAndInGraphResultOnce) {
  struct Case {
    const char* name;
    pc::AdapterInfo adapter;
    int16_t driverIn;
    int16_t modeIn;
    int16_t expected;
  };
  const Case cases[] = {
      {"no display, detect", {false, 9, 2, true}, pc::kDetect, 0, pc::kGrNotDetected},
      {"no display, EGA", {false, 9, 2, true}, pc::kEga, pc::kEgaHi, pc::kGrNotDetected},
      {"EGA mode refused", {true, 9, 2, false}, pc::kEga, pc::kEgaHi, pc::kGrInvalidMode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frontEnd.adapter = c.adapter;
    int16_t driver = c.driverIn;
    int16_t mode = c.modeIn;
    pc::InitGraph(driver, mode, "");
    EXPECT_EQ(driver, c.expected);
    EXPECT_EQ(pc::GraphResult(), c.expected);
    EXPECT_EQ(pc::GraphResult(), 0) << "reading GraphResult resets it";
  }
}

TEST_F(GraphTest, InitGraphSetsTheDefaults) {
  EXPECT_EQ(pc::ScreenWidth(), 640);
  EXPECT_EQ(pc::ScreenHeight(), 350);
  EXPECT_EQ(pc::GetColor(), 15);
  EXPECT_EQ(pc::GetBkColor(), 0);
  EXPECT_EQ(pc::ActivePage(), 0);
  EXPECT_EQ(pc::CrtStartAddress(), 0x0000);
  ASSERT_EQ(frontEnd.opens.size(), 1u);
  EXPECT_EQ(frontEnd.opens[0].height, 350);
}

// Every octant: both end points are drawn, the line is 8-connected with one
// pixel per step of its major axis, and it never leaves the end points' box.
TEST_F(GraphTest, LinesInEveryOctantJoinTheirEndPointsOnePixelPerMajorStep) {
  const int cx = 320;
  const int cy = 175;
  const std::pair<int, int> ends[] = {{100, 30},   {30, 100},  {-30, 100}, {-100, 30}, {-100, -30},
                                      {-30, -100}, {30, -100}, {100, -30}, {100, 0},   {0, 100},
                                      {-100, 0},   {0, -100},  {50, 50},   {-50, 50},  {0, 0}};
  for (const auto& [ex, ey] : ends) {
    SCOPED_TRACE(testing::Message() << "to " << ex << "," << ey);
    pc::ClearDevice();
    pc::Line(static_cast<int16_t>(cx), static_cast<int16_t>(cy), static_cast<int16_t>(cx + ex),
             static_cast<int16_t>(cy + ey));
    const Pixels pixels = SetPixels(0);
    EXPECT_TRUE(pixels.count({cx, cy}));
    EXPECT_TRUE(pixels.count({cx + ex, cy + ey}));
    EXPECT_EQ(pixels.size(), static_cast<size_t>(std::max(std::abs(ex), std::abs(ey)) + 1));
    for (const auto& [x, y] : pixels) {
      EXPECT_LE(std::min(cx, cx + ex), x);
      EXPECT_LE(x, std::max(cx, cx + ex));
      EXPECT_LE(std::min(cy, cy + ey), y);
      EXPECT_LE(y, std::max(cy, cy + ey));
    }
  }
}

// The textbook all-octant form of Bresenham's line: the pixels a line must set.
Pixels ReferenceLine(int x, int y, int x2, int y2) {
  Pixels pixels;
  const int dx = std::abs(x2 - x);
  const int dy = -std::abs(y2 - y);
  const int sx = x < x2 ? 1 : -1;
  const int sy = y < y2 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (x >= 0 && y >= 0 && x < 640 && y < 350) pixels.insert({x, y});
    if (x == x2 && y == y2) return pixels;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

TEST_F(GraphTest, LinesSetExactlyThePixelsOfBresenhamsLine) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> coord(-200, 840);
  for (int i = 0; i < 400; ++i) {
    const int x1 = coord(rng);
    const int y1 = coord(rng) / 2;
    const int x2 = i % 7 == 0 ? x1 + i % 5 : coord(rng);
    const int y2 = i % 11 == 0 ? y1 : coord(rng) / 2;
    pc::ClearDevice();
    pc::Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
             static_cast<int16_t>(y2));
    ASSERT_EQ(SetPixels(0), ReferenceLine(x1, y1, x2, y2))
        << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

// Lines on the screen take faster ways than clipped ones (run by run where the
// runs are long, pixel by pixel otherwise): every length and slope up to 40
// pixels in every octant, from points on both sides of a mark-word border
// (x = 512) and at the screen's corners, and long lines across it. Each must
// set the reference's pixels and mark exactly the blocks that hold them.
TEST_F(GraphTest, OnScreenLinesOfEverySlopeSetBresenhamsPixelsAndMarkTheirBlocks) {
  std::vector<std::array<int, 4>> lines;
  for (const auto& [x, y] : {std::pair{320, 175}, std::pair{509, 100}, std::pair{515, 250}}) {
    for (int dx = -40; dx <= 40; ++dx) {
      for (int dy = -40; dy <= 40; ++dy) lines.push_back({x, y, x + dx, y + dy});
    }
  }
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> px(0, 639);
  std::uniform_int_distribution<int> py(0, 349);
  for (int i = 0; i < 300; ++i) lines.push_back({px(rng), py(rng), px(rng), py(rng)});
  lines.push_back({0, 0, 639, 349});
  lines.push_back({639, 349, 0, 0});
  lines.push_back({0, 349, 639, 0});
  lines.push_back({0, 175, 639, 175});
  lines.push_back({320, 0, 320, 349});
  for (const auto& [x1, y1, x2, y2] : lines) {
    pc::ClearDevice();
    pc::Line(static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x2),
             static_cast<int16_t>(y2));
    Pixels pixels;
    std::vector<uint64_t> blocks(pc::kMaxHeight * pc::kBlockWordsPerRow, 0);
    for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
      for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) {
        if (pc::GetPagePixel(0, x, y) == 0) continue;
        pixels.insert({x, y});
        const int block = x / pc::kBlockPixels;
        blocks[y * pc::kBlockWordsPerRow + block / 64] |= uint64_t{1} << (block % 64);
      }
    }
    ASSERT_EQ(pixels, ReferenceLine(x1, y1, x2, y2))
        << x1 << "," << y1 << " to " << x2 << "," << y2;
    const uint64_t* marks = pc::PageBlockMarks(0);
    ASSERT_EQ(std::vector<uint64_t>(marks, marks + blocks.size()), blocks)
        << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

TEST_F(GraphTest, LineDrawsInTheCurrentColourOnTheActivePageOnly) {
  pc::SetActivePage(1);
  pc::SetColor(4);
  pc::Line(10, 10, 20, 10);
  EXPECT_EQ(pc::GetPagePixel(1, 15, 10), 4);
  EXPECT_EQ(pc::GetPagePixel(0, 15, 10), 0);
}

// A clipped line keeps exactly the on-screen pixels of the same line drawn on
// a screen large enough to hold it; here the reference is the same line moved
// fully on screen.
TEST_F(GraphTest, ClippingAtEveryEdgeKeepsThePixelsOfTheWholeLine) {
  struct Case {
    const char* edge;
    int x1, y1, x2, y2;
    int shiftX, shiftY;  // moves the line wholly on screen
  };
  const Case cases[] = {
      {"left", -37, 100, 60, 131, 40, 0},
      {"right", 600, 40, 683, 77, -50, 0},
      {"top", 200, -25, 251, 90, 0, 30},
      {"bottom", 300, 300, 341, 371, 0, -30},
      {"corner", -20, -13, 45, 40, 25, 15},
      {"steep left", -3, 10, 2, 200, 5, 0},
      {"through both sides", -50, 60, 700, 90, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    pc::ClearDevice();
    pc::Line(static_cast<int16_t>(c.x1), static_cast<int16_t>(c.y1), static_cast<int16_t>(c.x2),
             static_cast<int16_t>(c.y2));
    const Pixels clipped = SetPixels(0);
    EXPECT_FALSE(clipped.empty());
    if (c.shiftX == 0 && c.shiftY == 0) {
      EXPECT_EQ(clipped.size(), 640u);
      continue;
    }
    pc::SetActivePage(1);
    pc::ClearDevice();
    pc::Line(static_cast<int16_t>(c.x1 + c.shiftX), static_cast<int16_t>(c.y1 + c.shiftY),
             static_cast<int16_t>(c.x2 + c.shiftX), static_cast<int16_t>(c.y2 + c.shiftY));
    pc::SetActivePage(0);
    Pixels expected;
    for (const auto& [x, y] : SetPixels(1)) {
      const int ox = x - c.shiftX;
      const int oy = y - c.shiftY;
      if (ox >= 0 && oy >= 0 && ox < 640 && oy < 350) expected.insert({ox, oy});
    }
    EXPECT_EQ(clipped, expected);
  }
}

TEST_F(GraphTest, LinesAndPixelsWhollyOffScreenDrawNothing) {
  pc::Line(-32768, -32768, 32767, -1);
  pc::Line(640, 0, 32767, 349);
  pc::Line(-5, 350, 700, 32767);
  pc::PutPixel(-1, 0, 15);
  pc::PutPixel(640, 10, 15);
  pc::PutPixel(10, 350, 15);
  pc::PutPixel(0, -1, 15);
  EXPECT_TRUE(SetPixels(0).empty());
}

TEST_F(GraphTest, PutPixelSetsOnePixelInItsOwnColourAndKeepsTheCurrentOne) {
  pc::SetColor(4);
  pc::PutPixel(639, 349, 10);
  EXPECT_EQ(pc::GetPagePixel(0, 639, 349), 10);
  EXPECT_EQ(SetPixels(0).size(), 1u);
  EXPECT_EQ(pc::GetColor(), 4);
}

// The page from (left, top), `width` pixels wide, a row a string: '#' for a
// pixel in `colour`, '.' for background; '?' marks any other colour.
std::vector<std::string> PageRows(int left, int top, int width, int height, int colour) {
  std::vector<std::string> rows;
  for (int y = top; y < top + height; ++y) {
    std::string row;
    for (int x = left; x < left + width; ++x) {
      const int pixel = pc::GetPagePixel(0, x, y);
      row += pixel == 0 ? '.' : pixel == colour ? '#' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// The page numbers the program writes: "1" then "0", from the text's top-left
// corner, 8 pixels a character, in the current colour, with a blank column
// and row around them.
TEST_F(GraphTest, TextDrawsTheDigitsGlyphsFromItsTopLeftCornerInTheCurrentColour) {
  pc::SetColor(10);
  pc::OutTextXY(3, 2, "10");
  const std::vector<std::string> expected = {
      "....................",  //
      "....................",  //
      "......#.....#####...",  //
      ".....##....#....##..",  //
      "....#.#....#...#.#..",  //
      "......#....#..#..#..",  //
      "......#....#.#...#..",  //
      "......#....##....#..",  //
      "....#####...#####...",  //
      "....................",  //
      "....................",  //
  };
  EXPECT_EQ(PageRows(0, 0, 20, 11, 10), expected);
  EXPECT_EQ(pc::GetColor(), 10);
}

TEST_F(GraphTest, TextIsClippedAtTheScreensEdge) {
  pc::OutTextXY(636, 346, "00");
  const std::vector<std::string> corner = {
      "........",  //
      "........",  //
      ".....###",  //
      "....#...",  //
      "....#...",  //
      "....#..#",  //
  };
  EXPECT_EQ(PageRows(632, 344, 8, 6, 15), corner);
  EXPECT_EQ(SetPixels(0).size(), 7u) << "nothing beyond the screen wraps round";
}

// Every printable character leaves some mark, a space none, and characters
// the font lacks draw nothing but still take their 8 pixels.
TEST_F(GraphTest, EveryPrintableCharacterDrawsSomethingAndSpaceNothing) {
  for (int ch = 33; ch <= 126; ++ch) {
    pc::ClearDevice();
    pc::OutTextXY(8, 8, std::string(1, static_cast<char>(ch)));
    const Pixels pixels = SetPixels(0);
    EXPECT_FALSE(pixels.empty()) << "character " << ch;
    for (const auto& [x, y] : pixels) {
      EXPECT_TRUE(x >= 8 && x < 16 && y >= 8 && y < 16) << "character " << ch;
    }
  }
  pc::ClearDevice();
  pc::OutTextXY(0, 0, std::string(" \x01\x7F\xC4"));
  EXPECT_TRUE(SetPixels(0).empty());
  pc::OutTextXY(0, 0, std::string("\x01") + "1");
  EXPECT_EQ(PageRows(8, 0, 8, 1, 15), (std::vector<std::string>{"...#...."}));
}

// Lines, text and the screen's last pixel all go with a clear to 0.
TEST_F(GraphTest, ClearDeviceLeavesTheWholePageBackground) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> coord(-100, 740);
  for (int i = 0; i < 20; ++i) {
    pc::SetColor(1 + i % 15);
    pc::Line(static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng) / 2),
             static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng) / 2));
  }
  pc::OutTextXY(600, 5, "0123");
  pc::PutPixel(639, 349, 15);
  pc::ClearDevice();
  EXPECT_TRUE(SetPixels(0).empty());
}

TEST_F(GraphTest, ClearDeviceClearsOnlyTheActivePage) {
  pc::SetActivePage(0);
  pc::PutPixel(5, 5, 7);
  pc::SetActivePage(1);
  pc::PutPixel(6, 6, 7);
  pc::ClearDevice();
  EXPECT_EQ(pc::GetPagePixel(1, 6, 6), 0);
  EXPECT_EQ(pc::GetPagePixel(0, 5, 5), 7);
}

// A cleared page shows the background SetBkColor chose, on every pixel of the
// screen, and a later clear to 0 takes all of it away again.
TEST_F(GraphTest, ClearDeviceClearsToTheBackgroundColour) {
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> coord(-50, 700);
  for (const int background : {1, 14, 0, 15, 0}) {
    SCOPED_TRACE(background);
    pc::SetColor(4);
    for (int i = 0; i < 10; ++i) {
      pc::Line(static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng) / 2),
               static_cast<int16_t>(coord(rng)), static_cast<int16_t>(coord(rng) / 2));
    }
    pc::SetBkColor(background);
    pc::ClearDevice();
    int others = 0;
    for (int y = 0; y < 350; ++y) {
      for (int x = 0; x < 640; ++x) others += pc::GetPagePixel(0, x, y) != background ? 1 : 0;
    }
    EXPECT_EQ(others, 0);
  }
}

TEST_F(GraphTest, SetVisualPageProgramsTheStartAddress) {
  pc::SetVisualPage(1);
  EXPECT_EQ(pc::CrtStartAddress(), 0x8000);
  EXPECT_EQ(pc::CrtSelectedPage(), 1);
  pc::SetVisualPage(0);
  EXPECT_EQ(pc::CrtStartAddress(), 0x0000);
}

TEST_F(GraphTest, CloseGraphHandsTheLastPictureToTheFrontEndFirst) {
  pc::CloseGraph();
  EXPECT_EQ(frontEnd.closes, 1);
  EXPECT_FALSE(pc::GraphicsActive());
  pc::CloseGraph();
  EXPECT_EQ(frontEnd.closes, 1);
}

// The front end's view of the screen: the page on display, the other page,
// each with its marks and record, and the mode's size; the close hands over
// the page the last retrace latched, not the one drawn on.
TEST_F(GraphTest, TheScreenViewIsThePageOnDisplayAndTheOther) {
  for (const int shown : {0, 1}) {
    SCOPED_TRACE(shown);
    const pc::ScreenView view = pc::ViewScreen(shown);
    EXPECT_EQ(view.width, 640);
    EXPECT_EQ(view.height, 350);
    EXPECT_EQ(view.shownPage, shown);
    EXPECT_EQ(view.shown.pixels, pc::PageData(shown));
    EXPECT_EQ(view.shown.blockMarks, pc::PageBlockMarks(shown));
    EXPECT_EQ(view.shown.drawRecord, &pc::PageDrawRecord(shown));
    EXPECT_EQ(view.other.pixels, pc::PageData(1 - shown));
    EXPECT_EQ(view.other.blockMarks, pc::PageBlockMarks(1 - shown));
    EXPECT_EQ(view.other.drawRecord, &pc::PageDrawRecord(1 - shown));
  }

  pc::SetVisualPage(1);
  bool inRetrace = (pc::InPortB(0x3DA) & 0x08) != 0;
  while (!inRetrace) inRetrace = (pc::InPortB(0x3DA) & 0x08) != 0;
  EXPECT_EQ(frontEnd.lastRetrace.shownPage, 1);
  EXPECT_EQ(frontEnd.lastRetrace.shown.pixels, pc::PageData(1));
  pc::SetVisualPage(0);  // selected, not yet latched
  pc::CloseGraph();
  EXPECT_EQ(frontEnd.lastClose.shownPage, 1);
  EXPECT_EQ(frontEnd.lastClose.shown.pixels, pc::PageData(1));
}

TEST_F(GraphTest, TraceRecordsEveryCallInItsFormat) {
  pc::StringTraceSink sink;
  pc::SetTraceSink(&sink);
  int16_t driver = 0;
  int16_t mode = 0;
  pc::InitGraph(driver, mode, "");
  pc::GraphResult();
  pc::SetBkColor(0);
  pc::ClearDevice();
  pc::SetColor(4);
  pc::Line(-1, 2, 300, -4);
  pc::PutPixel(320, 175, 10);
  pc::OutTextXY(0, 0, "1");
  pc::SetActivePage(1);
  pc::SetVisualPage(0);
  pc::OutPortW(0x3D4, 0x800C);
  pc::CloseGraph();
  EXPECT_EQ(sink.text,
            "InitGraph 0 0 \"\" 9 2\n"
            "GraphResult 0\n"
            "SetBkColor 0\n"
            "ClearDevice\n"
            "SetColor 4\n"
            "Line -1 2 300 -4\n"
            "PutPixel 320 175 10\n"
            "OutTextXY 0 0 \"1\"\n"
            "SetActivePage 1\n"
            "SetVisualPage 0\n"
            "OutPortW 03D4 800C\n"
            "CloseGraph\n");
}

}  // namespace
