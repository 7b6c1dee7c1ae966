/*
 * Checks that the error functions push the current code, text and file onto the value stack, and
 * that after Clear they push 0 and an empty text, leaving the stack empty.
 */
#include "runtime/error_functions.h"

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "runtime/value_stack.h"

namespace kv {
namespace {

TEST(ErrorFunctions, LeaveTheCurrentErrorOnTheValueStack) {
  SetMessageOverride(35, "  Gone");
  PostForFile(35, "/data/Kvora_P.QDB");
  ErrorCodeFunction();
  ErrorFunction();
  ErrorFileFunction();
  EXPECT_EQ(PopString(), "/data/Kvora_P.QDB");
  EXPECT_EQ(PopString(), "Gone");
  EXPECT_EQ(PopLong(), 35);
  ClearMessageOverrides();
  Clear();
  ErrorCodeFunction();
  ErrorFunction();
  EXPECT_EQ(PopString(), "");
  EXPECT_EQ(PopLong(), 0);
  EXPECT_EQ(ValueStackDepth(), 0);
}

}  // namespace
}  // namespace kv
