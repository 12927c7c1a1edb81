// Each eye's image, taken from the page's draw record, against that eye's
// calls drawn alone by the graphics library on a page of their own; and the
// views made of the two, in the runner's pictures.
#include "hosts/shared/picture/stereo_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "fake_front_end.h"
#include "hosts/frontends/headless/headless_front_end.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "pc/plugged_front_end.h"
#include "program/app/program.h"

namespace headless {
namespace {

using frontend::Eye;
using frontend::EyePages;
using frontend::Picture;
using frontend::StereoView;

// What the runner showed at each retrace: the page's record and pixels, and
// the views of it made as the frames went.
struct Shown {
  pc::DrawRecord record;
  Picture page;
  std::vector<Picture> views;  // in the order of kViews
};

constexpr StereoView kViews[] = {StereoView::kLeft, StereoView::kRight, StereoView::kSideBySide,
                                 StereoView::kCrossEye, StereoView::kSideBySideHalf};

class KeepingFrontEnd : public HeadlessFrontEnd {
 public:
  using HeadlessFrontEnd::HeadlessFrontEnd;
  void OnVerticalRetrace(const pc::ScreenView& screen) override {
    HeadlessFrontEnd::OnVerticalRetrace(screen);
    Shown s{*screen.shown.drawRecord, frontend::CapturePage(screen), {}};
    for (size_t i = 0; i < std::size(kViews); ++i) {
      s.views.push_back(frontend::ViewPicture(kViews[i], screen, eyes[i], shown.size()));
    }
    shown.push_back(std::move(s));
  }
  EyePages eyes[std::size(kViews)];
  std::vector<Shown> shown;
};

bool InFamily(uint8_t colour, bool left) {
  return left ? colour == 4 || colour == 12 : colour == 2 || colour == 10;
}

// The eye's calls of `record` drawn alone through the graphics library on a
// freshly cleared page: its own in white, the other eye's left out, the text
// where the eye carries it.
Picture DrawnAlone(const pc::DrawRecord& record, bool left, bool text) {
  FakeFrontEnd fake;
  pc::SetFrontEnd(&fake);
  pc::ResetGraph();
  int16_t driver = pc::kEga;
  int16_t mode = pc::kEgaHi;
  pc::InitGraph(driver, mode, "");
  pc::ClearDevice();
  for (const pc::DrawCall& c : record.calls) {
    if (c.kind == pc::DrawCall::kText) {
      if (!text) continue;
      pc::SetColor(c.color);
      pc::OutTextXY(c.x1, c.y1, std::string_view(record.text).substr(c.textAt, c.textLength));
      continue;
    }
    if (InFamily(c.color, !left)) continue;
    const int colour = InFamily(c.color, left) ? 15 : c.color;
    pc::SetColor(colour);
    if (c.kind == pc::DrawCall::kPixel) {
      pc::PutPixel(c.x1, c.y1, colour);
    } else {
      pc::Line(c.x1, c.y1, c.x2, c.y2);
    }
  }
  Picture picture = frontend::CapturePage(pc::ViewScreen(0));
  pc::SetFrontEnd(nullptr);
  return picture;
}

Picture SideBySide(const Picture& a, const Picture& b) {
  Picture both{a.width + b.width, a.height, {}};
  for (int y = 0; y < a.height; ++y) {
    const auto row = [y](const Picture& p) {
      return p.indices.begin() + static_cast<ptrdiff_t>(y) * p.width;
    };
    both.indices.insert(both.indices.end(), row(a), row(a) + a.width);
    both.indices.insert(both.indices.end(), row(b), row(b) + b.width);
  }
  return both;
}

struct ScriptCase {
  const char* name;
  uint64_t frames;
  std::vector<frontend::ScriptEvent> events;
};

// The scene as the program starts, the arm turned and the pedestal with it
// (the README's picture), the pointer at the driver's corners and the third
// link set. Every one draws red and green lines across each other.
const ScriptCase kScripts[] = {
    {"still", 3, {}},
    {"turned", 12, {{0, 2, 20, 175}, {1, 1, 60, 150}, {7, 0, 75, 150}}},
    {"corners", 9, {{0, 0, 0, 0}, {3, 0, 639, 349}, {6, 4, 320, 0}}},
};

TEST(StereoView, EachEyeIsItsOwnCallsDrawnAloneWhereTheEyesCross) {
  std::FILE* in = std::tmpfile();
  std::FILE* out = std::tmpfile();
  ASSERT_NE(in, nullptr);
  ASSERT_NE(out, nullptr);
  for (const ScriptCase& script : kScripts) {
    SCOPED_TRACE(script.name);
    CaptureOptions options;
    options.frames = script.frames;
    KeepingFrontEnd frontEnd(options, script.events, in, out);
    ASSERT_EQ(RunProgram(frontEnd), 0);
    ASSERT_EQ(frontEnd.shown.size(), script.frames);
    size_t crossed = 0;  // left-eye pixels the right eye drew over on the page
    for (size_t frame = 0; frame < frontEnd.shown.size(); ++frame) {
      SCOPED_TRACE("frame " + std::to_string(frame + 1));
      const Shown& s = frontEnd.shown[frame];
      ASSERT_TRUE(s.record.complete);
      const Picture left = DrawnAlone(s.record, true, true);
      const Picture right = DrawnAlone(s.record, false, true);
      EXPECT_EQ(s.views[0].indices, left.indices) << "left";
      EXPECT_EQ(s.views[1].indices, right.indices) << "right";
      // Two panes: the page number once, in the one at the left.
      EXPECT_EQ(s.views[2].indices, SideBySide(left, DrawnAlone(s.record, false, false)).indices)
          << "side-by-side";
      EXPECT_EQ(s.views[3].indices, SideBySide(right, DrawnAlone(s.record, true, false)).indices)
          << "cross-eye";
      EXPECT_EQ(s.views[4].width, 640);
      for (size_t i = 0; i < left.indices.size(); ++i) {
        const uint8_t page = s.page.indices[i];
        if (left.indices[i] == 15 && !InFamily(page, true)) ++crossed;
      }
    }
    EXPECT_GT(crossed, 0u) << "the script crosses the eyes' lines";
  }
  std::fclose(in);
  std::fclose(out);
}

// A page past the record's limit is read from its pixels: each eye's colours.
TEST(StereoView, AnIncompleteRecordLeavesTheEyesTheirColoursOnThePage) {
  static uint8_t pixels[pc::kMaxWidth * pc::kMaxHeight];
  static uint64_t marks[pc::kMaxHeight * pc::kBlockWordsPerRow];
  pc::DrawRecord record;
  record.complete = false;
  pixels[10] = 4;
  pixels[11] = 2;
  pixels[pc::kMaxWidth + 12] = 10;
  pixels[pc::kMaxWidth + 13] = 7;
  marks[0] = 3;
  const pc::PageView page{pixels, marks, &record};
  const pc::ScreenView screen{640, 350, 0, page, page};
  EyePages eyes;
  const Picture left = frontend::CapturePage(eyes.View(Eye::kLeft, screen));
  const Picture right = frontend::CapturePage(eyes.View(Eye::kRight, screen));
  const auto at = [](const Picture& p, int x, int y) {
    return p.indices[static_cast<size_t>(y) * 640 + static_cast<size_t>(x)];
  };
  EXPECT_EQ(at(left, 10, 0), 15);
  EXPECT_EQ(at(left, 11, 0), 0);
  EXPECT_EQ(at(left, 13, 1), 7) << "neither eye's colour: in both";
  EXPECT_EQ(at(right, 10, 0), 0);
  EXPECT_EQ(at(right, 11, 0), 15);
  EXPECT_EQ(at(right, 12, 1), 15);
  EXPECT_EQ(at(right, 13, 1), 7);
}

TEST(StereoView, NamesAndPanes) {
  for (const StereoView view :
       {StereoView::kAnaglyph, StereoView::kLeft, StereoView::kRight, StereoView::kSideBySide,
        StereoView::kSideBySideHalf, StereoView::kCrossEye, StereoView::kWiggle}) {
    EXPECT_EQ(frontend::ParseStereoView(frontend::StereoViewName(view)), view);
  }
  // The windows' Ctrl tap goes through every view in the page's order.
  StereoView view = StereoView::kAnaglyph;
  std::string order;
  for (int i = 0; i < 8; ++i) {
    order += std::string(frontend::StereoViewName(view)) + " ";
    view = frontend::NextStereoView(view);
  }
  EXPECT_EQ(order, "anaglyph wiggle side-by-side cross-eye side-by-side-half left right anaglyph ");
  EXPECT_FALSE(frontend::ParseStereoView("Left"));
  EXPECT_FALSE(frontend::ParseStereoView(""));
  // Wiggle: each eye for kWiggleRetraces retraces, the left first.
  using frontend::PaneShows;
  const auto wiggle = [](uint64_t retrace) {
    return frontend::PanesOf(StereoView::kWiggle, retrace).shows[0];
  };
  EXPECT_EQ(wiggle(0), PaneShows::kLeftEye);
  EXPECT_EQ(wiggle(frontend::kWiggleRetraces - 1), PaneShows::kLeftEye);
  EXPECT_EQ(wiggle(frontend::kWiggleRetraces), PaneShows::kRightEye);
  EXPECT_EQ(wiggle(2 * frontend::kWiggleRetraces), PaneShows::kLeftEye);
}

// Two panes side by side in a window: each placed as one picture would be in
// half the window, and the pointer maps through the pane it is over.
TEST(StereoView, PanesPlaceAndMapThePointer) {
  const pc::ScreenView screen{640, 350, 0, {}, {}};
  frontend::PaneScreens two{2, {&screen, &screen}, false};
  EXPECT_EQ(two.PictureSize(), (frontend::Size{1280, 350}));
  const frontend::Rect place = two.Place(frontend::PictureFit::kFourToThree, {1280, 480});
  EXPECT_EQ(place, (frontend::Rect{0, 0, 1280, 480}));
  EXPECT_EQ(two.PaneRect(place, 1), (frontend::Rect{640, 0, 640, 480}));
  const frontend::Size window{1280, 480};
  const auto left = frontend::PointerToPanes(320, 240, window, window, place, two, {640, 350});
  const auto right = frontend::PointerToPanes(960, 240, window, window, place, two, {640, 350});
  ASSERT_TRUE(left && right);
  EXPECT_EQ(left->x, right->x);
  EXPECT_EQ(left->y, right->y);
  frontend::PaneScreens half{2, {&screen, &screen}, true};
  EXPECT_EQ(half.PictureSize(), (frontend::Size{640, 350}));
  EXPECT_EQ(half.Place(frontend::PictureFit::kFourToThree, {1280, 480}),
            (frontend::Rect{320, 0, 640, 480}));
  EXPECT_EQ(
      frontend::FirstViewWindowSize(StereoView::kSideBySide, std::nullopt, false, {2560, 1000}),
      (frontend::Size{2560, 960}));
  EXPECT_EQ(frontend::FirstViewWindowSize(StereoView::kLeft, std::nullopt, false, {2560, 1000}),
            (frontend::Size{1280, 960}));
}

}  // namespace
}  // namespace headless
