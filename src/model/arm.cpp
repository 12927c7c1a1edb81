#include <cmath>

#include "app/main_procedure.h"
#include "math3d/camera.h"
#include "math3d/real.h"
#include "model/model.h"

namespace {

// A little below pi / 180; the arm's joints depend on this very value.
constexpr double DegToRad = 0.0174532;

int16_t AlongX(int16_t base, int16_t length, double angleDeg) {
  return SaturateInt16(base + Trunc(length * std::cos(angleDeg * DegToRad)));
}

int16_t AlongZ(int16_t base, int16_t length, double angleDeg) {
  return SaturateInt16(base + Trunc(length * std::sin(angleDeg * DegToRad)));
}

// Each store reads the integers stored before it: the corners beyond the end
// joint and the next link's start come from the truncated end joint.
void PlaceLink(int a, double t) {
  const int16_t r1 = LinkStartRadius[a];
  const int16_t r2 = LinkEndRadius[a];
  const int16_t length = LinkLength[a];
  LinkCorners[1].x[a] = AlongX(LinkStart.x[a], r1, t + 135.0);
  LinkCorners[1].z[a] = AlongZ(LinkStart.z[a], r1, t + 135.0);
  LinkCorners[2].x[a] = AlongX(LinkStart.x[a], r1, t - 135.0);
  LinkCorners[2].z[a] = AlongZ(LinkStart.z[a], r1, t - 135.0);
  LinkEnd.x[a] = AlongX(LinkStart.x[a], length, t);
  LinkEnd.z[a] = AlongZ(LinkStart.z[a], length, t);
  LinkCorners[3].x[a] = AlongX(LinkEnd.x[a], r2, t - 45.0);
  LinkCorners[3].z[a] = AlongZ(LinkEnd.z[a], r2, t - 45.0);
  LinkCorners[4].x[a] = AlongX(LinkEnd.x[a], r2, t + 45.0);
  LinkCorners[4].z[a] = AlongZ(LinkEnd.z[a], r2, t + 45.0);
  LinkStart.x[a + 1] = LinkEnd.x[a];
  LinkStart.z[a + 1] = LinkEnd.z[a];
}

// The outline between corners k and k + 1 (4 back to 1) at depth y.
void OutlineEdge(int a, int k, double y) {
  const LinkRows& from = LinkCorners[k];
  const LinkRows& to = LinkCorners[k % 4 + 1];
  Line3D(from.x[a], y, from.z[a], to.x[a], y, to.z[a], 1);
}

void DrawPlacedLink(int a) {
  const double h = LinkHalfWidth[a];
  for (int k = 1; k <= 4; ++k) {
    const LinkRows& corner = LinkCorners[k];
    Line3D(corner.x[a], h, corner.z[a], corner.x[a], -h, corner.z[a], 1);
  }
  for (int k = 1; k <= 4; ++k) OutlineEdge(a, k, h);
  for (int k = 1; k <= 4; ++k) OutlineEdge(a, k, -h);
  Point3D(LinkStart.x[a], 0.0, LinkStart.z[a], 1);
  Point3D(LinkEnd.x[a], 0.0, LinkEnd.z[a], 1);
}

}  // namespace

void DrawLink(uint8_t link) {
  if (link < 1 || link > 3) return;
  PlaceLink(link, Angle[link]);
  DrawPlacedLink(link);
}
