/*
 * Checks the arithmetic that fits a 4:3 picture into an output and leads a pointer position back
 * to a page pixel. PictureRect gives the centred rectangle, and PreScale picks whole factors that
 * bring a 640x350 page near a picture's size. PointerToDriver runs the other way, from window to
 * output to picture to page. Its table-driven cases take their rectangle from PictureRect, so an
 * error there shows in them too.
 */
#include "hosts/shared/picture/layout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <string>

namespace frontend {

// Kept outside the unnamed namespace so that gtest finds it by argument-dependent lookup and
// prints readable values on a failure.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}
std::ostream& operator<<(std::ostream& os, const Size& s) {
  return os << s.w << "x" << s.h;
}

namespace {

TEST(PictureRect, FitsFourToThreeCentredWithBlackBars) {
  struct Case {
    Size output;
    Rect expected;
  };
  // For 1000x500 the height fills the output: the width is 500 * 4 / 3 = 667, and half of the 333
  // left over, cut to 166, is the left bar.
  const Case cases[] = {
      {{640, 480}, {0, 0, 640, 480}},
      {{2560, 1920}, {0, 0, 2560, 1920}},    // a 1280x960 window at HiDPI factor 2
      {{1920, 1080}, {240, 0, 1440, 1080}},  // bars left and right
      {{800, 800}, {0, 100, 800, 600}},      // bars above and below
      {{1000, 500}, {166, 0, 667, 500}},     // 666.67 rounds up
      {{641, 480}, {0, 0, 640, 480}},        // the odd pixel goes right
      {{1, 1}, {0, 0, 1, 1}},
      {{0, 0}, {0, 0, 0, 0}},
      {{640, 0}, {0, 0, 0, 0}},  // minimised
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureRect(c.output), c.expected) << c.output;
  }
}

TEST(PictureRect, StaysInsideTheOutputAtFourToThreeForEveryShape) {
  // Both steps are odd, so even and odd sizes take turns and the rounding of the bars is tried
  // both ways.
  for (int w = 1; w <= 400; w += 3) {
    for (int h = 1; h <= 400; h += 7) {
      const Rect r = PictureRect({w, h});
      ASSERT_TRUE(r.w == w || r.h == h) << w << "x" << h;
      ASSERT_GE(r.x, 0);
      ASSERT_GE(r.y, 0);
      ASSERT_LE(r.x + r.w, w);
      ASSERT_LE(r.y + r.h, h);
      ASSERT_LE(std::abs((w - r.w) - 2 * r.x), 1);  // centred
      ASSERT_LE(std::abs((h - r.h) - 2 * r.y), 1);
      // A height rounded by half a pixel counts 4 * 0.5 = 2 here; a width is off by a third at
      // most and counts 1.
      ASSERT_LE(std::abs(3 * r.w - 4 * r.h), 2) << w << "x" << h;  // off by half a pixel at most
    }
  }
}

TEST(PreScale, IsTheNearestWholeFactorWithinTheTextureLimit) {
  struct Case {
    Rect picture;
    int maxTexture;
    Size expected;
  };
  const Size page{640, 350};
  // Each axis has its own factor, never below 1, and a limit of 0 means none. For 2560x1920 the
  // factors are 4 and 1920 / 350 = 5.49, so 5; a limit of 2048 cuts the width to 3 (1920) but
  // leaves the height at 5 (1750).
  const Case cases[] = {
      {{0, 0, 640, 480}, 0, {1, 1}},      // 1.37 rounds down: no pre-scale
      {{0, 0, 1280, 960}, 0, {2, 3}},     // 2.74 rounds up
      {{240, 0, 1440, 1080}, 0, {2, 3}},  // 2.25 and 3.09
      {{0, 0, 1920, 1440}, 0, {3, 4}},   {{0, 0, 320, 240}, 0, {1, 1}},  // smaller than the page
      {{0, 0, 2560, 1920}, 0, {4, 5}},   {{0, 0, 2560, 1920}, 2048, {3, 5}},
      {{0, 0, 2560, 1920}, 500, {1, 1}},  // a limit below the page itself
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PreScale(page, c.picture, c.maxTexture), c.expected)
        << c.picture << " limit " << c.maxTexture;
  }
}

struct PointerCase {
  const char* what;
  int x, y;
  Size window, output;
  int expectedX, expectedY;
};

class PointerToDriverTest : public testing::TestWithParam<PointerCase> {};

TEST_P(PointerToDriverTest, LandsOnTheDriverPixelUnderThePointer) {
  const PointerCase& c = GetParam();
  // The page size is fixed at 640x350, so the expected values lie in 0..639 and 0..349.
  const auto got = PointerToDriver(c.x, c.y, c.window, c.output, PictureRect(c.output), {640, 350});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->x, c.expectedX);
  EXPECT_EQ(got->y, c.expectedY);
}

// Positions outside the picture are held to its nearest edge, and fractions are cut, not rounded:
// row 1079 of 1080 gives 349.67, so 349. In the letterboxed HiDPI case 480 becomes 960 in the
// output, then (960 - 240) * 640 / 1440 = 320.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointerToDriverTest,
    testing::Values(PointerCase{"top left", 0, 0, {640, 480}, {640, 480}, 0, 0},
                    PointerCase{"bottom right", 639, 479, {640, 480}, {640, 480}, 639, 349},
                    PointerCase{"centre", 320, 240, {640, 480}, {640, 480}, 320, 175},
                    PointerCase{"left of the window", -50, 240, {640, 480}, {640, 480}, 0, 175},
                    PointerCase{"above and right", 1000, -5, {640, 480}, {640, 480}, 639, 0},
                    PointerCase{"below and right", 700, 600, {640, 480}, {640, 480}, 639, 349},
                    PointerCase{"left bar", 100, 540, {1920, 1080}, {1920, 1080}, 0, 175},
                    PointerCase{"picture's left edge", 240, 0, {1920, 1080}, {1920, 1080}, 0, 0},
                    PointerCase{
                        "picture's right edge", 1679, 1079, {1920, 1080}, {1920, 1080}, 639, 349},
                    PointerCase{"right bar", 1800, 540, {1920, 1080}, {1920, 1080}, 639, 175},
                    PointerCase{"bar below", 400, 790, {800, 800}, {800, 800}, 320, 349},
                    PointerCase{"HiDPI centre", 320, 240, {640, 480}, {1280, 960}, 320, 175},
                    PointerCase{"HiDPI corner", 639, 479, {640, 480}, {1280, 960}, 639, 349},
                    PointerCase{"HiDPI letterboxed", 480, 270, {960, 540}, {1920, 1080}, 320, 175}),
    [](const testing::TestParamInfo<PointerCase>& info) {
      // gtest takes only letters, digits and underscores in a parameter name, so the texts must
      // also stay distinct once their other characters are replaced.
      std::string name = info.param.what;
      for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      }
      return name;
    });

TEST(PointerToDriver, ReachesEveryDriverPixelInOrderAtOneX) {
  const Size window{640, 480};
  const Rect picture = PictureRect(window);
  for (int x = 0; x < 640; ++x) {
    ASSERT_EQ(PointerToDriver(x, 0, window, window, picture, {640, 350})->x, x);
  }
  // 480 window rows share 350 page rows, so neighbours may give the same row but must not skip
  // one. Starting at -1 lets the first row give 0.
  int last = -1;
  for (int y = 0; y < 480; ++y) {
    const int got = PointerToDriver(0, y, window, window, picture, {640, 350})->y;
    ASSERT_TRUE(got == last || got == last + 1) << "row " << y << " skips to " << got;
    last = got;
  }
  EXPECT_EQ(last, 349);
}

TEST(PointerToDriver, GivesNothingForAnEmptyWindow) {
  // The three calls have, in turn, no window, an output without height, and an empty page.
  EXPECT_FALSE(PointerToDriver(5, 5, {0, 0}, {0, 0}, {}, {640, 350}).has_value());
  EXPECT_FALSE(PointerToDriver(5, 5, {640, 480}, {640, 0}, {}, {640, 350}).has_value());
  EXPECT_FALSE(PointerToDriver(5, 5, {640, 480}, {640, 480}, {0, 0, 640, 480}, {0, 0}).has_value());
}

}  // namespace
}  // namespace frontend
