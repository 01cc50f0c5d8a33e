// Memory for many things of one size: blocks carved from 64 KiB chunks, so that things made one
// after another lie next to each other and a pass over one kind of thing walks memory in order
// instead of striding across everything allocated in between. Components and objects are made
// here (see Component and Object), one pool per type.
//
// A freed block is reused by the next allocation of its pool; a chunk whose blocks are all free
// goes back to the heap, except one per pool, kept so that a thing made and destroyed again and
// again at a chunk's edge costs no heap call. A block is found from its address alone (chunks
// are aligned to their size and start with their pool), so freeing needs no pool.
//
// Under AddressSanitizer a free block is poisoned, and waits behind kReuseDelay later frees
// before it is handed out again, so that a use after free still faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

namespace engine {

class SlabPool {
 public:
  static constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;
  /// Larger or more aligned things than these are not pooled (see Pooled).
  static constexpr std::size_t kLargestBlock = kChunkBytes / 16;
  static constexpr std::size_t kMostAligned = 256;
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::size_t kReuseDelay = 256;
#else
  static constexpr std::size_t kReuseDelay = 0;
#endif

  /// [Limit: blockSize >= 1, Pooled(blockSize, alignment), alignment a power of two]
  SlabPool(std::size_t blockSize, std::size_t alignment);
  /// Returns every chunk; nothing may still live in them.
  ~SlabPool();
  SlabPool(const SlabPool&) = delete;
  SlabPool& operator=(const SlabPool&) = delete;

  /// Whether a thing of this size and alignment is made in a pool; if not, it goes to the heap.
  static constexpr bool Pooled(std::size_t size, std::size_t alignment) {
    return size <= kLargestBlock && alignment <= kMostAligned;
  }

  /// A block of blockSize() bytes at alignment(); throws std::bad_alloc when the heap is out.
  void* Allocate();
  /// Gives back a block that Allocate of any pool returned.
  static void Free(void* block) noexcept;

  /// The pool of things of type T: one per type, made on first use and kept for the process's
  /// life (things may be freed by static destructors after any pool would have gone).
  template <class T>
  static SlabPool& Of() {
    static_assert(Pooled(sizeof(T), alignof(T)), "a type too large or too aligned for a pool");
    static SlabPool& pool = *new SlabPool(sizeof(T), alignof(T));
    return pool;
  }
  /// The pool shared by every thing of this size and alignment that has no pool of its type.
  static SlabPool& OfSize(std::size_t size, std::size_t alignment);
  /// For a class's own operator new and delete: a block of the pool of this size and
  /// alignment, or of the heap when that is not pooled. The delete takes what the new took.
  static void* AllocateSized(std::size_t size, std::size_t alignment);
  static void FreeSized(void* block, std::size_t size, std::size_t alignment) noexcept;

  std::size_t blockSize() const { return blockSize_; }
  std::size_t alignment() const { return alignment_; }
  /// Blocks handed out and not yet freed.
  std::size_t liveCount() const;
  /// Chunks held, the kept empty one included (under AddressSanitizer, a chunk also stays
  /// while a freed block in it waits to be reused).
  std::size_t chunkCount() const;
  /// Blocks one chunk holds.
  std::size_t blocksPerChunk() const { return perChunk_; }

 private:
  struct Chunk;
  Chunk* NewChunk();
  void Release(void* block);  // into its chunk's free list; the lock is held
  void Unlink(Chunk& c);      // from the list of chunks with room
  void PushRoom(Chunk& c);

  mutable std::mutex lock_;  // things are made on the main thread; the lock keeps others safe
  std::size_t blockSize_;    // the stride: the size asked for, rounded up to the alignment
  std::size_t alignment_;
  std::size_t firstOffset_;  // of the first block in a chunk, past the chunk's header
  std::size_t perChunk_;
  Chunk* room_ = nullptr;   // chunks with a free block, most recently freed into first
  Chunk* full_ = nullptr;   // chunks with none (kept only to return them at the end)
  Chunk* spare_ = nullptr;  // the one empty chunk kept
  std::size_t live_ = 0;
  std::size_t chunks_ = 0;
#if defined(__SANITIZE_ADDRESS__)
  void* delayed_[kReuseDelay] = {};
  std::size_t delayedNext_ = 0;
#endif
};

}  // namespace engine
