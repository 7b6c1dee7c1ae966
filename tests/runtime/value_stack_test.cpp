/*
 * Exercises the value stack: strings and numbers pop in reverse order of pushing and convert
 * between the two forms, and pushes beyond kValueStackSlots are dropped. Each thread sees its own
 * stack, and popping an empty one ends the process with code 2 and an internal-error message.
 */
#include "runtime/value_stack.h"

#include <gtest/gtest.h>

#include <thread>

namespace kv {
namespace {

TEST(ValueStack, PopsInReverseOrderAndConvertsBetweenClasses) {
  PushString("12.5abc");
  PushNumber(3);
  PushNumber(0.25);
  PushString("text");
  EXPECT_EQ(ValueStackDepth(), 4);
  EXPECT_EQ(PopString(), "text");
  EXPECT_EQ(PopString(), "0.25");
  EXPECT_EQ(PopString(), "3");
  // The first value, pushed as "12.5abc", pops as 12.5: only its leading numeric part is kept.
  EXPECT_DOUBLE_EQ(PopNumber(), 12.5);
  EXPECT_EQ(ValueStackDepth(), 0);
}

TEST(ValueStack, PushOntoAFullStackIsIgnored) {
  for (int i = 0; i < kValueStackSlots + 5; ++i)
    PushLong(i);
  EXPECT_EQ(ValueStackDepth(), kValueStackSlots);
  EXPECT_EQ(PopLong(), kValueStackSlots - 1);
  while (ValueStackDepth() > 0)
    PopLong();
}

TEST(ValueStack, EachThreadHasItsOwn) {
  PushString("main");
  std::thread other([] {
    EXPECT_EQ(ValueStackDepth(), 0);
    PushString("other");
    EXPECT_EQ(PopString(), "other");
  });
  other.join();
  EXPECT_EQ(PopString(), "main");
}

TEST(ValueStackDeathTest, PopFromAnEmptyStackIsAnInternalError) {
  EXPECT_EXIT(PopString(), ::testing::ExitedWithCode(2),
              "Runtime error: Internal error 02 : String Stack Error");
}

}  // namespace
}  // namespace kv
