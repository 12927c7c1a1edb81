// The camera and the only path from the scene to the screen: every point and
// segment is projected for the left eye, turned by StereoMatrix for the right
// eye, and drawn in red (left) then green (right).
#pragma once

#include <cstdint>

#include "program/math3d/matrix.h"

extern Matrix3 StereoMatrix;  // left-eye view -> right-eye view, about axis 3
extern Vector3 Observer;      // the scene point drawn at the screen centre
extern double ProjDistance;   // centre of projection to view origin, along the depth

// ProjDistance := 20 * distance; StereoMatrix := the turn for eyes 6.8 apart at
// that distance; ViewMatrix := identity; Observer := (0, 0, 0).
// A distance <= 0 (or NaN) is refused: the camera keeps its former values.
void SetupCamera(double distance);

void SetObserver(double x, double y, double z);

// Colour 1 draws the left image in 4 (red) and the right one in 10 (light
// green); 0 draws both in 0; any other c draws the left in c, the right in 10.
void Point3D(double x, double y, double z, uint8_t colour);

// As Point3D, with the right image of a segment in 2 (green).
void Line3D(double x1, double y1, double z1, double x2, double y2, double z2, uint8_t colour);

// One projected segment, relative to the screen centre with y up, in colour.
// What lies beyond the 16-bit pixel range is cut off along the segment.
void ScreenLine(double x1, double y1, double x2, double y2, uint8_t colour);

// Puts ViewMatrix and the camera back to their load-time values (all zero).
void ResetMath3dState();
