/*
 * Keeps a borrowed pointer that must be set non-null before CurrentFrontEnd dereferences it.
 */
#include "pc/plugged_front_end.h"

#include <cassert>

namespace pc {
namespace {

FrontEnd* current = nullptr;

}  // namespace

void SetFrontEnd(FrontEnd* frontEnd) {
  current = frontEnd;
}

FrontEnd& CurrentFrontEnd() {
  assert(current != nullptr);
  return *current;
}

}  // namespace pc
