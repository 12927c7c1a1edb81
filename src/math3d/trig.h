// Sin, Cos and ArcTan in radians, the same to the last bit on every platform:
// the C libraries of Linux, Windows and the browser round their own ways, so
// the program carries its own. Each is worked out in double-double arithmetic
// (about 106 bits) and rounded once, so the result is the nearest double to
// the true value but for arguments a hair from a rounding boundary.
#pragma once

double Sin(double x);
double Cos(double x);
double ArcTan(double x);
