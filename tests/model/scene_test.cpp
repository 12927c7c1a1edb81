/*
 * These tests run the whole scene through SetupScene and DrawScene and judge it by the recorded
 * graphics calls. Frames are compared with each other or with the same parts drawn directly,
 * either exactly or within a pixel where rounding may differ. Slices of a trace rely on the fixed
 * drawing order: box, pedestal, then links 1 to 3. Angle[0] turns everything but the box, and the
 * view must return to its starting position after each frame.
 */
#include "program/app/scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "model/model_fixture.h"

namespace {

// The same calls in the same order, every pixel coordinate within one of the
// reference, every colour the same.
void ExpectWithinAPixel(const Lines& actual, const Lines& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    std::istringstream a(actual[i]);
    std::istringstream e(expected[i]);
    std::string callA, callE;
    a >> callA;
    e >> callE;
    ASSERT_EQ(callA, callE) << "line " << i;
    // Only positions get the one-pixel allowance; numbers after them, and those of calls such as
    // SetColor, must match exactly.
    const int coordinates = callA == "Line" ? 4 : callA == "PutPixel" ? 2 : 0;
    int n = 0;
    for (int va, ve; a >> va && e >> ve; ++n) {
      if (n < coordinates) {
        EXPECT_LE(std::abs(va - ve), 1)
            << "line " << i << ": " << actual[i] << " vs " << expected[i];
      } else {
        EXPECT_EQ(va, ve) << "line " << i << ": " << actual[i] << " vs " << expected[i];
      }
    }
  }
}

// Each segment or point leaves four trace lines. The box has 12 segments, the pedestal 24 and a
// link 12 plus two points, giving 48, 96 and 56 lines.
constexpr std::size_t kBoxLines = 4 * 12;
constexpr std::size_t kPedestalLines = 4 * 24;
constexpr std::size_t kLinkLines = 4 * 12 + 4 * 2;

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMath3dState();
    ResetModelState();
    ResetAngles();
    YScale = 1.0;
    SetupScene();
  }
  void TearDown() override {
    ResetMath3dState();
    ResetModelState();
    ResetAngles();
  }

  Lines Frame() {
    return trace_.Of([] { DrawScene(); });
  }

  void SetArm(double a1, double a2, double a3) {
    Angle[1] = a1;
    Angle[2] = a2;
    Angle[3] = a3;
  }

  TraceRecorder trace_;
};

TEST_F(SceneTest, SetupPlacesTheCameraAndBuildsTheModel) {
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(ViewMatrix(r, c), IdentityMatrix(r, c), 1e-15);
  }
  EXPECT_EQ(Observer.x, 0.0);
  EXPECT_EQ(Observer.y, 0.0);
  EXPECT_EQ(Observer.z, 150.0);
  EXPECT_EQ(ProjDistance, 1500.0);
  EXPECT_EQ(Scale, 1.0);
  EXPECT_EQ(PedestalPoints[4].z[4], 80);
  EXPECT_EQ(BoxPoints[3].x[1], -135);
  EXPECT_EQ(LinkLength[1], 120);
}

TEST_F(SceneTest, FrameDrawsBoxPedestalAndLinksInOrderEndingInLightGreen) {
  SetArm(90.0, -90.0, 30.0);
  const Lines frame = Frame();
  // 12 box, 24 pedestal and 3 * 12 link segments make 72, each drawn with two Line calls; the
  // three links' two points each give two PutPixel calls.
  EXPECT_EQ(CountStartingWith(frame, "Line "), 2 * 72);
  EXPECT_EQ(CountStartingWith(frame, "PutPixel "), 2 * 6);
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame[frame.size() - 2], "SetColor 10");

  // Angle[0] is zero here, so drawing the parts without any scene turn must give the identical
  // trace.
  const Lines parts = trace_.Of([] {
    DrawBox(1);
    DrawPedestal();
    DrawLink(1);
    DrawLink(2);
    DrawLink(3);
  });
  EXPECT_EQ(frame, parts);
}

TEST_F(SceneTest, BoxKeepsItsPixelsWhileTheSceneTurns) {
  const Lines still = Frame();
  for (double turnDeg : {37.0, 90.0, -200.0}) {
    SCOPED_TRACE(turnDeg);
    Angle[0] = turnDeg;
    for (int frame = 0; frame < 50; ++frame) {
      const Lines turned = Frame();
      // Turning the view and back leaves rounding residue that carries into the next frame, so a
      // box coordinate may move by one pixel.
      ExpectWithinAPixel(Slice(turned, 0, kBoxLines), Slice(still, 0, kBoxLines));
      // Guards against a turn that does nothing. Even at 90 degrees, where the square pedestal
      // covers itself, corner 1 lands on corner 2's place and the lines change.
      ASSERT_NE(Slice(turned, kBoxLines, kPedestalLines), Slice(still, kBoxLines, kPedestalLines));
    }
  }
}

TEST_F(SceneTest, ViewComesBackAfterEachFrame) {
  Angle[0] = 37.0;
  for (int frame = 0; frame < 1000; ++frame) DrawScene();
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 3; ++c) EXPECT_NEAR(ViewMatrix(r, c), IdentityMatrix(r, c), 1e-12);
  }
}

TEST_F(SceneTest, SceneAngleEntersOnlyThroughSineAndCosine) {
  SetArm(45.0, -30.0, 10.0);
  Angle[0] = 90.0;
  const Lines quarter = Frame();
  // Restores the view and clears all angles, so the arm has to be set again. 450 is 360 + 90, the
  // same quarter turn apart from rounding.
  SetUp();
  SetArm(45.0, -30.0, 10.0);
  Angle[0] = 450.0;
  ExpectWithinAPixel(Frame(), quarter);
}

// With the scene turned a quarter about the vertical, link 1 laid along +x
// ends at (119, 0, 60) and is seen where (0, 119, 60) is in the unturned view.
TEST_F(SceneTest, ArmTurnsWithTheSceneAboutTheVerticalAxis) {
  SetArm(0.0, 0.0, 0.0);
  Angle[0] = 90.0;
  const Lines frame = Frame();
  // The end joint is the last thing link 1 draws, so its four lines close that link's part of the
  // trace.
  const Lines endJoint = Slice(frame, kBoxLines + kPedestalLines + kLinkLines - 4, 4);
  // DrawScene may leave the view a rounding error away from the identity; the exact comparison
  // needs it clean.
  ViewMatrix = IdentityMatrix;
  EXPECT_EQ(endJoint, trace_.Of([] { Point3D(0, 119, 60, 1); }));
}

}  // namespace
