// The test program's main: before any test runs, the process gets a folder of its own under the
// caller's TMPDIR, removed at the end. The game's data folder and every temporary file a test
// makes (TMPDIR and gtest's TempDir point inside it) live there, so no test reads or writes the
// player's stored preferences, two runs at once never share a name, a name planted in /tmp is
// never followed, and the caller's TMPDIR is left as it was found. No settings file named in the
// caller's environment stands in for the one the tests expect.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/network.h"

int main(int argc, char** argv) {
  testing::InitGoogleMock(&argc, argv);
  std::string root = (std::filesystem::temp_directory_path() / "throng-tests-XXXXXX").string();
  if (!mkdtemp(root.data())) {
    std::perror("throng tests: no folder of the run's own");
    return 1;
  }
  const std::filesystem::path data = std::filesystem::path(root) / "data";
  const std::filesystem::path tmp = std::filesystem::path(root) / "tmp";
  std::error_code ec;
  std::filesystem::create_directory(data, ec);
  std::filesystem::create_directory(tmp, ec);
  if (ec) {
    std::fprintf(stderr, "throng tests: cannot make folders in %s: %s\n", root.c_str(), ec.message().c_str());
    std::filesystem::remove_all(root, ec);
    return 1;
  }
  setenv("THRONG_DATA_DIR", data.c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  setenv("TEST_TMPDIR", tmp.c_str(), 1);
  unsetenv("THRONG_SETTINGS");
  // No test reaches beyond this machine: the ones about a network say so themselves.
  engine::Network::Force(false);
  const int rc = RUN_ALL_TESTS();
  std::filesystem::remove_all(root, ec);
  return rc;
}
