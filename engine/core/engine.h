// The host engine: owns every object, runs the frame, loads scenes.
//
// One frame, in this order:
//   fixed steps (as many 0.02 s steps of scaled time as the frame needs; each runs
//     FixedUpdate, then the modules' physics step, then the contacts of that step),
//   Update, the modules' per-frame systems, scheduled calls and routines, LateUpdate,
//   visibility, rendering, OnGUI, then deferred destruction and any requested scene load.
// Start runs once for each component before its first FixedUpdate or Update.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/engine_state.h"
#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/scheduler.h"
#include "engine/core/vector.h"

namespace engine {

/// A part of the engine built on a library (physics, navigation, rendering, input...).
/// Each hook runs at its place in the frame; a module overrides what it needs.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  virtual void OnBeginFrame() {}
  virtual void OnPhysicsStep(float /*dt*/) {}
  virtual void OnAfterPhysicsStep() {}  // contact callbacks
  virtual void OnFrameSystems() {}
  virtual void OnVisibility() {}
  virtual void OnRender() {}
  virtual void OnBeginGUI() {}
  virtual void OnEndGUI() {}
  virtual void OnEndFrame() {}
  /// Every object of the old scene is gone; the new scene is not built yet.
  virtual void OnSceneUnloaded() {}
};

/// A template (prefab): builds an object tree and returns its root.
using Template = std::function<Object&()>;
using SceneBuilder = std::function<void()>;

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The engine of this process (the last one constructed and still alive).
  static Engine& Current();
  static bool HasCurrent();

  /// Adds a module; modules run in the order added.
  void AddModule(EngineModule& module);
  void RemoveModule(EngineModule& module);
  template <class T>
  T* GetModule() const {
    for (EngineModule* m : modules_)
      if (auto* t = dynamic_cast<T*>(m)) return t;
    return nullptr;
  }

  /// Runs one frame that lasted `unscaledDelta` seconds of real time.
  void Frame(float unscaledDelta);

  // --- objects
  Object& CreateObject(std::string name, Transform* parent = nullptr);
  /// Builds the template, then places its root at the given pose. Awake and OnEnable of the
  /// whole tree run after it is built, as for a scene.
  Object& Instantiate(const Template& tmpl, Vector3 position, Quaternion rotation);
  Object& Instantiate(const Template& tmpl);
  /// Destroys the object and everything under it at the end of this frame.
  void Destroy(Object& object);
  void Destroy(Component& component);
  void DontDestroyOnLoad(Object& object);
  int objectCount() const { return static_cast<int>(objects_.size()); }

  /// Active objects only, in creation order.
  template <class T>
  T* FindObjectOfType() const {
    Component* best = nullptr;
    for (const std::vector<Component*>* bucket : BucketsOf(typeid(T), &Converts<T>))
      for (Component* c : *bucket)
        if (Findable(*c)) {
          if (!best || c->serial_ < best->serial_) best = c;
          break;  // a bucket is in creation order: its first findable one is its earliest
        }
    return best ? dynamic_cast<T*>(best) : nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    std::vector<T*> out;
    FindObjectsOfType(out);
    return out;
  }
  /// The same into `out` (emptied first), so that a caller that asks every frame reuses its
  /// memory.
  template <class T>
  void FindObjectsOfType(std::vector<T*>& out) const {
    const std::vector<const std::vector<Component*>*>& buckets = BucketsOf(typeid(T), &Converts<T>);
    out.clear();
    if constexpr (std::is_base_of_v<Component, T>) {
      // One list (the usual case: no subclass of T was made) is in creation order already,
      // and each of its components is a T.
      if (buckets.size() == 1) {
        out.reserve(buckets[0]->size());
        for (Component* c : *buckets[0])
          if (Findable(*c)) out.push_back(static_cast<T*>(c));
        return;
      }
    }
    std::vector<Component*>& found = findScratch_;
    found.clear();
    for (const std::vector<Component*>* bucket : buckets)
      for (Component* c : *bucket)
        if (Findable(*c)) found.push_back(c);
    SortBySerial(found);
    out.reserve(found.size());
    for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
  }
  /// Every component whose exact type is T, in creation order, including inactive ones and
  /// those waiting for destruction at the end of this frame. For per-frame systems.
  template <class T>
  const std::vector<Component*>& ComponentsOfExactType() {
    return byType_[std::type_index(typeid(T))];
  }

  // --- scenes
  /// Registers a scene; build indices follow the order of registration.
  void RegisterScene(std::string name, SceneBuilder builder);
  /// Loads at the end of the current frame (or at once outside a frame).
  bool LoadScene(std::string_view name);
  bool LoadScene(int buildIndex);
  /// Loads the active scene again, as a restart does.
  bool ReloadActiveScene() { return LoadScene(activeScene_); }
  const std::string& activeSceneName() const { return activeScene_; }
  int activeSceneIndex() const;

  Scheduler& scheduler() { return scheduler_; }
  /// The clock and the modules' records; current while this engine is.
  EngineState& state() { return state_; }

  /// Longest frame the clock advances by: after a stall the game does not run a burst of
  /// fixed steps.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

 private:
  friend class Object;
  friend class Component;

  static bool Findable(const Component& c) { return !c.destroying_ && c.gameObject().activeInHierarchy(); }
  static void SortBySerial(std::vector<Component*>& v);
  template <class T>
  static bool Converts(Component* c) {
    return dynamic_cast<T*>(c) != nullptr;
  }
  /// The per-type lists whose type converts to the asked one; each pair of types is tested
  /// once, with the first component of that type. Kept per asked type until a list of a new
  /// type (or an empty one) gets its first component.
  const std::vector<const std::vector<Component*>*>& BucketsOf(std::type_index asked,
                                                               bool (*converts)(Component*)) const;
  void CompactMoments();
  void RunMoment(std::vector<Component*>& users, unsigned char moment, void (Component::*call)());

  void OnComponentAttached(Component& c, std::type_index type);
  /// Brings a component's Awake / OnEnable / OnDisable state in line with its object.
  void SyncLifecycle(Component& c);
  void SyncLifecycleTree(Object& o);
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();
  void RunPendingStarts();
  void FlushDestroyed();
  void MarkDestroyed(Object& o);
  void LoadPendingScene();
  void BuildScene(std::size_t index);

  // First, so that it outlives everything an object or a module may still read as it goes.
  EngineState state_;
  EngineState* previousState_ = nullptr;
  std::vector<EngineModule*> modules_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<Component*> components_;  // creation order
  // Components that use each per-frame moment, in creation order; pruned at the end of a frame.
  std::vector<Component*> fixedUpdaters_, updaters_, lateUpdaters_, guiUsers_;
  bool momentsDirty_ = false;
  std::uint64_t nextSerial_ = 1;
  struct TypePairHash {
    std::size_t operator()(const std::pair<std::type_index, std::type_index>& p) const {
      return p.first.hash_code() * 31 + p.second.hash_code();
    }
  };
  mutable std::unordered_map<std::pair<std::type_index, std::type_index>, bool, TypePairHash> converts_;
  std::unordered_map<std::type_index, std::vector<Component*>> byType_;
  // Bumped when a per-type list goes from empty to not: the cached bucket lists may miss it.
  std::uint64_t bucketsVersion_ = 0;
  struct Buckets {
    std::uint64_t version = ~std::uint64_t{0};
    std::vector<const std::vector<Component*>*> lists;
  };
  mutable std::unordered_map<std::type_index, Buckets> buckets_;
  mutable std::vector<Component*> findScratch_;  // FindObjectsOfType's, before the sort
  std::unordered_map<const Component*, std::type_index> typeOf_;
  std::vector<Handle<Component>> pendingStarts_;
  std::vector<Component*> pendingConstruction_;
  std::vector<Object*> pendingDestroy_;
  std::vector<Component*> pendingComponentDestroy_;
  Scheduler scheduler_;

  struct SceneEntry {
    std::string name;
    SceneBuilder builder;
  };
  std::vector<SceneEntry> scenes_;
  std::string activeScene_;
  int pendingScene_ = -1;
  bool inFrame_ = false;
  int constructionDepth_ = 0;
  int lifecycleDepth_ = 0;  // inside the Awake / OnEnable drain of a construction
  double frameTime_ = 0;    // since scene load, scaled
  double fixedTime_ = 0;
  float smoothDelta_ = 0;
  Engine* previous_ = nullptr;
};

// Free functions in the spirit of the usual engine statics; they act on Engine::Current().
inline Object& CreateObject(std::string name, Transform* parent = nullptr) {
  return Engine::Current().CreateObject(std::move(name), parent);
}
inline Object& Instantiate(const Template& t, Vector3 p, Quaternion q) {
  return Engine::Current().Instantiate(t, p, q);
}
inline void Destroy(Object& o) { Engine::Current().Destroy(o); }
inline void DontDestroyOnLoad(Object& o) { Engine::Current().DontDestroyOnLoad(o); }
template <class T>
T* FindObjectOfType() {
  return Engine::Current().FindObjectOfType<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType() {
  return Engine::Current().FindObjectsOfType<T>();
}

}  // namespace engine
