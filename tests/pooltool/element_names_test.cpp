// The names of a file's elements in bimix-pool's messages.
#include <gtest/gtest.h>

#include "pooltool/element_names.h"

namespace {

TEST(ElementNamesTest, NamesEachPartOfTheFile) {
  EXPECT_EQ(ElementName(50, 1), "element 1 of 2601: mean 1");
  EXPECT_EQ(ElementName(50, 57), "element 57 of 2601: standard deviation 7");
  EXPECT_EQ(ElementName(50, 157), "element 157 of 2601: correlation line 2, position 7");
  EXPECT_EQ(ElementName(50, 2600), "element 2600 of 2601: correlation line 50, position 50");
  EXPECT_EQ(ElementName(50, 2601), "element 2601 of 2601: sample size");
  EXPECT_EQ(ElementName(0, 1), "element 1 of 1: sample size");
  EXPECT_EQ(ElementName(-1, 9), "element 9");
}

}  // namespace
