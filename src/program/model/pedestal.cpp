#include "program/math3d/camera.h"
#include "program/model/model.h"

namespace {

// The segment from corner k1 at level i1 to corner k2 at level i2.
void Segment(int k1, int i1, int k2, int i2) {
  const LevelRows& a = PedestalPoints[k1];
  const LevelRows& b = PedestalPoints[k2];
  Line3D(a.x[i1], a.y[i1], a.z[i1], b.x[i2], b.y[i2], b.z[i2], 1);
}

void Outline(int level) {
  Segment(1, level, 2, level);
  Segment(2, level, 3, level);
  Segment(3, level, 4, level);
  Segment(4, level, 1, level);
}

void SlantedEdges(int lowerLevel, int upperLevel) {
  for (int corner = 1; corner <= 4; ++corner) Segment(corner, lowerLevel, corner, upperLevel);
}

}  // namespace

// Levels 2 and 3 share height 30 and are never joined: they outline the ledge.
void DrawPedestal() {
  for (int level = 1; level <= 4; ++level) Outline(level);
  SlantedEdges(1, 2);
  SlantedEdges(3, 4);
}
