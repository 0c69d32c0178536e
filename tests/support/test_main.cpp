// The tests' main: death tests fork and re-run the test in a fresh process ("threadsafe"),
// since GL drivers and audio keep threads of their own.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
