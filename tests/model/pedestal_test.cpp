/*
 * Checks DrawPedestal against 24 segments listed by hand in drawing order: a closed square for
 * each of four levels, then four sloping edges for each of two tiers. Both traces pass through the
 * same camera, so a mismatch points to the coordinates, the colour or the order.
 */
#include <gtest/gtest.h>

#include "model/model_fixture.h"

namespace {

using PedestalTest = ModelTest;

TEST_F(PedestalTest, DrawsLevelOutlinesThenTheTwoTiersEdges) {
  const std::vector<Segment> segments = {
      {45, -45, 0, /**/ 45, 45, 0},  // first
      {45, 45, 0, /**/ -45, 45, 0},
      {-45, 45, 0, /**/ -45, -45, 0},
      {-45, -45, 0, /**/ 45, -45, 0},
      {40, -40, 30, /**/ 40, 40, 30},
      {40, 40, 30, /**/ -40, 40, 30},
      {-40, 40, 30, /**/ -40, -40, 30},
      {-40, -40, 30, /**/ 40, -40, 30},
      {30, -30, 30, /**/ 30, 30, 30},
      {30, 30, 30, /**/ -30, 30, 30},
      {-30, 30, 30, /**/ -30, -30, 30},
      {-30, -30, 30, /**/ 30, -30, 30},
      {23, -23, 80, /**/ 23, 23, 80},
      {23, 23, 80, /**/ -23, 23, 80},
      {-23, 23, 80, /**/ -23, -23, 80},
      {-23, -23, 80, /**/ 23, -23, 80},  // sixteenth
      {45, -45, 0, /**/ 40, -40, 30},    // lower tier
      {45, 45, 0, /**/ 40, 40, 30},
      {-45, 45, 0, /**/ -40, 40, 30},
      {-45, -45, 0, /**/ -40, -40, 30},
      {30, -30, 30, /**/ 23, -23, 80},  // upper tier; nothing joins levels 2 and 3
      {30, 30, 30, /**/ 23, 23, 80},
      {-30, 30, 30, /**/ -23, 23, 80},
      {-30, -30, 30, /**/ -23, -23, 80},  // last
  };
  const Lines drawn = trace_.Of([] { DrawPedestal(); });
  // Four outlines of 4 sides and two tiers of 4 edges give 24 segments, each drawn in two colours:
  // 48 Line calls.
  EXPECT_EQ(CountStartingWith(drawn, "Line "), 2 * 24);
  EXPECT_EQ(drawn, TraceOfSegments(segments));
}

}  // namespace
