#include "engine/core/slab_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using engine::SlabPool;

namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

/// Chunks that may stay after everything is freed: the kept empty one, and under the sanitizer
/// each chunk that holds a block still waiting to be reused.
std::size_t MostChunksWhenEmpty() { return 1 + SlabPool::kReuseDelay; }

struct Shape {
  std::size_t size;
  std::size_t alignment;
};

// Sizes around the pointer, odd ones, a cache line, the largest pooled, and every alignment
// from a byte to the largest pooled.
const Shape kShapes[] = {{1, 1},   {7, 1},    {8, 8},   {13, 4},    {24, 8},   {40, 8},   {48, 16},   {64, 64},
                         {100, 4}, {200, 32}, {255, 1}, {256, 256}, {1000, 8}, {4095, 1}, {4096, 16}, {520, 128}};

TEST(SlabPool, EveryShapeGivesAlignedBlocksThatDoNotOverlap) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE("size " + std::to_string(shape.size) + " alignment " + std::to_string(shape.alignment));
    SlabPool pool(shape.size, shape.alignment);
    EXPECT_GE(pool.blockSize(), shape.size);
    EXPECT_EQ(pool.blockSize() % shape.alignment, 0u);
    // Past two chunks, so that blocks of a fresh chunk are checked too.
    const std::size_t n = pool.blocksPerChunk() * 2 + 3;
    std::vector<unsigned char*> blocks;
    for (std::size_t i = 0; i < n; ++i) {
      auto* b = static_cast<unsigned char*>(pool.Allocate());
      EXPECT_EQ(Address(b) % shape.alignment, 0u) << "block " << i;
      std::memset(b, static_cast<int>(i & 0xff), shape.size);
      blocks.push_back(b);
    }
    EXPECT_EQ(pool.liveCount(), n);
    EXPECT_EQ(pool.chunkCount(), 3u);
    // Each block still holds its own pattern: none was written over by another.
    for (std::size_t i = 0; i < n; ++i) {
      ASSERT_EQ(blocks[i][0], i & 0xff) << "block " << i;
      ASSERT_EQ(blocks[i][shape.size - 1], i & 0xff) << "block " << i;
    }
    std::vector<unsigned char*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i) ASSERT_GE(Address(sorted[i]) - Address(sorted[i - 1]), shape.size);
    for (unsigned char* b : blocks) SlabPool::Free(b);
    EXPECT_EQ(pool.liveCount(), 0u);
  }
}

TEST(SlabPool, BlocksMadeOneAfterAnotherAreNeighbours) {
  SlabPool pool(72, 8);
  std::vector<void*> blocks;
  for (std::size_t i = 0; i < pool.blocksPerChunk(); ++i) blocks.push_back(pool.Allocate());
  for (std::size_t i = 1; i < blocks.size(); ++i)
    ASSERT_EQ(Address(blocks[i]) - Address(blocks[i - 1]), pool.blockSize()) << "block " << i;
  for (void* b : blocks) SlabPool::Free(b);
  // Emptied, the chunk is carved from its front again: a new batch is in order too. (Under the
  // sanitizer the chunk stays in use while freed blocks wait; they come back last freed first,
  // still neighbours.)
  std::vector<void*> again;
  for (std::size_t i = 0; i < 10; ++i) again.push_back(pool.Allocate());
  if (SlabPool::kReuseDelay == 0) {
    EXPECT_EQ(again.front(), blocks.front());
  }
  for (std::size_t i = 1; i < again.size(); ++i) {
    const std::uintptr_t a = Address(again[i - 1]), b = Address(again[i]);
    EXPECT_EQ(a < b ? b - a : a - b, pool.blockSize()) << "block " << i;
  }
  for (void* b : again) SlabPool::Free(b);
}

TEST(SlabPool, AFreedBlockIsHandedOutAgain) {
  SlabPool pool(48, 8);
  void* keep = pool.Allocate();  // keeps the chunk from emptying
  void* freed = pool.Allocate();
  SlabPool::Free(freed);
  // Under the sanitizer a freed block waits behind kReuseDelay later frees.
  std::vector<void*> others;
  for (std::size_t i = 0; i < SlabPool::kReuseDelay; ++i) {
    others.push_back(pool.Allocate());
    EXPECT_NE(others.back(), freed) << "reused before its wait was over";
  }
  for (void* b : others) SlabPool::Free(b);
  EXPECT_EQ(pool.Allocate(), freed);
  SlabPool::Free(freed);
  SlabPool::Free(keep);
}

TEST(SlabPool, AnyOrderOfFreeingEmptiesThePoolAndRoundsDoNotGrowIt) {
  struct Order {
    const char* name;
    void (*arrange)(std::vector<void*>&);
  };
  const Order orders[] = {
      {"as made", [](std::vector<void*>&) {}},
      {"reversed", [](std::vector<void*>& v) { std::reverse(v.begin(), v.end()); }},
      {"every other first",
       [](std::vector<void*>& v) {
         std::vector<void*> arranged;
         for (std::size_t start : {0, 1})
           for (std::size_t i = start; i < v.size(); i += 2) arranged.push_back(v[i]);
         v = arranged;
       }},
      {"shuffled", [](std::vector<void*>& v) { std::shuffle(v.begin(), v.end(), std::mt19937(5)); }},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    SlabPool pool(136, 8);
    const std::size_t per = pool.blocksPerChunk();
    const std::size_t n = per * 5 + 17;
    // Every round fills the free blocks before it takes a chunk: a round holds no more chunks
    // than its blocks (and those still waiting under the sanitizer) need.
    const std::size_t mostChunks = (n + SlabPool::kReuseDelay + per - 1) / per;
    for (int round = 0; round < 4; ++round) {
      std::vector<void*> blocks(n);
      for (void*& b : blocks) b = pool.Allocate();
      EXPECT_LE(pool.chunkCount(), mostChunks) << "round " << round;
      order.arrange(blocks);
      for (void* b : blocks) SlabPool::Free(b);
      EXPECT_EQ(pool.liveCount(), 0u);
      EXPECT_LE(pool.chunkCount(), MostChunksWhenEmpty()) << "round " << round;
    }
  }
}

TEST(SlabPool, BlocksFreedAmongLiveOnesAreFilledBeforeAnyNewChunk) {
  // A match: people die and are born while the others live on, so no chunk ever empties.
  SlabPool pool(200, 8);
  const std::size_t n = pool.blocksPerChunk() * 3;
  std::vector<void*> live(n);
  for (void*& b : live) b = pool.Allocate();
  const std::size_t per = pool.blocksPerChunk();
  ASSERT_EQ(pool.chunkCount(), 3u);
  for (int round = 0; round < 6; ++round) {
    // From the second round on, the sanitizer's waiting blocks take room of their own.
    const std::size_t chunks = (n + (round > 0 ? SlabPool::kReuseDelay : 0) + per - 1) / per;
    std::vector<void*> dead;
    for (std::size_t i = round % 2; i < n; i += 2) dead.push_back(std::exchange(live[i], nullptr));
    for (void* b : dead) SlabPool::Free(b);
    // Those freed last may still wait under the sanitizer; the others are there to be reused.
    std::size_t born = 0;
    for (void*& b : live)
      if (!b && born++ < dead.size() - SlabPool::kReuseDelay) b = pool.Allocate();
    EXPECT_LE(pool.chunkCount(), chunks) << "round " << round;
    for (void*& b : live)
      if (!b) b = pool.Allocate();
  }
  for (void* b : live) SlabPool::Free(b);
}

TEST(SlabPool, AThingMadeAndFreedAtAChunksEdgeKeepsOneChunk) {
  SlabPool pool(64, 8);
  std::vector<void*> full;
  for (std::size_t i = 0; i < pool.blocksPerChunk(); ++i) full.push_back(pool.Allocate());
  ASSERT_EQ(pool.chunkCount(), 1u);
  // The next block opens a second chunk; freeing it empties that chunk, which is kept.
  for (int i = 0; i < 1000; ++i) SlabPool::Free(pool.Allocate());
  EXPECT_LE(pool.chunkCount(), 2u + (SlabPool::kReuseDelay + pool.blocksPerChunk() - 1) / pool.blocksPerChunk());
  for (void* b : full) SlabPool::Free(b);
}

TEST(SlabPool, PoolsOfOneShapeAreShared) {
  EXPECT_EQ(&SlabPool::OfSize(40, 8), &SlabPool::OfSize(40, 8));
  EXPECT_NE(&SlabPool::OfSize(40, 8), &SlabPool::OfSize(48, 8));
  EXPECT_NE(&SlabPool::OfSize(64, 8), &SlabPool::OfSize(64, 64));
  struct A {
    char bytes[40];
  };
  struct B {
    char bytes[40];
  };
  // One pool per type, even when two types have one shape.
  EXPECT_NE(&SlabPool::Of<A>(), &SlabPool::Of<B>());
  EXPECT_EQ(&SlabPool::Of<A>(), &SlabPool::Of<A>());
}

TEST(SlabPool, ThingsTooLargeOrTooAlignedGoToTheHeap) {
  struct Case {
    std::size_t size, alignment;
    bool pooled;
  };
  const Case cases[] = {{SlabPool::kLargestBlock, 8, true},
                        {SlabPool::kLargestBlock + 1, 8, false},
                        {64, SlabPool::kMostAligned, true},
                        {64, SlabPool::kMostAligned * 2, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SlabPool::Pooled(c.size, c.alignment), c.pooled) << c.size << " " << c.alignment;
    // Made and freed through the sized pair either way (the sanitizer checks the heap's half).
    void* p = SlabPool::AllocateSized(c.size, c.alignment);
    EXPECT_EQ(Address(p) % c.alignment, 0u);
    std::memset(p, 1, c.size);
    SlabPool::FreeSized(p, c.size, c.alignment);
  }
}

#if defined(__SANITIZE_ADDRESS__)
TEST(SlabPool, FreedAndUnusedBlocksAreOffLimitsToTheSanitizer) {
  SlabPool pool(96, 8);
  void* a = pool.Allocate();
  void* b = pool.Allocate();
  EXPECT_FALSE(__asan_region_is_poisoned(a, 96));
  // The rest of the chunk, never handed out.
  EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(b) + pool.blockSize()));
  SlabPool::Free(a);
  EXPECT_TRUE(__asan_address_is_poisoned(a));
  EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(a) + 95));
  EXPECT_DEATH(*static_cast<volatile char*>(a) = 1, "use-after-poison");
  EXPECT_DEATH(SlabPool::Free(a), "use-after-poison");
  SlabPool::Free(b);
}
#endif

}  // namespace
