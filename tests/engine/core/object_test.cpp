/*
 * Checks where components and objects are placed in memory and that destroying them gives it back.
 * Person builds a small tree of counted components whose payload bytes carry its number, so a
 * block overwritten by another shows up as a wrong byte. Construction and destruction are counted
 * in g_alive, while SlabPool::Of reports live blocks and chunks for a type. The pools are shared
 * by the whole process, so the tests mostly compare counts with those taken at their start or with
 * an earlier load. The last test is built only under AddressSanitizer.
 */
#include "engine/core/object.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/engine.h"
#include "support/test_world.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

using engine::Component;
using engine::Object;
using engine::SlabPool;

namespace {

// Integers, because subtracting pointers into separate objects is undefined. The type is unsigned,
// so a lower second address wraps to a huge difference and does not pass for a neighbour.
std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

int g_alive = 0;  // of the counted components below

// Each Bytes value makes a type of its own, so sizes can be counted apart. The destructor
// overrides a virtual one, so deleting through a Component pointer still lowers g_alive.
template <int Bytes>
class Counted : public Component {
 public:
  Counted() { ++g_alive; }
  ~Counted() override { --g_alive; }
  unsigned char payload[Bytes] = {};
};
using Small = Counted<8>;
using Medium = Counted<120>;
using Child = Counted<40>;

struct alignas(64) CacheLined : Component {
  int value = 64;
};
// Asks for twice the alignment named by kMostAligned, to try the case beyond that limit.
struct alignas(2 * SlabPool::kMostAligned) OverAligned : Component {
  int value = 512;
};
struct Huge : Component {
  unsigned char bytes[SlabPool::kLargestBlock * 2] = {};
};
struct Thrower : Component {
  Thrower() { throw std::runtime_error("refused"); }
};

/// Made only by the first test, so that no other test has left holes in their pools.
using Near = Counted<16>;
using NearMedium = Counted<128>;

/// A person of the test: Small and Medium on the object, Child on a child object.
Object& Person(int i) {
  // Makes two objects and three counted components in all. The number is cut to one byte, so 299
  // is stored as 43; Medium keeps it in its last payload byte, 119.
  Object& o = engine::CreateObject("person");
  o.AddComponent<Small>().payload[0] = static_cast<unsigned char>(i);
  o.AddComponent<Medium>().payload[119] = static_cast<unsigned char>(i);
  engine::CreateObject("child", &o.transform()).AddComponent<Child>().payload[0] = static_cast<unsigned char>(i);
  return o;
}

class ObjectMemory : public TestWorld {};

TEST_F(ObjectMemory, ComponentsOfOneTypeLieTogetherInTheOrderMade) {
  const std::size_t objectsBefore = SlabPool::Of<Object>().liveCount();
  // Objects share their pools with every test before this one in the process: their runs can
  // be checked when those left no holes (nothing alive, and no freed block still waiting).
  const bool objectPoolsEmpty =
      objectsBefore == 0 && (SlabPool::kReuseDelay == 0 || SlabPool::Of<Object>().chunkCount() == 0);
  constexpr int kPeople = 300;
  std::vector<Object*> people;
  for (int i = 0; i < kPeople; ++i) {
    Object& o = Person(i);
    o.AddComponent<Near>().payload[0] = static_cast<unsigned char>(i);
    o.AddComponent<NearMedium>().payload[127] = static_cast<unsigned char>(i);
    people.push_back(&o);
  }
  // A Person makes two objects, yet this count rises by one: the child objects are not counted in
  // this pool.
  EXPECT_EQ(SlabPool::Of<Object>().liveCount(), objectsBefore + kPeople);

  // Interleaved with other types and objects, each type's components are still neighbours:
  // only a new chunk breaks the run.
  auto neighbours = [&](auto* tag, std::size_t stride) {
    using T = std::remove_pointer_t<decltype(tag)>;
    // The tag is a null pointer that only carries the type T and is not read. Each comparison adds
    // 1 when a component starts exactly one block after the previous person's.
    int adjacent = 0;
    for (int i = 1; i < kPeople; ++i)
      adjacent += Address(people[i]->GetComponent<T>()) - Address(people[i - 1]->GetComponent<T>()) == stride;
    return adjacent;
  };
  // 300 people make 299 pairs, so at least 298 must touch, which allows a single break at a new
  // chunk.
  EXPECT_GE(neighbours(static_cast<Near*>(nullptr), SlabPool::Of<Near>().blockSize()), kPeople - 2);
  EXPECT_GE(neighbours(static_cast<NearMedium*>(nullptr), SlabPool::Of<NearMedium>().blockSize()), kPeople - 2);
  // Top objects and the objects under them lie apart, each kind back to back.
  const std::size_t objectStride = SlabPool::Of<Object>().blockSize();
  int adjacentTops = 0, adjacentChildren = 0;
  for (int i = 1; i < kPeople; ++i) {
    adjacentTops += Address(people[i]) - Address(people[i - 1]) == objectStride;
    adjacentChildren += Address(&people[i]->transform().GetChild(0)->gameObject()) -
                            Address(&people[i - 1]->transform().GetChild(0)->gameObject()) ==
                        objectStride;
  }
  if (objectPoolsEmpty) {
    EXPECT_GE(adjacentTops, kPeople - 3);
    EXPECT_GE(adjacentChildren, kPeople - 3);
  }
  for (int i = 0; i < kPeople; ++i) {
    ASSERT_EQ(people[i]->GetComponent<Near>()->payload[0], static_cast<unsigned char>(i));
    ASSERT_EQ(people[i]->GetComponent<NearMedium>()->payload[127], static_cast<unsigned char>(i));
    ASSERT_EQ(people[i]->GetComponent<Medium>()->payload[119], static_cast<unsigned char>(i));
  }
}

TEST_F(ObjectMemory, AnyOrderOfDestroyingFreesEveryComponentOnceAndSparesTheRest) {
  struct Order {
    const char* name;
    std::function<void(std::vector<Object*>&)> destroy;  // destroys some of them
  };
  const Order orders[] = {
      {"children before their parents",
       [](std::vector<Object*>& v) {
         // The children are gone before their parents are destroyed, so a parent must not try to
         // free its child again.
         for (Object* o : v) engine::Destroy(o->transform().GetChild(0)->gameObject());
         for (Object* o : v) engine::Destroy(*o);
       }},
      {"parents only (children go with them)",
       [](std::vector<Object*>& v) {
         for (Object* o : v) engine::Destroy(*o);
       }},
      {"newest first",
       [](std::vector<Object*>& v) {
         for (auto it = v.rbegin(); it != v.rend(); ++it) engine::Destroy(**it);
       }},
      {"every other, then the rest",
       [](std::vector<Object*>& v) {
         for (std::size_t i = 0; i < v.size(); i += 2) engine::Destroy(*v[i]);
         for (std::size_t i = 1; i < v.size(); i += 2) engine::Destroy(*v[i]);
       }},
      {"components alone, then the objects",
       [](std::vector<Object*>& v) {
         // Takes away one component by itself, so destroying the object afterwards must free Small
         // and Child without freeing Medium twice.
         for (Object* o : v) engine::Engine::Current().Destroy(*o->GetComponent<Medium>());
         for (Object* o : v) engine::Destroy(*o);
       }},
  };
  for (const Order& order : orders) {
    SCOPED_TRACE(order.name);
    const int aliveBefore = g_alive;
    const std::size_t smallBefore = SlabPool::Of<Small>().liveCount();
    const std::size_t objectsBefore = SlabPool::Of<Object>().liveCount();
    std::vector<Object*> doomed, kept;
    // Keeps 1, 4, 7 and so on up to 58, which is 20 people, and dooms the other 40, so survivors
    // sit between freed blocks.
    for (int i = 0; i < 60; ++i) (i % 3 == 1 ? kept : doomed).push_back(&Person(i));
    order.destroy(doomed);
    Step();
    // Three counted components per survivor: 20 kept add 60.
    EXPECT_EQ(g_alive, aliveBefore + 3 * static_cast<int>(kept.size()));
    EXPECT_EQ(SlabPool::Of<Small>().liveCount(), smallBefore + kept.size());
    EXPECT_EQ(SlabPool::Of<Object>().liveCount(), objectsBefore + kept.size());
    // What was freed is made again over the holes; the survivors are untouched by it.
    std::vector<Object*> refill;
    // As many as were destroyed, marked 100 to 139, so a mark written over a survivor cannot match
    // its own 1 to 58.
    for (int i = 0; i < 40; ++i) refill.push_back(&Person(100 + i));
    for (std::size_t k = 0; k < kept.size(); ++k) {
      // Turns the position in kept back into the person's number: k = 0 gives 1, k = 19 gives 58.
      const int i = 3 * static_cast<int>(k) + 1;
      ASSERT_EQ(kept[k]->GetComponent<Small>()->payload[0], static_cast<unsigned char>(i));
      ASSERT_EQ(kept[k]->GetComponent<Medium>()->payload[119], static_cast<unsigned char>(i));
      ASSERT_EQ(kept[k]->transform().GetChild(0)->gameObject().GetComponent<Child>()->payload[0],
                static_cast<unsigned char>(i));
    }
    for (Object* o : kept) engine::Destroy(*o);
    for (Object* o : refill) engine::Destroy(*o);
    EXPECT_EQ(g_alive, aliveBefore);
    EXPECT_EQ(SlabPool::Of<Small>().liveCount(), smallBefore);
  }
}

TEST_F(ObjectMemory, SceneAfterSceneReusesTheSameMemory) {
  engine.RegisterScene("crowd", [] {
    for (int i = 0; i < 3000; ++i) Person(i);
  });
  struct Held {
    // Chunk counts rather than live counts, because the question is whether the pools ask for more
    // memory.
    std::size_t objects, small, medium;
    bool operator==(const Held&) const = default;
  };
  auto held = [] {
    return Held{SlabPool::Of<Object>().chunkCount(), SlabPool::Of<Small>().chunkCount(),
                SlabPool::Of<Medium>().chunkCount()};
  };
  std::vector<Held> loads;
  for (int load = 0; load < 5; ++load) {
    ASSERT_TRUE(engine.LoadScene("crowd"));
    Step(2);
    loads.push_back(held());
  }
  // More than one chunk is needed for the later comparisons to mean anything; a count of 0 would
  // stay equal in every load.
  ASSERT_GT(loads[0].medium, 1u) << "the crowd is not made in the pools";
  // The sanitizer's wait before reuse may take one more chunk on the second load; after it
  // nothing grows.
  for (int load = 2; load < 5; ++load) {
    EXPECT_EQ(loads[load].objects, loads[1].objects) << "load " << load;
    EXPECT_EQ(loads[load].small, loads[1].small) << "load " << load;
    EXPECT_EQ(loads[load].medium, loads[1].medium) << "load " << load;
  }
  if (SlabPool::kReuseDelay == 0) {
    EXPECT_EQ(loads[1], loads[0]);
  }
}

TEST_F(ObjectMemory, UnusualComponentsAreMadeAlignedAndFreedWhereTheyCameFrom) {
  Object& o = engine::CreateObject("odd");
  auto& lined = o.AddComponent<CacheLined>();
  auto& over = o.AddComponent<OverAligned>();
  auto& huge = o.AddComponent<Huge>();
  EXPECT_EQ(Address(&lined) % 64, 0u);
  EXPECT_EQ(Address(&over) % alignof(OverAligned), 0u);
  // Fills every byte of the large component; the values read next show that the other two were not
  // written over.
  std::memset(huge.bytes, 7, sizeof huge.bytes);
  EXPECT_EQ(lined.value, 64);
  EXPECT_EQ(over.value, 512);
  EXPECT_EQ(SlabPool::Of<CacheLined>().liveCount(), 1u);
  // Made outside AddComponent: from the pool of its size, freed through the same delete.
  delete new Small();
  engine::Destroy(o);
  EXPECT_EQ(SlabPool::Of<CacheLined>().liveCount(), 0u);
}

TEST_F(ObjectMemory, AConstructorThatThrowsGivesItsBlockBack) {
  Object& o = engine::CreateObject("host");
  o.AddComponent<Small>();
  EXPECT_THROW(o.AddComponent<Thrower>(), std::runtime_error);
  EXPECT_EQ(SlabPool::Of<Thrower>().liveCount(), 0u);
  // The failed component is not left in the list; the Small added before it stays.
  EXPECT_EQ(o.components().size(), 1u);
}

#if defined(__SANITIZE_ADDRESS__)
TEST_F(ObjectMemory, ADestroyedComponentOrObjectStaysOffLimitsWhileOthersAreMade) {
  Object& o = Person(0);
  Medium* medium = o.GetComponent<Medium>();
  Object* child = &o.transform().GetChild(0)->gameObject();
  engine::Destroy(o);
  EXPECT_TRUE(__asan_address_is_poisoned(medium));
  EXPECT_TRUE(__asan_address_is_poisoned(medium->payload + 100));
  EXPECT_TRUE(__asan_address_is_poisoned(child));
  // Others made and destroyed after them do not get their blocks until the wait is over.
  for (std::size_t i = 0; i + 1 < SlabPool::kReuseDelay / 2; ++i) engine::Destroy(Person(1));
  for (int i = 0; i < 20; ++i) Person(2);
  EXPECT_TRUE(__asan_address_is_poisoned(medium));
  EXPECT_TRUE(__asan_address_is_poisoned(child));
  // EXPECT_DEATH runs the write in a child process, so the crash ends that one and the test goes
  // on.
  EXPECT_DEATH(medium->payload[3] = 1, "use-after-poison");
  EXPECT_DEATH(child->SetLayer(3), "use-after-poison");
}
#endif

}  // namespace
