#include <gtest/gtest.h>

#include "support/child_process.h"

int main(int argc, char** argv) {
  // A test that needs a second real process re-runs this program with
  // --kv-child=NAME; the child runs the registered body and exits.
  if (int rc = kvtest::RunChildIfAsked(argc, argv); rc >= 0) return rc;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
