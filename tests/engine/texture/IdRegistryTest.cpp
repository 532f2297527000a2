// Block pool, id map and group table over caller storage.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "engine/texture/IdRegistry.h"

namespace {

using QX::Texture::BlockPool;
using QX::Texture::GroupTable;
using QX::Texture::GroupEntry;
using QX::Texture::IdMap;

// Insert gives 1 when it stores the id and 0 when it refuses. One entry of the capacity stays
// unused, so the fourth id does not fit in a map of four.
TEST(IdMap, CapacityFourHoldsThreeIds) {
  std::vector<IdMap::Node> store(4);
  IdMap map;
  map.Init(4, store.data());
  int v[4];
  EXPECT_EQ(map.Insert(10, &v[0]), 1);
  EXPECT_EQ(map.Insert(20, &v[1]), 1);
  EXPECT_EQ(map.Insert(30, &v[2]), 1);
  EXPECT_EQ(map.Insert(40, &v[3]), 0);
  EXPECT_EQ(map.GetCount(), 3u);
  EXPECT_EQ(map.FindValue(20), &v[1]);
  EXPECT_EQ(map.Contains(40), 0);
  // A present id is refused and keeps its value.
  EXPECT_EQ(map.Remove(30), 1);
  // Two ids are left, so there is room: this refusal comes from the id being present, not from a
  // full map.
  EXPECT_EQ(map.Insert(10, &v[3]), 0);
  EXPECT_EQ(map.FindValue(10), &v[0]);
  EXPECT_EQ(map.Remove(30), 0);
}

TEST(IdMap, SharedBucketAndTwoSubtreeRemoval) {
  std::vector<IdMap::Node> store(64);
  IdMap map;
  map.Init(64, store.data());
  // One bucket: 0, 101, 202, ... (key % 101 == 0); 505 gets two subtrees.
  const uint32_t keys[] = {505, 202, 808, 101, 303, 707, 909, 0, 404};
  int v[9];
  for (int i = 0; i < 9; ++i) ASSERT_EQ(map.Insert(keys[i], &v[i]), 1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(map.FindValue(keys[i]), &v[i]) << keys[i];
  // keys[0] is 505, so the check after this removal starts at index 1: each of the other eight ids
  // must still lead to its own value.
  EXPECT_EQ(map.Remove(505), 1);
  EXPECT_EQ(map.Find(505), nullptr);
  for (int i = 1; i < 9; ++i) EXPECT_EQ(map.FindValue(keys[i]), &v[i]) << keys[i];
  EXPECT_EQ(map.Remove(202), 1);
  for (int i : {2, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(map.FindValue(keys[i]), &v[i]) << keys[i];
}

// Runs the same random steps on the map and on a std::map and compares them. The seed is fixed and
// the generator wraps at 32 bits, so a failing step number comes back on the next run.
TEST(IdMap, FindAgreesWithAModelThroughInsertsRemovalsAndAReset) {
  constexpr uint32_t kCapacity = 300;
  std::vector<IdMap::Node> store(kCapacity);
  IdMap map;
  map.Init(kCapacity, store.data());
  std::map<uint32_t, int*> model;
  std::vector<int> values(4096);
  uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int step = 0; step < 20000; ++step) {
    // Few distinct ids, some in runs of seven (as shader ids come), so probe runs meet.
    const uint32_t r = next();
    // Either a multiple of seven up to 399 x 7 = 2793 or any number up to 4095. Both stay below
    // 4096, so the full scan further down covers every id that can occur.
    const uint32_t id = (r >> 8) % 2 ? ((r >> 12) % 400) * 7 : (r >> 12) % 4096;
    if ((r >> 4) % 3 == 0) {
      EXPECT_EQ(map.Remove(id), model.erase(id) ? 1 : 0) << step;
    } else {
      int* v = &values[id % values.size()];
      // Room and novelty are taken from the model before it changes. Inserts are about twice as
      // frequent as removals, which pushes the map towards its limit of 299 ids, where new ones
      // must be refused.
      const bool bRoom = model.size() < kCapacity - 1;
      const bool bNew = !model.count(id);
      EXPECT_EQ(map.Insert(id, v), bNew && bRoom ? 1 : 0) << step;
      if (bNew && bRoom) model[id] = v;
    }
    if (step % 97 == 0) {
      // Absent ids are looked up too, so an entry left behind by a removal shows as well as a lost
      // one.
      for (uint32_t k = 0; k < 4096; ++k) {
        auto it = model.find(k);
        ASSERT_EQ(map.FindValue(k), it == model.end() ? nullptr : it->second) << step << " " << k;
      }
    }
  }
  EXPECT_EQ(map.GetCount(), model.size());
  // Reset empties a map still in use, and it takes ids again without another Init.
  map.Reset();
  for (uint32_t k = 0; k < 4096; ++k) ASSERT_EQ(map.Find(k), nullptr);
  EXPECT_EQ(map.Insert(7, &values[0]), 1);
  EXPECT_EQ(map.FindValue(7), &values[0]);
}

TEST(BlockPool, TakesInAddressOrderAndRefusesWhenEmpty) {
  alignas(8) unsigned char storage[3 * 32];
  BlockPool pool;
  pool.Init(32, 3, storage);
  EXPECT_EQ(pool.Take(), storage);
  void* b = pool.Take();
  EXPECT_EQ(b, storage + 32);
  EXPECT_EQ(pool.Take(), storage + 64);
  EXPECT_EQ(pool.Take(), nullptr);
  // A null block is ignored: the pool is empty here, so after b comes back the next Take can only
  // give b.
  pool.GiveBack(nullptr);
  pool.GiveBack(b);
  EXPECT_EQ(pool.Take(), b);
}

TEST(GroupTable, EntriesByAgeAndNewestAfterRemoval) {
  std::vector<GroupTable::Entry> store(8);
  GroupTable t;
  t.Init(store.data(), 8);
  ASSERT_EQ(t.Add(5, nullptr, 1, 0x100), 1);
  t.Add(5, nullptr, 2, 0);
  t.Add(7, nullptr, 9, 0);
  t.Add(5, nullptr, 3, 0);
  EXPECT_EQ(t.GroupCount(5), 3u);
  EXPECT_EQ(t.EntryAt(5, 0)->nId, 1u);
  // The group number is merged into the packed word: 0x100 with group 5 gives 0x105.
  EXPECT_EQ(t.EntryAt(5, 0)->nPacked, 0x105u);
  EXPECT_EQ(t.EntryAt(5, 1)->nId, 2u);
  // An index past the end of the group gives its newest entry; group 5 has three entries, so 7
  // gives id 3.
  EXPECT_EQ(t.EntryAt(5, 7)->nId, 3u);
  t.Remove(t.EntryAt(5, 2));  // the newest
  EXPECT_EQ(t.EntryAt(5, 7)->nId, 2u);
  t.Remove(t.EntryAt(5, 0));
  // Positions close up after a removal, so taking position 0 twice removes ids 1 and 2.
  t.Remove(t.EntryAt(5, 0));
  EXPECT_EQ(t.GroupCount(5), 0u);
  EXPECT_EQ(t.EntryAt(5, 0), nullptr);
  EXPECT_EQ(t.First()->nId, 9u);
  // Every entry of the store can be used, then Add refuses.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t.Add(1, nullptr, 100 + i, 0), 1);
  EXPECT_EQ(t.Add(1, nullptr, 200, 0), 0);
  t.Teardown();
}

// Removing an entry a second time is refused and leaves the table as it was.
TEST(GroupTable, ASecondRemovalIsRefused) {
  std::vector<GroupTable::Entry> store(4);
  GroupTable t;
  t.Init(store.data(), 4);
  t.Add(5, nullptr, 1, 0);
  t.Add(5, nullptr, 2, 0);
  t.Add(6, nullptr, 3, 0);
  // The entry lies in the caller's vector, so the pointer can still be passed in after the
  // removal.
  const GroupEntry* pOld = t.EntryAt(5, 0);
  t.Remove(pOld);
  t.Remove(pOld);
  EXPECT_EQ(t.GroupCount(5), 1u);
  EXPECT_EQ(t.EntryAt(5, 0)->nId, 2u);
  EXPECT_EQ(t.GroupCount(6), 1u);
  EXPECT_EQ(t.First()->nId, 2u);
  // The table still holds exactly its capacity: one entry was freed once.
  EXPECT_EQ(t.Add(1, nullptr, 10, 0), 1);
  EXPECT_EQ(t.Add(1, nullptr, 11, 0), 1);
  EXPECT_EQ(t.Add(1, nullptr, 12, 0), 0);
  t.Teardown();
}

}  // namespace
