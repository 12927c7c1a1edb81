/*
 * Ranks what changed: a new layout outranks an exposed window, which outranks a changed picture.
 */
#include "hosts/shared/picture/present_plan.h"

namespace frontend {

PresentAction PlanPresent(bool pictureChanged, bool windowExposed, bool layoutChanged) {
  if (layoutChanged) return PresentAction::kRedraw;
  if (windowExposed) return PresentAction::kRepeat;
  return pictureChanged ? PresentAction::kChanges : PresentAction::kNothing;
}

}  // namespace frontend
