/*
 * Narrows a real to 16 bits, catching NaN first because it would fail both range comparisons and
 * reach the cast.
 */
#include "program/math3d/real.h"

#include <limits>

int16_t SaturateInt16(double whole) {
  constexpr double kLow = std::numeric_limits<int16_t>::min();
  constexpr double kHigh = std::numeric_limits<int16_t>::max();
  if (std::isnan(whole)) return 0;
  if (whole <= kLow) return std::numeric_limits<int16_t>::min();
  if (whole >= kHigh) return std::numeric_limits<int16_t>::max();
  return static_cast<int16_t>(whole);
}
