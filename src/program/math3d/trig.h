// Sin, Cos and ArcTan in radians, the same to the last bit on every platform:
// the C libraries of Linux, Windows and the browser round their own ways, so
// the program carries its own. Each is worked out in double-double arithmetic
// (about 106 bits; the series' small terms in doubles where a bound on their
// error shows that they cannot change the rounding) and rounded once, so the
// result is the nearest double to the true value but for arguments a hair
// from a rounding boundary. That holds for Sin and Cos of arguments up to
// 2^60 in size (the program's are below 100; beyond 2^60 they are the C
// library's) and for ArcTan of any.
#pragma once

double Sin(double x);
double Cos(double x);
// Both, from one reduction of the argument.
void SinCos(double x, double& sine, double& cosine);
double ArcTan(double x);
