// Resumable routines written as C++20 coroutines:
//
//   Routine Blink() {
//     co_await WaitForSeconds{0.7f};   // scaled game time
//     co_await NextFrame{};
//     co_await WaitUntil{[this] { return ready; }};
//   }
//
// A routine is driven like an enumerator: each MoveNext() runs it to its next wait (the wait is
// then Current()) and returns false once it has ended. Components start routines with
// StartCoroutine; the engine resumes them when their wait is over.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace engine {

struct WaitForSeconds {
  float seconds = 0;
};
struct NextFrame {};
struct WaitUntil {
  // A constructor, not an aggregate: GCC 12 destroys an aggregate-initialised co_await operand
  // twice, freeing what the condition captured while the routine still waits on it.
  template <class Condition>
  requires std::is_invocable_r_v<bool, Condition&> WaitUntil(Condition c) : condition(std::move(c)) {}
  std::function<bool()> condition;
};

/// What a routine waits for after its last step; monostate before the first step and at the end.
using YieldInstruction = std::variant<std::monostate, WaitForSeconds, NextFrame, WaitUntil>;

/// Raised by operations a routine does not support (Reset).
class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class Routine {
 public:
  struct promise_type {
    YieldInstruction current;
    std::exception_ptr error;

    /// Frames come from free lists by size, so a routine started every frame reuses the
    /// memory of one that ended instead of allocating.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    template <class Instruction>
    std::suspend_always await_transform(Instruction instruction) {
      current = std::move(instruction);
      return {};
    }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Routine() { Destroy(); }

  /// Runs to the next wait. Returns false once the routine has ended; calling it again then
  /// does nothing. An exception thrown inside the routine ends it and is rethrown here.
  bool MoveNext();
  const YieldInstruction& Current() const;
  bool done() const { return !handle_ || handle_.done(); }
  /// Routines cannot be rewound.
  [[noreturn]] void Reset() { throw NotSupportedError("a routine cannot be reset"); }

  /// Leaves at least `count` frames of the routine that `make()` returns (not yet run) in the
  /// free lists, so that that many of them alive at once allocate nothing. For scene loads.
  template <class Make>
  static void ReserveFrames(std::size_t count, Make make) {
    std::vector<Routine> held;
    held.reserve(count);
    for (std::size_t i = 0; i < count; ++i) held.push_back(make());
  }

 private:
  void Destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace engine
