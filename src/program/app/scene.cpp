#include "program/app/scene.h"

#include "program/angle/angle.h"
#include "program/math3d/camera.h"
#include "program/model/model.h"

namespace {

constexpr double kModelScale = 1.0;
constexpr double kViewingDistance = 75.0;  // ProjDistance 1500
constexpr double kObserverHeight = 150.0;
constexpr uint8_t kBoxNumber = 1;

}  // namespace

void SetupScene() {
  Scale = kModelScale;
  SetupCamera(kViewingDistance);
  RotateView(1, 0.0);
  RotateView(2, 0.0);
  RotateView(3, 0.0);
  SetObserver(0.0, 0.0, kObserverHeight);
  BuildModel();
}

// The box is drawn before the scene turn, so it stays still while the pedestal
// and the arm turn. The turn is undone by its opposite, not by saving the view,
// so the rounding of the two rotations builds up in ViewMatrix over the run.
void DrawScene() {
  DrawBox(kBoxNumber);
  RotateView(3, Angle[0]);
  DrawPedestal();
  DrawLink(1);
  DrawLink(2);
  DrawLink(3);
  RotateView(3, -Angle[0]);
}
