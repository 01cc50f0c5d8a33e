/*
 * Keeps pairs in one array addressed by index, threading each through two doubly linked lists, one
 * per collider. Add filters and deduplicates before linking both sides; Destroy unlinks both and
 * recycles the index. Indices stay put, so a caller can destroy pairs while looping over the
 * array.
 */
#include "engine/physics/pair_cache.h"

#include <utility>

namespace engine {

void PairCache::Add(int sa, int sb) {
  if (sa == sb) return;
  ColliderEntry& a = Entry(sa);
  ColliderEntry& b = Entry(sb);
  if (!a.collider || !b.collider || !MayTouch(a, b)) return;
  // Already paired? Walk the shorter list (a leader may have fifty partners, a person few).
  int walk = sa, other = sb;
  int lenA = 0, lenB = 0;
  // Counting stops early on long lists: with 50 partners against 3, this stops at 9, the next loop
  // counts 3, and only those 3 pairs are searched.
  for (int p = a.pairHead; p >= 0 && lenA <= lenB + 8; ++lenA) p = At(p).next[Side(At(p), sa)];
  for (int p = b.pairHead; p >= 0 && lenB <= lenA; ++lenB) p = At(p).next[Side(At(p), sb)];
  if (lenB < lenA) std::swap(walk, other);
  for (int p = Entry(walk).pairHead; p >= 0;) {
    const Pair& q = At(p);
    if (q.a == other || q.b == other) return;
    p = q.next[Side(q, walk)];
  }
  int index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<int>(pairs_.size());
    pairs_.emplace_back();
  }
  // Taken only now, since emplace_back may move the array.
  Pair& p = At(index);
  p = Pair{};
  p.a = sa;
  p.b = sb;
  p.live = true;
  Link(index, sa, 0);
  Link(index, sb, 1);
}

void PairCache::Link(int index, int slot, int side) {
  ColliderEntry& e = Entry(slot);
  Pair& p = At(index);
  p.next[side] = e.pairHead;
  p.prev[side] = -1;
  if (e.pairHead >= 0) {
    Pair& head = At(e.pairHead);
    // The old head may hold this slot on either side, whatever side the new pair uses.
    head.prev[Side(head, slot)] = index;
  }
  e.pairHead = index;
}

void PairCache::Unlink(int index, int slot, int side) {
  Pair& p = At(index);
  const int n = p.next[side], pv = p.prev[side];
  if (pv >= 0) {
    Pair& q = At(pv);
    q.next[Side(q, slot)] = n;
  } else {
    Entry(slot).pairHead = n;
  }
  if (n >= 0) {
    Pair& q = At(n);
    q.prev[Side(q, slot)] = pv;
  }
}

// Expects a live pair; a second call would list the index as free twice.
void PairCache::Destroy(int index) {
  Pair& p = At(index);
  Unlink(index, p.a, 0);
  Unlink(index, p.b, 1);
  p.live = false;
  free_.push_back(index);
}

void PairCache::DestroyAllOf(int slot) {
  while (Entry(slot).pairHead >= 0) Destroy(Entry(slot).pairHead);
}

void PairCache::Refilter(int slot) {
  for (int p = Entry(slot).pairHead; p >= 0;) {
    Pair& q = At(p);
    const int next = q.next[Side(q, slot)];
    if (!MayTouch(Entry(q.a), Entry(q.b))) Destroy(p);
    p = next;
  }
}

}  // namespace engine
