#include "math3d/camera.h"

#include <cmath>

#include "display/display.h"
#include "math3d/real.h"
#include "pc/graph.h"

Matrix3 StereoMatrix{};
Vector3 Observer{};
double ProjDistance = 0.0;

namespace {

constexpr double kEyeSeparation = 6.8;  // in the unit of the viewing distance
constexpr double kCentreX = 320.0;
constexpr double kCentreY = 175.0;

// A point projected for one eye, relative to the screen centre, y up.
// A point at or behind the centre of projection has no image.
struct Projected {
  double x = 0.0;
  double y = 0.0;
  bool visible = false;
};

Vector3 ViewCoordinates(double x, double y, double z) {
  Vector3 v;
  MatVec(x - Observer.x, y - Observer.y, z - Observer.z, ViewMatrix, v.x, v.y, v.z);
  return v;
}

Vector3 RightEye(const Vector3& v) {
  Vector3 w;
  MatVec(v.x, v.y, v.z, StereoMatrix, w.x, w.y, w.z);
  return w;
}

Projected Project(const Vector3& v) {
  const double divisor = (v.y / ProjDistance) + 1.0;
  if (!(divisor > 0.0)) return {};
  const double f = 1.0 / divisor;
  return {f * v.x, (f * v.z) * YScale, true};
}

int16_t PixelX(double x) {
  return SaturateInt16(Round(x) + kCentreX);
}
int16_t PixelY(double y) {
  return SaturateInt16(kCentreY - Round(y));
}

uint8_t LeftColour(uint8_t colour) {
  return colour == 1 ? 4 : colour;
}
uint8_t RightColour(uint8_t left, uint8_t shown) {
  return left == 0 ? 0 : shown;
}

void PlotPoint(const Projected& p, uint8_t colour) {
  if (!p.visible) return;
  pc::SetColor(colour);
  pc::PutPixel(PixelX(p.x), PixelY(p.y), colour);
}

// A segment with an end at or behind the centre of projection is left out
// whole for that eye: the scene never comes near it, so no clipping is done.
void PlotSegment(const Projected& a, const Projected& b, uint8_t colour) {
  if (!a.visible || !b.visible) return;
  ScreenLine(a.x, a.y, b.x, b.y, colour);
}

}  // namespace

void SetupCamera(double distance) {
  if (!(distance > 0.0)) return;
  ProjDistance = 20.0 * distance;
  const double stereoDeg = ((-std::atan(kEyeSeparation / distance)) / Pi) * 180.0;
  RotationMatrix(3, stereoDeg, StereoMatrix);
  ViewMatrix = IdentityMatrix;
  Observer = {0.0, 0.0, 0.0};
}

void SetObserver(double x, double y, double z) {
  Observer = {x, y, z};
}

void Point3D(double x, double y, double z, uint8_t colour) {
  const Vector3 v = ViewCoordinates(x, y, z);
  const uint8_t left = LeftColour(colour);
  PlotPoint(Project(v), left);
  PlotPoint(Project(RightEye(v)), RightColour(left, 10));
}

void Line3D(double x1, double y1, double z1, double x2, double y2, double z2, uint8_t colour) {
  const Vector3 va = ViewCoordinates(x1, y1, z1);
  const Vector3 vb = ViewCoordinates(x2, y2, z2);
  const uint8_t left = LeftColour(colour);
  PlotSegment(Project(va), Project(vb), left);
  PlotSegment(Project(RightEye(va)), Project(RightEye(vb)), RightColour(left, 2));
}

void ScreenLine(double x1, double y1, double x2, double y2, uint8_t colour) {
  pc::SetColor(colour);
  pc::Line(PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2));
}

void ResetMath3dState() {
  ViewMatrix = {};
  StereoMatrix = {};
  Observer = {};
  ProjDistance = 0.0;
}
