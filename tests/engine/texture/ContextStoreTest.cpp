// The context store's look-ups beside a thread that creates, drops and rebuilds contexts.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <new>
#include <thread>
#include <vector>

#include "engine/texture/ContextStore.h"

namespace {

using QX::Texture::ContextStore;
using QX::Texture::IdMap;

struct Context {  // one 8-byte block each
  std::atomic<int32_t> nRefs{1};
  uint32_t nId = 0;
};

// The store handles blocks as untyped memory, so this shows it where the count lies. Build starts
// that count at 1 through the member's initializer.
std::atomic<int32_t>& CountOf(void* p) { return static_cast<Context*>(p)->nRefs; }
void* Build(void* pBlock, void* pArg) {
  auto* c = new (pBlock) Context;
  c->nId = *static_cast<uint32_t*>(pArg);
  return c;
}

TEST(ContextStore, LookUpsNeverMissAHeldIdWhileAnotherThreadChangesTheMap) {
  constexpr uint32_t kCapacity = 512, kHeld = 48, kChurn = 15;
  // 512 blocks of 8 bytes; uint64_t elements give the storage the 8-byte alignment that placement
  // new of a Context needs.
  std::vector<uint64_t> blocks(kCapacity * sizeof(Context) / sizeof(uint64_t));
  std::vector<unsigned char> nodes(kCapacity * IdMap::kNodeSize);
  ContextStore store(sizeof(Context), &CountOf);
  store.Setup(blocks.data(), nodes.data(), kCapacity);
  // Multiples of 1024 below 65536 share one home slot: every held and churned id lies in one
  // run, and each removal shifts the entries after it back.
  auto held = [](uint32_t k) { return (1 + k % kHeld) << 10; };
  for (uint32_t k = 0; k < kHeld; ++k) {
    uint32_t id = held(k);
    ASSERT_NE(store.Create(id, &Build, &id), nullptr);
  }

  std::atomic<bool> bStop{false};
  std::thread writer([&] {
    for (uint32_t n = 0; !bStop.load(std::memory_order_relaxed); ++n) {
      // Churned ids run from 49 x 1024 to 63 x 1024, just past the held ones, which end at 48 x
      // 1024, so this loop drops no held id.
      uint32_t id = (1 + kHeld + n % kChurn) << 10;
      if (void* p = store.Create(id, &Build, &id)) {
        store.DropReference(p, id);
        static_cast<Context*>(p)->~Context();
        store.GiveBack(p);
      }
      if (void* p = store.Find(held(n))) store.Reenter(held(n), p);
    }
  });
  std::atomic<uint32_t> nMisses{0}, nWrong{0}, nGhosts{0};
  auto reader = [&] {
    for (int round = 0; round < 2000; ++round) {
      for (uint32_t k = 0; k < kHeld; ++k) {
        const uint32_t id = held(k);
        auto* c = static_cast<Context*>(store.Find(id));
        if (!c) ++nMisses;
        else if (c->nId != id) ++nWrong;
      }
      // 127 x 1024 is created neither by the setup nor by the writer, so a hit here is a false
      // match.
      if (store.Find(0x7F << 10)) ++nGhosts;
    }
  };
  std::thread r1(reader), r2(reader);
  // The readers finish before the stop flag is set, so the writer is not told to stop while they
  // still look ids up. The count is read after the writer has joined, when only the 48 held ids
  // should remain.
  r1.join();
  r2.join();
  bStop = true;
  writer.join();
  EXPECT_EQ(nMisses.load(), 0u);
  EXPECT_EQ(nWrong.load(), 0u);
  EXPECT_EQ(nGhosts.load(), 0u);
  EXPECT_EQ(store.GetIdCount(), kHeld);
  store.Teardown();
}

}  // namespace
