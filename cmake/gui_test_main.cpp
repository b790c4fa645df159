// The main of GoogleTest executables that use widgets: the application object exists before any
// test runs, on the platform the environment names (the test environment uses "offscreen").
// Listing the tests, which the build does without a display, needs no application object.
#include <gtest/gtest.h>

#include <QApplication>

#include "testing/qt_pool_threads.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (::testing::GTEST_FLAG(list_tests)) {
    return RUN_ALL_TESTS();
  }
  int result = 0;
  {
    QApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  sorvelin::testing::WaitForQtPoolThreadsToEnd();
  return result;
}
