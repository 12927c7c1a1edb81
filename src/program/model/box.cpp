#include "program/math3d/camera.h"
#include "program/model/model.h"

namespace {

struct Edge {
  int from, to;
};

// Bottom face, top face, then the uprights from the top down. Later edges win
// on shared pixels, so this order fixes the picture.
constexpr Edge kBoxEdges[12] = {
    {1, 2}, {2, 3}, {3, 4}, {4, 1},  // bottom
    {5, 6}, {6, 7}, {7, 8}, {8, 5},  // top
    {5, 1}, {6, 2}, {7, 3}, {8, 4},  // uprights
};

}  // namespace

void DrawBox(uint8_t box) {
  if (box > kMaxBox) return;
  for (const Edge& edge : kBoxEdges) {
    const BoxRows& a = BoxPoints[edge.from];
    const BoxRows& b = BoxPoints[edge.to];
    Line3D(a.x[box], a.y[box], a.z[box], b.x[box], b.y[box], b.z[box], 1);
  }
}
