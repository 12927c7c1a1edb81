// What a retrace sends to the host's display, from what changed.
#pragma once

namespace frontend {

// What a retrace sends to the window.
enum class PresentAction {
  kNothing,  // the window shows the picture as it is: send nothing
  kChanges,  // the parts of the picture that changed
  kRepeat,   // the whole picture, changed or not (the window lost what it showed)
  kRedraw,   // the whole picture made afresh (the window's size or surface is new)
};
PresentAction PlanPresent(bool pictureChanged, bool windowExposed, bool layoutChanged);

}  // namespace frontend
