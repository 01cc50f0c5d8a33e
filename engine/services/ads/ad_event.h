// An event of an ad, as the ads service raises it: each subscriber is called with the ad that
// raised it and the event's arguments. A subscriber bound to an owner runs only while that
// owner lives; once the owner is gone its subscription is dropped without being run.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

class Ad;

/// What an event carries: a failed load's message, a reward's type and amount. Transient: valid
/// during the call only.
struct AdEventArgs {
  std::string_view Message;
  std::string_view RewardType;
  double RewardAmount = 0;
};

class AdEvent {
 public:
  using Function = std::function<void(const Ad& sender, const AdEventArgs& args)>;

  /// Calls `owner.*handler` on each event while `owner` lives.
  template <class T>
  void Subscribe(T& owner, void (T::*handler)(const Ad&, const AdEventArgs&)) {
    const Handle<T> self(owner);
    Add({Handle<Trackable>(static_cast<Trackable*>(&owner)), true, [self, handler](const Ad& a, const AdEventArgs& e) {
           if (T* t = self.Get()) (t->*handler)(a, e);
         }});
  }
  /// Calls `fn` on each event for as long as the ad lives.
  void Subscribe(Function fn) { Add({{}, false, std::move(fn)}); }

  /// Live subscribers (owners that are gone no longer count).
  int subscriberCount() const {
    int n = 0;
    for (const Entry& e : entries_) n += Live(e) ? 1 : 0;
    for (const Entry& e : added_) n += Live(e) ? 1 : 0;
    return n;
  }

  /// Runs every live subscriber in the order they subscribed. Subscriptions made by a subscriber
  /// count from the next event.
  void Invoke(const Ad& sender, const AdEventArgs& args) {
    ++depth_;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i)
      if (Live(entries_[i])) entries_[i].fn(sender, args);
    if (--depth_ == 0) Settle();
  }

 private:
  struct Entry {
    Handle<Trackable> owner;
    bool owned = false;
    Function fn;
  };
  static bool Live(const Entry& e) { return !e.owned || static_cast<bool>(e.owner); }
  void Add(Entry e) {
    (depth_ ? added_ : entries_).push_back(std::move(e));
    if (!depth_) Settle();
  }
  /// Drops the subscriptions of owners that are gone and takes in those made during a call.
  void Settle() {
    std::erase_if(entries_, [](const Entry& e) { return !Live(e); });
    for (Entry& e : added_) entries_.push_back(std::move(e));
    added_.clear();
  }

  std::vector<Entry> entries_;
  std::vector<Entry> added_;
  int depth_ = 0;
};

}  // namespace engine
