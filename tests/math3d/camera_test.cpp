#include "program/math3d/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "math3d/trace_recorder.h"
#include "program/display/display.h"

namespace {

using Lines = std::vector<std::string>;

std::string Pixel(int x, int y, int colour) {
  return "PutPixel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(colour);
}

std::string Colour(int colour) {
  return "SetColor " + std::to_string(colour);
}

// The start-up camera: distance 75, Observer (0, 0, 150), the identity view.
class CameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMath3dState();
    YScale = 1.0;
    SetupCamera(75.0);
    SetObserver(0.0, 0.0, 150.0);
  }
  void TearDown() override { ResetMath3dState(); }

  TraceRecorder trace_;
};

TEST_F(CameraTest, SetupGivesTheStartUpValues) {
  EXPECT_EQ(ProjDistance, 1500.0);
  EXPECT_EQ(ViewMatrix.e, IdentityMatrix.e);
  const double rows[3][3] = {
      {0.99591495, 0.09029629, 0},
      {-0.09029629, 0.99591495, 0},
      {0, 0, 1},
  };
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(StereoMatrix(r, c), rows[r - 1][c - 1], 5e-9);
  }
  EXPECT_NEAR(std::atan2(StereoMatrix(2, 1), StereoMatrix(1, 1)) * 180.0 / 3.14159265358830,
              -5.180652572, 1e-9);
}

TEST_F(CameraTest, SetupCameraClearsAnEarlierObserver) {
  SetObserver(1.0, 2.0, 3.0);
  SetupCamera(75.0);
  EXPECT_EQ(Observer.x, 0.0);
  EXPECT_EQ(Observer.y, 0.0);
  EXPECT_EQ(Observer.z, 0.0);
}

TEST_F(CameraTest, RefusesADistanceOfZeroOrLess) {
  RotateView(3, 20.0);
  const Matrix3 view = ViewMatrix;
  const Matrix3 stereo = StereoMatrix;
  for (double distance : {0.0, -0.0, -75.0, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(distance);
    SetupCamera(distance);
    EXPECT_EQ(ProjDistance, 1500.0);
    EXPECT_EQ(StereoMatrix.e, stereo.e);
    EXPECT_EQ(ViewMatrix.e, view.e);
    EXPECT_EQ(Observer.z, 150.0);
  }
}

TEST_F(CameraTest, PointPlotsLeftEyeInRedThenRightEyeInLightGreen) {
  struct Case {
    double x, y, z;
    int leftX, leftY, rightX, rightY;
  };
  const Case cases[] = {
      // scene point      left pixel     right pixel
      {0, 0, 150, /**/ 320, 175, /**/ 320, 175},     // the observer: the centre
      {0, 0, 0, /**/ 320, 325, /**/ 320, 325},       // the origin on the floor
      {0, 0, 250, /**/ 320, 75, /**/ 320, 75},       // on the vertical axis
      {0, 1500, 150, /**/ 320, 175, /**/ 388, 175},  // beyond: further right
      {0, -750, 150, /**/ 320, 175, /**/ 185, 175},  // in front: further left
      {100, 300, 250, /**/ 403, 92, /**/ 426, 91},   // right-eye height differs too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    const Lines expected = {Colour(4), Pixel(c.leftX, c.leftY, 4), Colour(10),
                            Pixel(c.rightX, c.rightY, 10)};
    EXPECT_EQ(trace_.Of([&] { Point3D(c.x, c.y, c.z, 1); }), expected);
  }
}

TEST_F(CameraTest, SegmentDrawsLeftEyeInRedThenRightEyeInGreen) {
  const Lines expected = {Colour(4), "Line 220 175 420 175", Colour(2), "Line 221 175 420 175"};
  EXPECT_EQ(trace_.Of([] { Line3D(-100, 0, 150, 100, 0, 150, 1); }), expected);
}

TEST_F(CameraTest, ColourByteGivesBothImagesColours) {
  struct Case {
    uint8_t colour;
    int left, rightLine, rightPoint;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 4, 2, 10}, {7, 7, 2, 10}, {10, 10, 2, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.colour));
    const Lines point = {Colour(c.left), Pixel(320, 175, c.left), Colour(c.rightPoint),
                         Pixel(320, 175, c.rightPoint)};
    EXPECT_EQ(trace_.Of([&] { Point3D(0, 0, 150, c.colour); }), point);
    const Lines segment = {Colour(c.left), "Line 220 175 420 175", Colour(c.rightLine),
                           "Line 221 175 420 175"};
    EXPECT_EQ(trace_.Of([&] { Line3D(-100, 0, 150, 100, 0, 150, c.colour); }), segment);
  }
}

TEST_F(CameraTest, ProjectsThroughTheViewRotation) {
  RotateView(3, 90.0);  // (0, -100, 0) relative to the observer turns to (100, 0, 0)
  const Lines expected = {Colour(4), Pixel(420, 175, 4), Colour(10), Pixel(420, 175, 10)};
  EXPECT_EQ(trace_.Of([] { Point3D(0, -100, 150, 1); }), expected);
}

TEST_F(CameraTest, YScaleStretchesProjectedHeights) {
  YScale = 2.0;
  const Lines expected = {Colour(4), Pixel(320, 375, 4), Colour(10), Pixel(320, 375, 10)};
  EXPECT_EQ(trace_.Of([] { Point3D(0, 0, 50, 1); }), expected);
  YScale = 1.0;
}

TEST_F(CameraTest, ScreenLineRoundsHalvesAwayFromZero) {
  struct Case {
    double x1, y1, x2, y2;
    std::string line;
  };
  const Case cases[] = {
      {0.5, 0.5, -0.5, -0.5, "Line 321 174 319 176"},
      {1.5, 2.5, -1.5, -2.5, "Line 322 172 318 178"},
      {0.49999, -0.49999, 2.4, -2.6, "Line 320 175 322 178"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(trace_.Of([&] { ScreenLine(c.x1, c.y1, c.x2, c.y2, 5); }),
              (Lines{Colour(5), c.line}));
  }
}

// A segment that reaches beyond the 16-bit pixel range is cut back along
// itself to the range, so the line keeps its direction; ends in the range stay.
TEST_F(CameraTest, ScreenLineCutsASegmentBeyondSixteenBitsBackAlongItself) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    Lines lines;
  };
  const Case cases[] = {
      {"both ends on the range's corners",
       32447.0,
       -32592.0,
       -33088.0,
       32943.0,
       {Colour(1), "Line 32767 32767 -32768 -32768"}},
      {"one beyond each corner, cut back to them",
       32448.0,
       -32593.0,
       -33089.0,
       32944.0,
       {Colour(1), "Line 32767 32767 -32768 -32768"}},
      {"both ends far out: the cut line still runs through the centre",
       -1e6,
       -1e6,
       1e6,
       1e6,
       {Colour(1), "Line -32272 32767 32767 -32272"}},
      {"wholly beyond the range", 40000.0, 0.0, 50000.0, 100.0, {Colour(1)}},
      {"an end without a value", 1e300, -1e300, -inf, inf, {Colour(1)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(trace_.Of([&] { ScreenLine(c.x1, c.y1, c.x2, c.y2, 1); }), c.lines);
  }
}

struct PixelLine {
  int x1, y1, x2, y2;
};

PixelLine ParseLine(const std::string& line) {
  PixelLine p{};
  std::istringstream in(line);
  std::string word;
  in >> word >> p.x1 >> p.y1 >> p.x2 >> p.y2;
  EXPECT_EQ(word, "Line");
  return p;
}

// An end just in front of the centre of projection lands far beyond the
// range. From the screen centre towards (10, 20) in view coordinates, the
// left eye's line climbs 2 pixels a column; the right eye's keeps the turned
// view's direction. Clamping each end on its own drew them at about -1 and -1.
TEST_F(CameraTest, SegmentToANearlyInfiniteEndKeepsItsSlope) {
  const Lines drawn = trace_.Of([] { Line3D(0, 0, 150, 10, -1499.99, 170, 1); });
  ASSERT_EQ(drawn.size(), 4u);
  const PixelLine left = ParseLine(drawn[1]);
  const PixelLine right = ParseLine(drawn[3]);
  EXPECT_EQ(left.x1, 320);
  EXPECT_EQ(left.y1, 175);
  EXPECT_NEAR(static_cast<double>(left.y2 - left.y1) / (left.x2 - left.x1), -2.0, 1e-4);
  // The right eye sees (10, -1499.99, 20) turned: x 10 cos a - 1499.99 sin a, z 20.
  const double turnedX = 0.99591495 * 10.0 - 0.09029629 * 1499.99;
  EXPECT_EQ(right.x1, 320);
  EXPECT_EQ(right.y1, 175);
  EXPECT_NEAR(static_cast<double>(right.y2 - right.y1) / (right.x2 - right.x1), -20.0 / turnedX,
              1e-4);
}

// Depth -1500 is the centre of projection.
TEST_F(CameraTest, PointAtOrBehindTheEyeIsNotDrawn) {
  EXPECT_EQ(trace_.Of([] { Point3D(0, -3000, 150, 1); }), Lines{});
  EXPECT_EQ(trace_.Of([] { Point3D(0, -1500, 900, 1); }).size(), 2u)  // right eye only
      << "the left eye's divisor is exactly 0";
}

TEST_F(CameraTest, PointJustInFrontOfTheEyeSaturates) {
  // Left eye: depth -1499.9, scale 15000; the right eye sees it behind itself.
  const Lines expected = {Colour(4), Pixel(32767, 175, 4)};
  EXPECT_EQ(trace_.Of([] { Point3D(1000, -1499.9, 150, 1); }), expected);
}

TEST_F(CameraTest, SegmentWithAnEndBehindTheEyeIsLeftOut) {
  EXPECT_EQ(trace_.Of([] { Line3D(-100, 0, 150, 100, -3000, 150, 1); }), Lines{});
  EXPECT_EQ(trace_.Of([] { Line3D(0, -1500, 150, 100, 0, 150, 1); }).size(), 2u)
      << "only the right eye has both ends in front";
}

}  // namespace
