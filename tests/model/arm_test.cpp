/*
 * Draws the links of a three-link arm and checks both the whole-number positions left in the
 * shared tables and the trace lines of the drawing. DrawLink takes a link's start, length and
 * angle from those tables, stores its end and four corners, and hands the end on as the next
 * link's start. Links therefore have to be drawn in ascending order, or a later one hangs from an
 * old joint. The arm moves in the x-z plane, so the y rows stay 0.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "model/model_fixture.h"

namespace {

// Plain ints, so positions can be shifted and compared without narrowing. The defaulted equality
// also supplies the != used below, and the stream operator makes failures readable.
struct XZ {
  int x, z;
  bool operator==(const XZ&) const = default;
};

std::ostream& operator<<(std::ostream& out, const XZ& p) {
  return out << "(" << p.x << ", " << p.z << ")";
}

struct Placed {
  XZ start, end, c1, c2, c3, c4;
};

// Copies the values out of the tables, so a snapshot outlives the next DrawLink.
Placed PlacedLink(int a) {
  return {{LinkStart.x[a], LinkStart.z[a]},           {LinkEnd.x[a], LinkEnd.z[a]},
          {LinkCorners[1].x[a], LinkCorners[1].z[a]}, {LinkCorners[2].x[a], LinkCorners[2].z[a]},
          {LinkCorners[3].x[a], LinkCorners[3].z[a]}, {LinkCorners[4].x[a], LinkCorners[4].z[a]}};
}

void ExpectPlaced(int a, const Placed& expected) {
  SCOPED_TRACE(testing::Message() << "link " << a);
  const Placed p = PlacedLink(a);
  EXPECT_EQ(p.start, expected.start);
  EXPECT_EQ(p.end, expected.end);
  EXPECT_EQ(p.c1, expected.c1);
  EXPECT_EQ(p.c2, expected.c2);
  EXPECT_EQ(p.c3, expected.c3);
  EXPECT_EQ(p.c4, expected.c4);
}

class ArmTest : public ModelTest {
 protected:
  // All angles are set first, then the links are drawn from the base outwards, because each one
  // places the start of the next.
  void DrawArm(double a1, double a2, double a3) {
    Angle[1] = a1;
    Angle[2] = a2;
    Angle[3] = a3;
    DrawLink(1);
    DrawLink(2);
    DrawLink(3);
  }
};

// 90 * DegToRad lies just below pi / 2 and every offset is truncated toward
// zero: 119 not 120, -99 not -100, corners at +-17 not +-18.
TEST_F(ArmTest, PlacesTheArmWithItsTruncationsTowardZero) {
  DrawArm(90.0, -90.0, 30.0);
  // Angles count from the x axis, not from the previous link: link 3 at 30 rises from (0, 80) to
  // (25, 94) although link 2 points straight down. Seen along the link, C1 and C4 lie on its left,
  // C2 and C3 on its right, with C1 and C2 at the start; so C1 is at x = -17 on link 1 but at +14
  // on link 2.
  const Placed links[3] = {
      // start  end       C1         C2         C3         C4
      {{0, 60}, {0, 179}, {-17, 43}, {17, 43}, {17, 196}, {-17, 196}},  // link 1 at 90
      {{0, 179}, {0, 80}, {14, 193}, {-14, 193}, {-14, 66}, {14, 66}},  // link 2 at -90
      {{0, 80}, {25, 94}, {-14, 83}, {-3, 66}, {39, 91}, {28, 108}},    // link 3 at 30
  };
  for (int a = 1; a <= 3; ++a) ExpectPlaced(a, links[a - 1]);
  EXPECT_EQ((XZ{LinkStart.x[4], LinkStart.z[4]}), (XZ{25, 94}));
}

TEST_F(ArmTest, FullTurnFallsJustShortOfTheLength) {
  Angle[1] = 360.0;
  DrawLink(1);
  // The converted angle is slightly under a full turn, so x truncates from just below 120 to 119,
  // while the tiny negative z offset truncates to 0 and leaves 60.
  EXPECT_EQ((XZ{LinkEnd.x[1], LinkEnd.z[1]}), (XZ{119, 60}));
}

TEST_F(ArmTest, FirstLinkMovesTheOthersBodily) {
  DrawArm(90.0, -90.0, 30.0);
  const Placed before[2] = {PlacedLink(2), PlacedLink(3)};
  DrawArm(60.0, -90.0, 30.0);
  // Link 1 ended at (0, 179) at 90 degrees; at 60 it ends elsewhere. A shift of zero would let the
  // comparison pass without showing anything.
  const XZ shift = {LinkEnd.x[1] - 0, LinkEnd.z[1] - 179};
  ASSERT_NE(shift, (XZ{0, 0}));
  for (int a = 2; a <= 3; ++a) {
    const Placed& b = before[a - 2];
    // A pure whole-number shift fits only if offsets are truncated before they are added to the
    // start.
    auto moved = [&](XZ p) { return XZ{p.x + shift.x, p.z + shift.z}; };
    ExpectPlaced(
        a, {moved(b.start), moved(b.end), moved(b.c1), moved(b.c2), moved(b.c3), moved(b.c4)});
  }
}

TEST_F(ArmTest, WritesOnlyTheXAndZRowsAndKeepsTheFirstJoint) {
  DrawArm(90.0, -90.0, 30.0);
  EXPECT_EQ((XZ{LinkStart.x[1], LinkStart.z[1]}), (XZ{0, 60}));
  // The slots on either side of links 1 to 3 are checked too.
  for (int a = 0; a <= 5; ++a) {
    SCOPED_TRACE(a);
    EXPECT_EQ(LinkStart.y[a], 0);
    EXPECT_EQ(LinkEnd.y[a], 0);
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(LinkCorners[k].y[a], 0);
  }
}

TEST_F(ArmTest, DrawsCrossEdgesThenBothOutlinesThenTheJoints) {
  Angle[1] = 90.0;
  const std::vector<Segment> segments = {
      {-17, 20, 43, /**/ -17, -20, 43},  // across, corners 1 to 4
      {17, 20, 43, /**/ 17, -20, 43},     {17, 20, 196, /**/ 17, -20, 196},
      {-17, 20, 196, /**/ -17, -20, 196}, {-17, 20, 43, /**/ 17, 20, 43},  // outline at y = +20
      {17, 20, 43, /**/ 17, 20, 196},     {17, 20, 196, /**/ -17, 20, 196},
      {-17, 20, 196, /**/ -17, 20, 43},   {-17, -20, 43, /**/ 17, -20, 43},  // outline at y = -20
      {17, -20, 43, /**/ 17, -20, 196},   {17, -20, 196, /**/ -17, -20, 196},
      {-17, -20, 196, /**/ -17, -20, 43},
  };
  Lines expected = TraceOfSegments(segments);
  for (const ScenePoint& joint : {ScenePoint{0, 0, 60}, ScenePoint{0, 0, 179}}) {
    const Lines point = TraceOfPoint(joint);
    expected.insert(expected.end(), point.begin(), point.end());
  }
  EXPECT_EQ(trace_.Of([] { DrawLink(1); }), expected);
}

TEST_F(ArmTest, SecondLinkMarksTheFirstLinksEndAndItsOwn) {
  Angle[1] = 90.0;
  Angle[2] = -90.0;
  DrawLink(1);
  const Lines drawn = trace_.Of([] { DrawLink(2); });
  ASSERT_EQ(drawn.size(), 4u * 12 + 4u * 2);
  EXPECT_EQ(Slice(drawn, 48, 4), TraceOfPoint({0, 0, 179}));
  EXPECT_EQ(Slice(drawn, 52, 4), TraceOfPoint({0, 0, 80}));
}

// Joints beyond the 16-bit range (only tables far larger than the model's
// reach them) are brought back along the link, not clamped per coordinate:
// the end joint stays on the link's line and the next link starts there.
TEST_F(ArmTest, EndBeyondSixteenBitsStaysOnTheLinksLine) {
  struct Case {
    const char* what;
    int16_t x, z, length;
    double angle;
  };
  // In the first case x would reach 32000 + 2000 * cos 45, about 33414, past 32767. In the third,
  // z has 767 units of room and x 768, so z meets its edge first.
  const Case cases[] = {
      {"x beyond the top", 32000, 0, 2000, 45.0},
      {"z beyond the bottom", 0, -32000, 2000, -60.0},
      {"both beyond, z first", -32000, 32000, 3000, 135.0},
      {"straight up", 5, 32700, 400, 90.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LinkStart.x[1] = c.x;
    LinkStart.z[1] = c.z;
    LinkLength[1] = c.length;
    Angle[1] = c.angle;
    DrawLink(1);
    const double dx = LinkEnd.x[1] - c.x;
    const double dz = LinkEnd.z[1] - c.z;
    EXPECT_TRUE(LinkEnd.x[1] == 32767 || LinkEnd.x[1] == -32768 || LinkEnd.z[1] == 32767 ||
                LinkEnd.z[1] == -32768)
        << "cut back no further than the range's edge";
    // Clamping x alone in the first case would leave offsets of 767 and 1414, a slope near 61
    // degrees instead of 45. The tolerance leaves room for a dropped fraction, which turns a line
    // of about 1000 units by some 0.001.
    EXPECT_NEAR(std::atan2(dz, dx), c.angle * 0.0174532, 0.003)
        << "end at (" << LinkEnd.x[1] << ", " << LinkEnd.z[1] << ")";
    EXPECT_EQ((XZ{LinkStart.x[2], LinkStart.z[2]}), (XZ{LinkEnd.x[1], LinkEnd.z[1]}));
  }
}

TEST_F(ArmTest, NumberOutsideOneToThreeDoesNothing) {
  for (uint8_t link : {0, 4, 255}) {
    SCOPED_TRACE(static_cast<int>(link));
    EXPECT_EQ(trace_.Of([&] { DrawLink(link); }), Lines{});
  }
  // Link 1 keeps its starting joint, and the end of slot 4 and the start of slot 5, which drawing
  // a link 4 would fill, stay 0.
  EXPECT_EQ(LinkStart.x[1], 0);
  EXPECT_EQ(LinkStart.z[1], 60);
  EXPECT_EQ(LinkEnd.z[4], 0);
  EXPECT_EQ(LinkStart.z[5], 0);
}

}  // namespace
