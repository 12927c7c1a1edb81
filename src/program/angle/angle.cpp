/*
 * Defines the shared angles, which the frame loop updates and DrawScene reads.
 */
#include "program/angle/angle.h"

double Angle[4] = {0.0, 0.0, 0.0, 0.0};
