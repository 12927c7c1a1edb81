// Hours of running in one go: the view turn and its undoing, applied a
// million times, must leave the view a rotation and the still box in place.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fake_front_end.h"
#include "pc/graph.h"
#include "pc/machine.h"
#include "program/app/main_procedure.h"
#include "program/app/scene.h"
#include "program/display/display.h"
#include "program/math3d/camera.h"
#include "program/math3d/matrix.h"
#include "program/model/model.h"

namespace {

class LongRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::ResetMachine(&frontEnd);
    ResetDisplayState();
    ResetMainState();
    ResetMath3dState();
    ResetModelState();
    InitEgaMode();
    InitPageFlip();
    SetupScene();
  }

  // The pixels DrawBox leaves on a cleared page with the view as it is now.
  static std::vector<uint8_t> BoxPicture() {
    pc::ClearDevice();
    DrawBox(1);
    const uint8_t* page = pc::PageData(pc::ActivePage());
    return std::vector<uint8_t>(page, page + pc::kMaxWidth * 350);
  }

  // Largest deviation of ViewMatrix times its transpose from the identity.
  static double OrthonormalError() {
    double worst = 0.0;
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j) {
        double dot = 0.0;
        for (int k = 1; k <= 3; ++k) dot += ViewMatrix(i, k) * ViewMatrix(j, k);
        worst = std::max(worst, std::abs(dot - (i == j ? 1.0 : 0.0)));
      }
    }
    return worst;
  }

  FakeFrontEnd frontEnd;
};

TEST_F(LongRunTest, AMillionHeldLeftButtonFramesKeepTheViewARotationAndTheBoxStill) {
  const std::vector<uint8_t> freshBox = BoxPicture();
  constexpr int kFrames = 1'000'000;
  double angle = 0.0;
  for (int frame = 0; frame < kFrames; ++frame) {
    angle = angle + 5.0;  // as the held left button turns it, without bound
    RotateView(3, angle);
    RotateView(3, -angle);
  }
  EXPECT_EQ(angle, 5.0e6);
  EXPECT_LT(OrthonormalError(), 1e-9);
  EXPECT_EQ(ViewMatrix(3, 3), 1.0) << "turns about the vertical axis leave it alone";
  EXPECT_EQ(BoxPicture(), freshBox);
}

}  // namespace
