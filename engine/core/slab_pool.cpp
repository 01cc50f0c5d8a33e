#include "engine/core/slab_pool.h"

#include <cassert>
#include <map>
#include <new>
#include <utility>

#include "engine/core/memory_poison.h"

#if !defined(__SANITIZE_ADDRESS__) && (defined(__unix__) || defined(__APPLE__))
#include <sys/mman.h>
#define THRONG_MAPPED_CHUNKS 1
#else
#define THRONG_MAPPED_CHUNKS 0
#endif

namespace engine {

struct SlabPool::Chunk {
  SlabPool* pool;
  Chunk* prev = nullptr;  // in the list it is on (room_ or full_)
  Chunk* next = nullptr;
  void* free = nullptr;  // freed blocks, each holding the next
  std::size_t used = 0;  // blocks ever carved from the front; the rest are untouched
  std::size_t live = 0;
  bool hasRoom = true;

  explicit Chunk(SlabPool* p) : pool(p) {}
  char* Block(std::size_t i) { return reinterpret_cast<char*>(this) + pool->firstOffset_ + i * pool->blockSize_; }
};

namespace {
constexpr std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

#if THRONG_MAPPED_CHUNKS
// Chunks come straight from the system, aligned by trimming a mapping of twice their size. From
// the heap, each aligned chunk given back left a hole that the next aligned one could not use,
// and a process that played match after match grew.
void* MapChunk() {
  constexpr std::size_t kSize = SlabPool::kChunkBytes;
  void* p = mmap(nullptr, 2 * kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t aligned = (start + kSize - 1) & ~(kSize - 1);
  if (aligned > start) munmap(p, aligned - start);
  if (const std::uintptr_t tail = start + 2 * kSize - (aligned + kSize); tail > 0)
    munmap(reinterpret_cast<void*>(aligned + kSize), tail);
  return reinterpret_cast<void*>(aligned);
}
void UnmapChunk(void* chunk) { munmap(chunk, SlabPool::kChunkBytes); }
#else
// Under the sanitizer chunks stay on the heap, where its leak check reads what they hold.
void* MapChunk() { return ::operator new (SlabPool::kChunkBytes, std::align_val_t{SlabPool::kChunkBytes}); }
void UnmapChunk(void* chunk) { ::operator delete (chunk, std::align_val_t{SlabPool::kChunkBytes}); }
#endif
}  // namespace

SlabPool::SlabPool(std::size_t blockSize, std::size_t alignment)
    : blockSize_(RoundUp(blockSize < sizeof(void*) ? sizeof(void*) : blockSize,
                         alignment < alignof(void*) ? alignof(void*) : alignment)),
      alignment_(alignment < alignof(void*) ? alignof(void*) : alignment),
      firstOffset_(RoundUp(sizeof(Chunk), alignment_)),
      perChunk_((kChunkBytes - firstOffset_) / blockSize_) {
  assert(blockSize >= 1 && Pooled(blockSize, alignment) && "SlabPool: a block the pool cannot hold");
  assert((alignment & (alignment - 1)) == 0 && "SlabPool: alignment must be a power of two");
}

SlabPool::~SlabPool() {
  auto drop = [](Chunk* c) {
    while (c) {
      Chunk* next = c->next;
      UnpoisonMemory(c, kChunkBytes);
      c->~Chunk();
      UnmapChunk(c);
      c = next;
    }
  };
  drop(room_);
  drop(full_);
  drop(spare_);
}

SlabPool::Chunk* SlabPool::NewChunk() {
  void* memory = MapChunk();
  Chunk* c = new (memory) Chunk(this);
  // Blocks not handed out yet are as off limits as freed ones.
  PoisonMemory(c->Block(0), perChunk_ * blockSize_);
  ++chunks_;
  return c;
}

void SlabPool::Unlink(Chunk& c) {
  Chunk*& head = c.hasRoom ? room_ : full_;
  if (c.prev) c.prev->next = c.next;
  else head = c.next;
  if (c.next) c.next->prev = c.prev;
  c.prev = c.next = nullptr;
}

void SlabPool::PushRoom(Chunk& c) {
  c.hasRoom = true;
  c.prev = nullptr;
  c.next = room_;
  if (room_) room_->prev = &c;
  room_ = &c;
}

void* SlabPool::Allocate() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!room_) {
    Chunk* c = spare_ ? std::exchange(spare_, nullptr) : NewChunk();
    PushRoom(*c);
  }
  Chunk& c = *room_;
  char* block;
  if (c.free) {
    block = static_cast<char*>(c.free);
    UnpoisonMemory(block, blockSize_);
    c.free = *reinterpret_cast<void**>(block);
  } else {
    block = c.Block(c.used++);
    UnpoisonMemory(block, blockSize_);
  }
  ++c.live;
  ++live_;
  if (!c.free && c.used == perChunk_) {
    Unlink(c);
    c.hasRoom = false;
    c.next = full_;
    if (full_) full_->prev = &c;
    full_ = &c;
  }
  return block;
}

void SlabPool::Free(void* block) noexcept {
  if (!block) return;
  auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
  SlabPool& pool = *c->pool;
  std::lock_guard<std::mutex> guard(pool.lock_);
  --pool.live_;
#if defined(__SANITIZE_ADDRESS__)
  // A block freed twice is still poisoned: touching it makes the sanitizer say where.
  if (__asan_address_is_poisoned(block)) *static_cast<volatile char*>(block) = 0;
  PoisonMemory(block, pool.blockSize_);
  void* oldest = std::exchange(pool.delayed_[pool.delayedNext_], block);
  pool.delayedNext_ = (pool.delayedNext_ + 1) % kReuseDelay;
  if (oldest) pool.Release(oldest);
#else
  pool.Release(block);
#endif
}

void SlabPool::Release(void* block) {
  auto* c = reinterpret_cast<Chunk*>(reinterpret_cast<std::uintptr_t>(block) & ~(kChunkBytes - 1));
  UnpoisonMemory(block, sizeof(void*));
  *static_cast<void**>(block) = c->free;
  PoisonMemory(block, blockSize_);
  c->free = block;
  if (!c->hasRoom) {
    Unlink(*c);
    PushRoom(*c);
  }
  if (--c->live > 0) return;
  // Empty: carve it from the front again next time, so that what is made next lies in order.
  Unlink(*c);
  c->free = nullptr;
  c->used = 0;
  if (!spare_) {
    spare_ = c;
    return;
  }
  UnpoisonMemory(c, kChunkBytes);
  c->~Chunk();
  UnmapChunk(c);
  --chunks_;
}

SlabPool& SlabPool::OfSize(std::size_t size, std::size_t alignment) {
  static std::mutex lock;
  static auto& pools = *new std::map<std::pair<std::size_t, std::size_t>, SlabPool*>();
  std::lock_guard<std::mutex> guard(lock);
  SlabPool*& pool = pools[{size, alignment}];
  if (!pool) pool = new SlabPool(size, alignment);
  return *pool;
}

void* SlabPool::AllocateSized(std::size_t size, std::size_t alignment) {
  if (Pooled(size, alignment)) return OfSize(size, alignment).Allocate();
  if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) return ::operator new (size, std::align_val_t{alignment});
  return ::operator new(size);
}

void SlabPool::FreeSized(void* block, std::size_t size, std::size_t alignment) noexcept {
  if (!block) return;
  if (Pooled(size, alignment)) Free(block);
  else if (alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__) ::operator delete (block, std::align_val_t{alignment});
  else ::operator delete(block);
}

std::size_t SlabPool::liveCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return live_;
}

std::size_t SlabPool::chunkCount() const {
  std::lock_guard<std::mutex> guard(lock_);
  return chunks_;
}

}  // namespace engine
