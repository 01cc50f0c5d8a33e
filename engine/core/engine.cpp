#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/crowd_loop.h"
#include "engine/core/log.h"
#include "engine/core/static_reset.h"
#include "engine/core/time.h"

namespace engine {
namespace {
Engine* g_current = nullptr;
}  // namespace

Engine::Engine() : previous_(g_current) {
  g_current = this;
  // The engine's own state starts fresh by being a new member; the game's statics start over
  // here, each registered beside its definition.
  previousState_ = EngineState::MakeCurrent(&state_);
  StaticReset::ResetAll();
}

Engine::~Engine() {
  // Tear down in reverse creation order, children before parents, without lifecycle calls:
  // nothing may run once the engine goes.
  scheduler_.Clear();
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
    for (auto& c : (*it)->components_) c->destroying_ = true;
  }
  while (!objects_.empty()) objects_.pop_back();
  g_current = previous_;
  EngineState::MakeCurrent(previousState_);
}

Engine& Engine::Current() {
  assert(g_current && "no Engine exists: construct one before creating objects");
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::AddModule(EngineModule& module) { modules_.push_back(&module); }
void Engine::RemoveModule(EngineModule& module) { std::erase(modules_, &module); }

Object& Engine::CreateObject(std::string name, Transform* parent) {
  // A crowd's people are top objects with a body or a scanner under them; kept apart, the top
  // objects lie back to back for the passes that walk the crowd, and so do the bodies.
  SlabPool& pool = parent ? Object::ChildPool() : SlabPool::Of<Object>();
  objects_.push_back(std::unique_ptr<Object>(new (pool) Object(*this, std::move(name))));
  Object& o = *objects_.back();
  if (parent) o.transform().SetParent(parent, false);
  return o;
}

Object& Engine::Instantiate(const Template& tmpl, Vector3 position, Quaternion rotation) {
  BeginConstruction();
  Object& root = tmpl();
  root.transform().SetPosition(position);
  root.transform().SetRotation(rotation);
  EndConstruction();
  return root;
}

Object& Engine::Instantiate(const Template& tmpl) {
  BeginConstruction();
  Object& root = tmpl();
  EndConstruction();
  return root;
}

void Engine::OnComponentAttached(Component& c, std::type_index type) {
  c.serial_ = nextSerial_++;
  components_.push_back(&c);
  for (auto* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_, &guiUsers_}) list->push_back(&c);
  std::vector<Component*>& sameType = byType_[type];
  if (sameType.empty()) ++bucketsVersion_;
  sameType.push_back(&c);
  typeOf_.emplace(&c, type);
  if (constructionDepth_ > 0) {
    pendingConstruction_.push_back(&c);
  } else {
    SyncLifecycle(c);
  }
}

void Engine::EndConstruction() {
  assert(constructionDepth_ > 0 && "EndConstruction without BeginConstruction");
  if (--constructionDepth_ > 0) return;
  // Awake / OnEnable may build more objects: keep draining until nothing is waiting. An object
  // destroyed by its own Awake goes after the drain, not under the call that destroyed it.
  ++lifecycleDepth_;
  for (std::size_t i = 0; i < pendingConstruction_.size(); ++i) {
    // A slot is emptied when its component is destroyed before its turn.
    if (Component* c = pendingConstruction_[i]) SyncLifecycle(*c);
  }
  pendingConstruction_.clear();
  --lifecycleDepth_;
  if (!inFrame_ && lifecycleDepth_ == 0 && (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()))
    FlushDestroyed();
}

void Engine::SyncLifecycle(Component& c) {
  if (constructionDepth_ > 0 || c.destroying_) return;
  Object& o = c.gameObject();
  if (o.activeInHierarchy() && !c.awoken_) {
    c.awoken_ = true;
    c.Awake();
  }
  const bool want = c.awoken_ && c.enabled_ && o.activeInHierarchy() && !c.destroying_;
  if (want && !c.live_) {
    c.live_ = true;
    c.OnEnable();
    if (!c.started_) pendingStarts_.emplace_back(&c);
  } else if (!want && c.live_) {
    c.live_ = false;
    c.OnDisable();
    scheduler_.StopAll(c);
  }
}

void Engine::SyncLifecycleTree(Object& o) {
  if (constructionDepth_ > 0) return;
  // Index loop: a lifecycle call may add components to this object.
  for (std::size_t i = 0; i < o.components_.size(); ++i) SyncLifecycle(*o.components_[i]);
}

void Engine::RunPendingStarts() {
  for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i].Get();
    if (c && c->live_ && !c->started_) {
      c->started_ = true;
      c->Start();
    }
  }
  pendingStarts_.clear();
}

void Engine::Destroy(Object& object) {
  if (object.destroyed_) return;
  MarkDestroyed(object);
  pendingDestroy_.push_back(&object);
  if (!inFrame_ && lifecycleDepth_ == 0) FlushDestroyed();
}

void Engine::MarkDestroyed(Object& o) {
  o.destroyed_ = true;
  for (Transform* child : o.transform().children()) MarkDestroyed(child->gameObject());
}

void Engine::Destroy(Component& component) {
  if (component.destroying_) return;
  pendingComponentDestroy_.push_back(&component);
  if (!inFrame_ && lifecycleDepth_ == 0) FlushDestroyed();
}

void Engine::DontDestroyOnLoad(Object& object) {
  // Only roots are kept across loads, so the whole tree stays together.
  Object& root = object.transform().root().gameObject();
  root.dontDestroyOnLoad_ = true;
}

void Engine::FlushDestroyed() {
  // Collect the destroyed objects; a parent's whole tree goes with it.
  std::vector<Component*> doomed;
  for (Component* c : pendingComponentDestroy_) doomed.push_back(c);
  pendingComponentDestroy_.clear();
  bool anyObject = !pendingDestroy_.empty();
  pendingDestroy_.clear();
  if (anyObject) {
    for (auto& o : objects_)
      if (o->destroyed_)
        for (auto& c : o->components_) doomed.push_back(c.get());
  }
  if (doomed.empty()) return;

  for (Component* c : doomed) {
    if (c->destroying_) continue;
    if (c->live_) {
      c->live_ = false;
      c->OnDisable();
    }
    c->destroying_ = true;
    if (c->awoken_) c->OnDestroy();
    scheduler_.StopAll(*c);
    scheduler_.Cancel(*c, {});
  }
  for (Component* c : doomed) {
    auto t = typeOf_.find(c);
    if (t != typeOf_.end()) {
      auto& list = byType_[t->second];
      std::erase(list, c);
      typeOf_.erase(t);
    }
  }
  // Out of every list before the memory goes.
  auto doomedOne = [](Component* c) { return c->destroying_; };
  std::erase_if(components_, doomedOne);
  // Components of a template still being built wait here: empty their slots, not the list,
  // since EndConstruction may be walking it right now.
  for (Component*& c : pendingConstruction_)
    if (c && c->destroying_) c = nullptr;
  for (auto* list : {&fixedUpdaters_, &updaters_, &lateUpdaters_, &guiUsers_}) std::erase_if(*list, doomedOne);
  // Components destroyed on their own (their object lives on).
  for (auto& o : objects_) {
    if (o->destroyed_) continue;
    std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroying_; });
  }
  if (anyObject) {
    for (auto& o : objects_) {
      if (!o->destroyed_) continue;
      if (Transform* p = o->transform().parent(); p && !p->gameObject().destroyed_)
        std::erase(p->children_, &o->transform());
    }
    std::erase_if(objects_, [](const std::unique_ptr<Object>& o) { return o->destroyed_; });
  }
}

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
  scenes_.push_back({std::move(name), std::move(builder)});
}

bool Engine::LoadScene(std::string_view name) {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == name) return LoadScene(static_cast<int>(i));
  Log::Error("LoadScene: no scene named '" + std::string(name) + "'");
  return false;
}

bool Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || static_cast<std::size_t>(buildIndex) >= scenes_.size()) {
    Log::Error("LoadScene: no scene with build index " + std::to_string(buildIndex));
    return false;
  }
  pendingScene_ = buildIndex;
  if (!inFrame_) LoadPendingScene();
  return true;
}

int Engine::activeSceneIndex() const {
  for (std::size_t i = 0; i < scenes_.size(); ++i)
    if (scenes_[i].name == activeScene_) return static_cast<int>(i);
  return -1;
}

void Engine::LoadPendingScene() {
  if (pendingScene_ < 0) return;
  const std::size_t index = static_cast<std::size_t>(pendingScene_);
  pendingScene_ = -1;
  for (auto& o : objects_) {
    if (o->transform().parent() == nullptr && !o->dontDestroyOnLoad_) {
      MarkDestroyed(*o);
      pendingDestroy_.push_back(o.get());
    }
  }
  FlushDestroyed();
  pendingStarts_.clear();
  for (EngineModule* m : modules_) m->OnSceneUnloaded();
  BuildScene(index);
}

void Engine::BuildScene(std::size_t index) {
  activeScene_ = scenes_[index].name;
  frameTime_ = 0;
  fixedTime_ = 0;
  state_.Get<Time::Clock>().time = 0;
  BeginConstruction();
  scenes_[index].builder();
  EndConstruction();
}

void Engine::RunMoment(std::vector<Component*>& users, unsigned char moment, void (Component::*call)()) {
  // A size taken first: components created during the moment join it from the next frame.
  const std::size_t n = users.size();
  // The flags of each user decide whether it is called: ask for them a few users ahead.
  LoopAhead(
      n, [&users](std::size_t j) -> const Component& { return *users[j]; },
      [&](std::size_t i) {
        Component* c = users[i];
        if (c->destroying_ || (c->unusedMoments_ & moment)) return;
        if (!c->live_ || !c->started_) return;
        (c->*call)();
        if (c->unusedMoments_ & moment) momentsDirty_ = true;
      },
      PrefetchAhead<8>([](const Component& ahead) { __builtin_prefetch(&ahead.unusedMoments_); }));
}

void Engine::CompactMoments() {
  if (!momentsDirty_) return;
  momentsDirty_ = false;
  auto prune = [](std::vector<Component*>& v, unsigned char moment) {
    std::erase_if(v, [moment](Component* c) { return c->destroying_ || (c->unusedMoments_ & moment); });
  };
  prune(fixedUpdaters_, Component::kFixedUpdate);
  prune(updaters_, Component::kUpdate);
  prune(lateUpdaters_, Component::kLateUpdate);
  prune(guiUsers_, Component::kOnGUI);
}

void Engine::SortBySerial(std::vector<Component*>& v) {
  std::sort(v.begin(), v.end(), [](const Component* a, const Component* b) { return a->serial_ < b->serial_; });
}

const std::vector<const std::vector<Component*>*>& Engine::BucketsOf(std::type_index asked,
                                                                     bool (*converts)(Component*)) const {
  Buckets& cached = buckets_[asked];
  if (cached.version == bucketsVersion_) return cached.lists;
  // The lists are the map's values: their addresses hold while the map grows, and a list that
  // empties stays in the map (an empty one adds nothing to a search).
  cached.lists.clear();
  for (const auto& [type, list] : byType_) {
    if (list.empty()) continue;
    auto [it, fresh] = converts_.try_emplace({asked, type}, false);
    if (fresh) it->second = converts(list.front());
    if (it->second) cached.lists.push_back(&list);
  }
  cached.version = bucketsVersion_;
  return cached.lists;
}

void Engine::Frame(float unscaledDelta) {
  inFrame_ = true;
  const float unscaled = std::max(0.0f, unscaledDelta);
  Time::Clock& clock = state_.Get<Time::Clock>();
  const float scaled = std::min(unscaled, kMaximumDeltaTime) * clock.timeScale;
  clock.unscaledDeltaTime = unscaled;
  clock.realtime += unscaled;
  ++clock.frameCount;
  frameTime_ += scaled;
  smoothDelta_ = smoothDelta_ == 0 ? scaled : smoothDelta_ * 0.8f + scaled * 0.2f;
  clock.smoothDeltaTime = smoothDelta_;

  for (EngineModule* m : modules_) m->OnBeginFrame();
  RunPendingStarts();

  const double fixed = clock.fixedDeltaTime;
  while (fixedTime_ + fixed <= frameTime_ + 1e-7) {
    fixedTime_ += fixed;
    clock.time = static_cast<float>(fixedTime_);
    clock.deltaTime = static_cast<float>(fixed);
    RunPendingStarts();
    RunMoment(fixedUpdaters_, Component::kFixedUpdate, &Component::FixedUpdate);
    for (EngineModule* m : modules_) m->OnPhysicsStep(static_cast<float>(fixed));
    for (EngineModule* m : modules_) m->OnAfterPhysicsStep();
  }

  clock.time = static_cast<float>(frameTime_);
  clock.deltaTime = scaled;
  RunPendingStarts();
  RunMoment(updaters_, Component::kUpdate, &Component::Update);
  for (EngineModule* m : modules_) m->OnFrameSystems();
  scheduler_.Run(frameTime_, clock.frameCount);
  RunMoment(lateUpdaters_, Component::kLateUpdate, &Component::LateUpdate);
  for (EngineModule* m : modules_) m->OnVisibility();
  for (EngineModule* m : modules_) m->OnRender();
  for (EngineModule* m : modules_) m->OnBeginGUI();
  RunMoment(guiUsers_, Component::kOnGUI, &Component::OnGUI);
  for (EngineModule* m : modules_) m->OnEndGUI();

  FlushDestroyed();
  CompactMoments();
  inFrame_ = false;
  LoadPendingScene();
  for (EngineModule* m : modules_) m->OnEndFrame();
}

}  // namespace engine
