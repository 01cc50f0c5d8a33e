// The state the engine keeps outside its objects: the frame clock, and each module's settings
// and shared tables (the physics layer matrix, the path budget, the animation switches, the
// input, the services' records). All of it lives in one EngineState that the Engine owns, so a
// new engine starts from the defaults by being built, and an engine inside another (a test, a
// tool) leaves the outer one's state as it found it.
//
// Each module keeps its own record type and reads it through the current state:
//
//   struct PathBudget { int iterations = 100; };
//   int NavMesh::pathfindingIterationsPerFrame() {
//     return EngineState::Current().Get<PathBudget>().iterations;
//   }
//
// The core knows no module's types: a record is default-built the first time it is asked for.
// Hazards: a reference to a record lives as long as its engine, no longer; with no engine alive
// Current() is a state of the process's own, which no engine resets.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace engine {

class EngineState {
 public:
  EngineState() = default;
  EngineState(const EngineState&) = delete;
  EngineState& operator=(const EngineState&) = delete;

  /// The state of the current engine, or the process's own when no engine exists.
  static EngineState& Current();

  /// This state's record of type T, default-built on first use.
  template <class T>
  T& Get() {
    const std::size_t id = RecordId<T>();
    if (id >= records_.size()) records_.resize(id + 1);
    std::unique_ptr<RecordBase>& slot = records_[id];
    if (!slot) slot = std::make_unique<Record<T>>();
    return static_cast<Record<T>*>(slot.get())->value;
  }

 private:
  friend class Engine;

  struct RecordBase {
    virtual ~RecordBase() = default;
  };
  template <class T>
  struct Record final : RecordBase {
    T value{};
  };

  /// A small number per record type, the same in every state of the process.
  static std::size_t NextRecordId();
  template <class T>
  static std::size_t RecordId() {
    static const std::size_t id = NextRecordId();
    return id;
  }
  /// Makes `state` (or the process's own, for null) the current one; returns the one before.
  static EngineState* MakeCurrent(EngineState* state);

  std::vector<std::unique_ptr<RecordBase>> records_;
};

}  // namespace engine
