// The test program's main: before any test runs, the game's data folder points at a fresh
// folder of this run's own, so no test reads or writes the player's stored preferences, and no
// settings file named in the caller's environment stands in for the one the tests expect.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/network.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  std::string dir = (std::filesystem::temp_directory_path() / "throng-tests-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    std::perror("throng tests: no temporary data folder");
    return 1;
  }
  setenv("THRONG_DATA_DIR", dir.c_str(), 1);
  unsetenv("THRONG_SETTINGS");
  // No test reaches beyond this machine: the ones about a network say so themselves.
  engine::Network::Force(false);
  const int rc = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return rc;
}
