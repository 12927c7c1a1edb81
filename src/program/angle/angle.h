// The joint angles, the main procedure's state that the arm's links read as
// they are drawn: through this header alone, not the main procedure's.
#pragma once

extern double Angle[4];  // [0] scene turn, [1..3] link directions, degrees
