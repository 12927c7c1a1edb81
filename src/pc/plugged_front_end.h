// The front end plugged into the PC, which its devices call: the PC's own
// side of the seam, which no front end sees.
#pragma once

#include "pc/frontend.h"

namespace pc {

void SetFrontEnd(FrontEnd* frontEnd);
FrontEnd& CurrentFrontEnd();

}  // namespace pc
