#include "program/math3d/camera.h"

#include <algorithm>
#include <cmath>

#include "pc/graph.h"
#include "program/display/display.h"
#include "program/math3d/real.h"
#include "program/math3d/trig.h"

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

// The projected coordinates, relative to the screen centre, whose pixels
// Round(x) + 320 and 175 - Round(y) are signed 16-bit integers.
constexpr double kMinX = -32768.0 - kCentreX;
constexpr double kMaxX = 32767.0 - kCentreX;
constexpr double kMinY = kCentreY - 32767.0;
constexpr double kMaxY = kCentreY + 32768.0;

struct ScreenSegment {
  double x1, y1, x2, y2;
};

// Where a segment reaches beyond the pixel range, its ends are moved along
// the segment itself to where it leaves the range, in reals and before any
// rounding: clamping each coordinate on its own would turn the line. Ends in
// the range stay exactly as they are. False when no part of the segment lies
// in the range, or an end is not a number at all.
bool FitToPixelRange(ScreenSegment& s) {
  if (!std::isfinite(s.x1) || !std::isfinite(s.y1) || !std::isfinite(s.x2) ||
      !std::isfinite(s.y2)) {
    return false;
  }
  const double dx = s.x2 - s.x1;
  const double dy = s.y2 - s.y1;
  if (!std::isfinite(dx) || !std::isfinite(dy)) return false;
  // The share of the way from end 1 to end 2 where the segment enters and
  // leaves the range, narrowed by each of the four limits in turn.
  double enter = 0.0;
  double leave = 1.0;
  auto limit = [&](double towards, double room) {  // the segment stays where towards * t <= room
    if (towards == 0.0) return room >= 0.0;
    const double t = room / towards;
    if (towards < 0.0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
    return enter <= leave;
  };
  if (!limit(-dx, s.x1 - kMinX) || !limit(dx, kMaxX - s.x1) || !limit(-dy, s.y1 - kMinY) ||
      !limit(dy, kMaxY - s.y1)) {
    return false;
  }
  const ScreenSegment whole = s;
  if (enter > 0.0) {
    s.x1 = whole.x1 + enter * dx;
    s.y1 = whole.y1 + enter * dy;
  }
  if (leave < 1.0) {
    s.x2 = whole.x1 + leave * dx;
    s.y2 = whole.y1 + leave * dy;
  }
  return true;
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
  const double stereoDeg = ((-ArcTan(kEyeSeparation / distance)) / Pi) * 180.0;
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
  ScreenSegment s{x1, y1, x2, y2};
  if (!FitToPixelRange(s)) return;  // no part of it can reach the screen
  pc::Line(PixelX(s.x1), PixelY(s.y1), PixelX(s.x2), PixelY(s.y2));
}

void ResetMath3dState() {
  ViewMatrix = {};
  StereoMatrix = {};
  Observer = {};
  ProjDistance = 0.0;
}
