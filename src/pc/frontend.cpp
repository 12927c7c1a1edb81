#include "pc/frontend.h"

#include <cassert>

namespace pc {
namespace {
FrontEnd* current = nullptr;
}

void SetFrontEnd(FrontEnd* frontEnd) {
  current = frontEnd;
}

FrontEnd& CurrentFrontEnd() {
  assert(current != nullptr);
  return *current;
}

}  // namespace pc
