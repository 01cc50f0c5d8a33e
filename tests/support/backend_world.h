// A headless engine with a backend module, and a client component on one object.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "engine/services/backend_client.h"
#include "engine/services/backend_module.h"
#include "support/test_world.h"

class BackendWorld : public TestWorld {
 protected:
  ~BackendWorld() override {
    if (backend) engine.RemoveModule(*backend);
  }

  /// Adds the module for `def` and a client on a new object.
  engine::BackendClient& Use(const engine::BackendDef& def) {
    if (backend) engine.RemoveModule(*backend);
    backend = std::make_unique<engine::BackendModule>(def);
    engine.AddModule(*backend);
    holder = &engine.CreateObject("backend client");
    return holder->AddComponent<engine::BackendClient>();
  }

  /// An embedded def over records written to a temporary file.
  static engine::BackendDef Embedded(const std::string& records) {
    // One file per process: ctest runs the tests side by side, all in the same temporary folder.
    const auto path =
        std::filesystem::path(testing::TempDir()) / ("throng_backend_records_" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << records;
    engine::BackendDef def;
    def.recordsFile = path.string();
    return def;
  }

  /// Runs frames, a little real time apart, until `done()` or until `seconds` of real time
  /// have passed (a bound for a network that never answers, not a measure of speed).
  template <class Done>
  void StepUntil(Done done, double seconds = 20.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::unique_ptr<engine::BackendModule> backend;
  engine::Object* holder = nullptr;
};
