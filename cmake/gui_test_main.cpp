// The main of GoogleTest executables that use widgets: the application object exists before any
// test runs, on the platform the environment names (the test environment uses "offscreen").
// Listing the tests, which the build does without a display, needs no application object.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  QApplication application(argc, argv);
  return RUN_ALL_TESTS();
}
