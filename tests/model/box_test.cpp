/*
 * Compares what DrawBox draws with segments and pixels written out by hand. The fixture supplies a
 * start-up camera and a model built at Scale 1.0, and each check records the calls made while
 * DrawBox runs. Box 1 holds the built shape, boxes 0, 2 and 20 collapse to a dot, and numbers
 * above 20 draw nothing.
 */
#include <gtest/gtest.h>

#include "model/model_fixture.h"

namespace {

using BoxTest = ModelTest;

TEST_F(BoxTest, DrawsTheTwelveEdgesInOrder) {
  const std::vector<Segment> edges = {
      // from                 to
      {-100, 100, 0, /**/ -135, 100, 0},    // 1, the first
      {-135, 100, 0, /**/ -135, 135, 0},    // 2
      {-135, 135, 0, /**/ -100, 135, 0},    // 3
      {-100, 135, 0, /**/ -100, 100, 0},    // 4
      {-100, 100, 35, /**/ -135, 100, 35},  // 5
      {-135, 100, 35, /**/ -135, 135, 35},  // 6
      {-135, 135, 35, /**/ -100, 135, 35},  // 7
      {-100, 135, 35, /**/ -100, 100, 35},  // 8
      {-100, 100, 35, /**/ -100, 100, 0},   // 9
      {-135, 100, 35, /**/ -135, 100, 0},   // 10
      {-135, 135, 35, /**/ -135, 135, 0},   // 11
      {-100, 135, 35, /**/ -100, 135, 0},   // 12, the last
  };
  const Lines drawn = trace_.Of([] { DrawBox(1); });
  // Each edge is drawn twice, once per colour, so 12 edges make 24 Line calls. The count is
  // checked on its own because the reference trace comes from Line3D too.
  EXPECT_EQ(CountStartingWith(drawn, "Line "), 2 * 12);
  EXPECT_EQ(drawn, TraceOfSegments(edges));
}

// Every zero box is twelve zero-length segments at the origin, pixel (320, 325),
// in red and then green, whichever way the view is turned about the vertical.
TEST_F(BoxTest, EmptyBoxLeavesOneDotAtTheOrigin) {
  for (uint8_t box : {0, 2, 20}) {
    for (double turnDeg : {0.0, 45.0}) {
      SCOPED_TRACE(testing::Message() << "box " << static_cast<int>(box) << " turn " << turnDeg);
      RotateView(3, turnDeg);
      const Lines drawn = trace_.Of([&] { DrawBox(box); });
      // Must stop the test on failure, since Slice below takes four lines at a time without a
      // range check.
      ASSERT_EQ(drawn.size(), 4u * 12);
      for (std::size_t i = 0; i < drawn.size(); i += 4) {
        EXPECT_EQ(Slice(drawn, i, 4), (Lines{"SetColor 4", "Line 320 325 320 325", "SetColor 2",
                                             "Line 320 325 320 325"}));
      }
      // Undoes the turn, so that the next box starts from the start-up view and not from 45
      // degrees.
      RotateView(3, -turnDeg);
    }
  }
}

TEST_F(BoxTest, NumberAboveTwentyDrawsNothing) {
  // 21 is the first number past the last box, and 255 the largest a uint8_t can hold.
  for (uint8_t box : {21, 100, 255}) {
    SCOPED_TRACE(static_cast<int>(box));
    EXPECT_EQ(trace_.Of([&] { DrawBox(box); }), Lines{});
  }
}

}  // namespace
