// The part of a page that a look at its changes found changed, as one
// rectangle: what a front end hands its canvas or texture in one piece.
#pragma once

#include <cstdint>

#include "hosts/shared/picture/layout.h"

namespace frontend {

// The smallest rectangle around every marked block of a width x height page
// (blocks in the layout of pc::PageBlockMarks); all zero when none is marked.
Rect ChangedBounds(const uint64_t* blocks, int width, int height);

}  // namespace frontend
