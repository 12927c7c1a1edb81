#include <algorithm>
#include <cmath>

#include "program/angle/angle.h"
#include "program/math3d/camera.h"
#include "program/math3d/real.h"
#include "program/math3d/trig.h"
#include "program/model/model.h"

namespace {

// A little below pi / 180; the arm's joints depend on this very value.
constexpr double DegToRad = 0.0174532;

struct Joint {
  int16_t x;
  int16_t z;
};

// The share of `offset` that keeps base + Trunc(share * offset) a signed
// 16-bit integer: 1 when the whole of it does.
double ShareThatFits(int16_t base, double offset) {
  const double sum = base + Trunc(offset);
  if (sum >= -32768.0 && sum <= 32767.0) return 1.0;
  const double room = offset > 0.0 ? 32767.0 - base : -32768.0 - base;
  return room / offset;
}

// (x, z) + Trunc(length * (cos, sin) of the angle). Where a sum would leave
// the 16-bit range, the offset is shortened along its own direction until
// both sums fit: clamping each sum on its own would turn the link.
Joint Along(int16_t x, int16_t z, int16_t length, double angleDeg) {
  double sine = 0.0;
  double cosine = 0.0;
  SinCos(angleDeg * DegToRad, sine, cosine);
  double dx = length * cosine;
  double dz = length * sine;
  const double share = std::min(ShareThatFits(x, dx), ShareThatFits(z, dz));
  if (share < 1.0) {
    dx *= share;
    dz *= share;
  }
  return {SaturateInt16(x + Trunc(dx)), SaturateInt16(z + Trunc(dz))};
}

void Store(LinkRows& rows, int a, Joint joint) {
  rows.x[a] = joint.x;
  rows.z[a] = joint.z;
}

// Each store reads the integers stored before it: the corners beyond the end
// joint and the next link's start come from the truncated end joint.
void PlaceLink(int a, double t) {
  const int16_t r1 = LinkStartRadius[a];
  const int16_t r2 = LinkEndRadius[a];
  const int16_t length = LinkLength[a];
  Store(LinkCorners[1], a, Along(LinkStart.x[a], LinkStart.z[a], r1, t + 135.0));
  Store(LinkCorners[2], a, Along(LinkStart.x[a], LinkStart.z[a], r1, t - 135.0));
  Store(LinkEnd, a, Along(LinkStart.x[a], LinkStart.z[a], length, t));
  Store(LinkCorners[3], a, Along(LinkEnd.x[a], LinkEnd.z[a], r2, t - 45.0));
  Store(LinkCorners[4], a, Along(LinkEnd.x[a], LinkEnd.z[a], r2, t + 45.0));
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
