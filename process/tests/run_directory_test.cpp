/*
 * Checks both helpers on a nested path and on a root-level one, where the run directory is empty
 * yet joining still gives a single separator.
 */
#include "process/run_directory.h"

#include <gtest/gtest.h>

namespace sorvelin {
namespace {

TEST(RunDirectory, JoinsWithExactlyOneSeparator) {
  EXPECT_EQ(RunDirectoryOf("/opt/sorvelin/sorvelin"), "/opt/sorvelin");
  EXPECT_EQ(RunDirectoryOf("/sorvelin"), "");
  EXPECT_EQ(PathInRunDirectory("/opt/sorvelin", "msc.dll"), "/opt/sorvelin/msc.dll");
  EXPECT_EQ(PathInRunDirectory("", "msc.dll"), "/msc.dll");
  EXPECT_EQ(PathInRunDirectory("/opt/sorvelin/", "msc.dll"), "/opt/sorvelin/msc.dll");
}

}  // namespace
}  // namespace sorvelin
