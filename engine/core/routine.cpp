#include "engine/core/routine.h"

#include <mutex>
#include <new>

#include "engine/core/memory_poison.h"

// A frame waiting in a free list is poisoned past its link, so that a routine used after its
// end still faults; the link stays readable, or the leak check would lose the frames behind it.

namespace engine {
namespace {

// Frames are kept by size in steps of kGrain bytes; larger ones go straight to the heap. A
// list only grows to the most frames of its size alive at once, and is kept for the process's
// life (still reachable, so not a leak). Routines run on the main thread, so the lock is
// never contended; it only keeps another thread's routines safe.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kClasses = 32;

struct FreeFrame {
  FreeFrame* next;
};

FreeFrame* g_freeFrames[kClasses] = {};
std::mutex g_freeFramesLock;

/// The size class of a frame of `size` bytes, or kClasses when it is not pooled.
std::size_t ClassOf(std::size_t size) {
  const std::size_t c = (size + kGrain - 1) / kGrain;
  return c == 0 || c > kClasses ? kClasses : c - 1;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c == kClasses) return ::operator new(size);
  const std::size_t block = (c + 1) * kGrain;
  {
    std::lock_guard<std::mutex> lock(g_freeFramesLock);
    if (FreeFrame* frame = g_freeFrames[c]) {
      UnpoisonMemory(frame + 1, block - sizeof(FreeFrame));
      g_freeFrames[c] = frame->next;
      return frame;
    }
  }
  return ::operator new(block);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = ClassOf(size);
  if (c == kClasses) {
    ::operator delete(frame);
    return;
  }
  auto* free = static_cast<FreeFrame*>(frame);
  std::lock_guard<std::mutex> lock(g_freeFramesLock);
  free->next = g_freeFrames[c];
  g_freeFrames[c] = free;
  PoisonMemory(free + 1, (c + 1) * kGrain - sizeof(FreeFrame));
}

bool Routine::MoveNext() {
  if (done()) return false;
  handle_.promise().current = std::monostate{};
  handle_.resume();
  if (handle_.promise().error) {
    std::exception_ptr e = std::exchange(handle_.promise().error, nullptr);
    std::rethrow_exception(e);
  }
  return !handle_.done();
}

const YieldInstruction& Routine::Current() const {
  static const YieldInstruction none;
  return handle_ ? handle_.promise().current : none;
}

}  // namespace engine
