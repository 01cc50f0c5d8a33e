// The engine module behind every backend client: owns the back end that the def chooses, polls
// it at the start of each frame and hands each finished call to its callback there, on the
// main thread. A callback runs exactly once, in a later frame than its call, never inside it;
// a call whose client component is gone by then is dropped, and so are calls still pending
// when the module goes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/services/backend_def.h"

namespace engine {

struct BackendCall;
struct BackendAnswer;
class BackendTransport;

class BackendModule : public EngineModule {
 public:
  using Done = std::function<void(const BackendAnswer&)>;

  explicit BackendModule(const BackendDef& def = {});
  ~BackendModule() override;
  BackendModule(const BackendModule&) = delete;
  BackendModule& operator=(const BackendModule&) = delete;

  void OnBeginFrame() override;

  /// Starts a call on behalf of `owner`; `done` runs in a later frame unless `owner` is gone.
  void Start(const BackendCall& call, Handle<Component> owner, Done done);
  /// Calls started and not yet answered.
  int pending() const { return static_cast<int>(calls_.size()); }
  const BackendDef& def() const { return def_; }

  /// Where the backend's diagnostics go (one line each); none by default.
  static void SetLogSink(std::function<void(std::string_view)> sink);
  static void Diagnose(std::string_view line);

 private:
  struct Pending {
    std::uint64_t id;
    Handle<Component> owner;
    Done done;
    std::string what;
  };
  BackendDef def_;
  std::unique_ptr<BackendTransport> transport_;
  std::vector<Pending> calls_;
  std::vector<std::pair<std::uint64_t, BackendAnswer>> finished_;  // reused each frame
  std::uint64_t nextId_ = 1;
};

}  // namespace engine
