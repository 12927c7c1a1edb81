#include "frontend/options/message_text.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

TEST(InternalFailureText, OutOfMemorySaysSoAndOtherFailuresKeepTheirWords) {
  EXPECT_EQ(frontend::InternalFailureText(std::bad_alloc()),
            "out of memory; the run was abandoned");
  EXPECT_EQ(frontend::InternalFailureText(std::bad_array_new_length()),
            "out of memory; the run was abandoned");
  EXPECT_EQ(frontend::InternalFailureText(std::runtime_error("the table is broken")),
            "the table is broken");
}

}  // namespace
