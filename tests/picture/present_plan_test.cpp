/*
 * Checks how PlanPresent picks one action from three flags.
 */
#include "hosts/shared/picture/present_plan.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

TEST(PlanPresent, SendsNothingWhenThePictureAndTheWindowAreAsShown) {
  struct Case {
    bool changed, exposed, layout;
    PresentAction expected;
  };
  // A layout change outranks exposure, which outranks a changed picture: changed and exposed
  // together give kRepeat, and with layout set as well the answer is kRedraw.
  const Case cases[] = {
      {false, false, false, PresentAction::kNothing}, {true, false, false, PresentAction::kChanges},
      {false, true, false, PresentAction::kRepeat},   {true, true, false, PresentAction::kRepeat},
      {false, false, true, PresentAction::kRedraw},   {true, true, true, PresentAction::kRedraw},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlanPresent(c.changed, c.exposed, c.layout), c.expected)
        << "changed " << c.changed << ", exposed " << c.exposed << ", layout " << c.layout;
  }
}

}  // namespace
}  // namespace frontend
