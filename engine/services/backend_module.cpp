/*
 * Numbers each call, passes it to the transport chosen by the def and uses the number to bring the
 * answer back to its callback. Start lists the call in calls_; OnBeginFrame drops calls without an
 * owner, polls the transport and then runs the callbacks. The log sink is one for the whole
 * process, not one per module.
 */
#include "engine/services/backend_module.h"

#include <algorithm>

#include "engine/services/embedded_transport.h"
#include "engine/services/parse_rest_transport.h"

namespace engine {
namespace {

std::function<void(std::string_view)>& Sink() {
  // Built on first use, so a sink can be set before any module exists.
  static std::function<void(std::string_view)> sink;
  return sink;
}

const char* KindName(BackendCall::Kind kind) {
  switch (kind) {
    case BackendCall::Kind::Fetch: return "fetch";
    case BackendCall::Kind::Query: return "query";
    case BackendCall::Kind::UpdateUser: return "user update";
  }
  return "call";
}

}  // namespace

void BackendModule::SetLogSink(std::function<void(std::string_view)> sink) { Sink() = std::move(sink); }

void BackendModule::Diagnose(std::string_view line) {
  if (Sink()) Sink()(line);
}

BackendModule::BackendModule(const BackendDef& def) : def_(def) {
  if (def_.kind == BackendDef::Kind::ParseRest) transport_ = std::make_unique<ParseRestTransport>(def_);
  else transport_ = std::make_unique<EmbeddedTransport>(def_);
  finished_.reserve(8);
}

// Defined here because the header only declares BackendTransport, and destroying the unique_ptr
// needs the full type.
BackendModule::~BackendModule() = default;

void BackendModule::Start(const BackendCall& call, Handle<Component> owner, Done done) {
  const std::uint64_t id = nextId_++;
  // This label names the call in later diagnostics: a fetch of record a1 from table Items reads
  // "fetch Items/a1".
  std::string what = std::string(KindName(call.kind)) + " " + call.table +
                     (call.objectId.empty() ? "" : "/" + call.objectId) +
                     (call.include.empty() ? "" : " with " + call.include);
  Diagnose("backend: " + what);
  // Listed before the transport sees it, so an answer cannot come for an unknown id.
  calls_.push_back(Pending{id, owner, std::move(done), std::move(what)});
  transport_->Start(id, call);
}

void BackendModule::OnBeginFrame() {
  if (calls_.empty()) return;
  // A call whose client is gone is ended now rather than when its answer comes.
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(),
                              [this](const Pending& p) {
                                if (p.owner) return false;
                                transport_->Cancel(p.id);
                                Diagnose("backend: " + p.what + ": its client is gone, the call is cancelled");
                                return true;
                              }),
               calls_.end());
  finished_.clear();
  transport_->Poll(finished_);
  // Calls started by these callbacks go to the transport after its poll: they finish later.
  for (auto& [id, answer] : finished_) {
    const auto it = std::find_if(calls_.begin(), calls_.end(), [id = id](const Pending& p) { return p.id == id; });
    if (it == calls_.end()) continue;
    // Moved out and erased before the callback runs, because the callback may call Start, whose
    // push_back can invalidate references and iterators into calls_.
    Pending call = std::move(*it);
    calls_.erase(it);
    if (answer.error) Diagnose("backend: " + call.what + " failed: " + answer.error->message);
    // An earlier callback of this frame may have destroyed the client.
    if (!call.owner) continue;
    call.done(answer);
  }
  // Frees the answers now instead of holding them until a later frame; the vector keeps its
  // capacity.
  finished_.clear();
}

}  // namespace engine
