// Conversions of reals to whole numbers, shared by the projection and the model.
#pragma once

#include <cmath>
#include <cstdint>

// The nearest whole number, halves away from zero (2.5 -> 3, -2.5 -> -3).
inline double Round(double x) {
  return std::round(x);
}

// The whole part, toward zero (-17.68 -> -17).
inline double Trunc(double x) {
  return std::trunc(x);
}

// A whole real as a signed 16-bit integer. Values beyond the range give the
// nearest end of it and NaN gives 0, so no conversion is ever undefined.
int16_t SaturateInt16(double whole);
