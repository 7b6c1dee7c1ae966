#include <gtest/gtest.h>

#include <climits>

// Guards the assumptions every layer makes about the platform.
TEST(Platform, IntegersHaveTheWidthsTheFileFormatNeeds) {
  EXPECT_EQ(CHAR_BIT, 8);
  EXPECT_EQ(sizeof(short), 2u);
  EXPECT_EQ(sizeof(int), 4u);
  EXPECT_EQ(sizeof(double), 8u);
  EXPECT_EQ(sizeof(void*), 8u);
}
