// The geometry worker on its own: submission order and slot recycling, the unsigned 64-bit
// mark, the frame sync's one slot behind queued items and none with the worker idle, a frame
// with more items than slots, a producer waiting for a slot, and Stop with items pending.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/draw/GeometryRequestManager.h"

namespace {

using QX::Draw::Geometry::RequestContext;
using QX::Draw::Geometry::RequestManager;
using QX::Draw::Geometry::RequestUpdate;

// Written by the worker only; read after a frame sync.
std::string g_log;
std::atomic<uint32_t> g_nRun{0};

class LogItem final : public RequestContext {
public:
  explicit LogItem(char c) : m_c(c) {}
  void Execute() override { g_log += m_c; }
  char m_c;
};

class CountItem final : public RequestContext {
public:
  void Execute() override { g_nRun.fetch_add(1); }
};

// Runs once the flag is set; counts as one item run.
class GateItem final : public RequestContext {
public:
  explicit GateItem(std::atomic<bool>* pOpen) : m_pOpen(pOpen) {}
  void Execute() override {
    while (!m_pOpen->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_nRun.fetch_add(1);
  }
  std::atomic<bool>* m_pOpen;
};

class GeometryWorkerTest : public ::testing::Test {
protected:
  void SetUp() override {
    g_log.clear();
    g_nRun.store(0);
    ASSERT_EQ(W().Start(), 1);
  }
  void TearDown() override { W().Stop(); }
  static RequestManager& W() { return RequestManager::Get(); }
  static void Drain() { W().FrameSync(0, 0); }
};

TEST_F(GeometryWorkerTest, ItemsRunInOrderAndTheirSlotsComeBackInOrder) {
  void* pA = W().TakeSlot();
  void* pB = W().TakeSlot();
  void* pC = W().TakeSlot();
  ASSERT_NE(pA, nullptr);
  EXPECT_EQ(static_cast<char*>(pB), static_cast<char*>(pA) + RequestManager::kSlotSize);
  EXPECT_EQ(W().Submit(new (pA) LogItem('A')), 0);
  EXPECT_EQ(W().Submit(new (pB) LogItem('B')), 0);
  EXPECT_EQ(W().Submit(new (pC) LogItem('C')), 0);
  Drain();
  EXPECT_EQ(g_log, "ABC");
  // The free list is first in, first out: after the other 508 free slots and the frame sync's
  // own, A, B and C come back in that order.
  std::vector<void*> rest;
  for (uint32_t i = 0; i < RequestManager::kSlotCount - 4; ++i) rest.push_back(W().TakeSlot());
  EXPECT_EQ(W().TakeSlot(), pA);
  EXPECT_EQ(W().TakeSlot(), pB);
  EXPECT_EQ(W().TakeSlot(), pC);
  rest.insert(rest.end(), {pA, pB, pC});
  for (void* p : rest) W().Submit(new (p) CountItem());
  Drain();
  EXPECT_EQ(g_nRun.load(), RequestManager::kSlotCount - 1);
  EXPECT_EQ(W().GetFreeSlotCount(), RequestManager::kSlotCount);
}

TEST_F(GeometryWorkerTest, MarksCompareAsUnsigned64Bit) {
  W().FrameSync(0xFFFFFFFFu, 0);
  EXPECT_EQ(W().GetCompletedMark(), 0xFFFFFFFFull);
  W().WaitForMark(0xFFFFFFFFu, 0);  // at the mark: returns at once
  W().WaitForMark(5, 0);            // below it
  // (0, 1) is beyond (0xFFFFFFFF, 0): the wait lasts until the worker reaches it.
  std::atomic<bool> bDone{false};
  std::thread waiter([&] {
    W().WaitForMark(0, 1);
    bDone.store(true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(bDone.load());
  W().FrameSync(0, 1);
  waiter.join();
  EXPECT_TRUE(bDone.load());
  EXPECT_EQ(W().GetCompletedMark(), 1ull << 32);
}

TEST_F(GeometryWorkerTest, AFrameSyncBehindQueuedItemsUsesOneSlot) {
  std::atomic<bool> bOpen{false};
  char* p0 = static_cast<char*>(W().TakeSlot());
  ASSERT_NE(W().Post<GateItem>(&bOpen), nullptr);  // slot 1, holds the worker
  W().Submit(new (p0) CountItem());
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    bOpen.store(true);
  });
  W().FrameSync(7, 0);  // its update takes slot 2
  opener.join();
  EXPECT_EQ(g_nRun.load(), 2u);
  EXPECT_EQ(W().GetCompletedMark(), 7u);
  EXPECT_EQ(W().GetFreeSlotCount(), RequestManager::kSlotCount);
  void* p = W().TakeSlot();
  EXPECT_EQ(p, p0 + 3 * RequestManager::kSlotSize);
  W().Submit(new (p) CountItem());
  Drain();
}

TEST_F(GeometryWorkerTest, AFrameSyncWithTheWorkerIdleStoresItsMarkAndUsesNoSlot) {
  W().Submit(new (W().TakeSlot()) CountItem());
  Drain();
  const uint32_t uFree = W().GetFreeSlotCount();
  W().FrameSync(9, 0);
  EXPECT_EQ(W().GetCompletedMark(), 9u);
  EXPECT_EQ(W().GetFreeSlotCount(), uFree);
  EXPECT_EQ(g_nRun.load(), 1u);
  // A waiter for the mark returns.
  W().WaitForMark(9, 0);
}

TEST_F(GeometryWorkerTest, SixHundredItemsInOneFrameAllRun) {
  for (int i = 0; i < 600; ++i) ASSERT_NE(W().Post<CountItem>(), nullptr) << i;
  W().FrameSync(1, 0);
  EXPECT_EQ(g_nRun.load(), 600u);
  EXPECT_EQ(W().GetFreeSlotCount(), RequestManager::kSlotCount);
}

TEST_F(GeometryWorkerTest, WithEverySlotLentAProducerWaitsForAFreedOne) {
  std::vector<void*> lent;
  for (uint32_t i = 0; i < RequestManager::kSlotCount; ++i) lent.push_back(W().TakeSlot());
  EXPECT_EQ(W().GetFreeSlotCount(), 0u);
  std::atomic<void*> pTaken{nullptr};
  std::thread producer([&] { pTaken.store(W().TakeSlot()); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(pTaken.load(), nullptr);  // still waiting
  W().Submit(new (lent[5]) CountItem());
  producer.join();
  EXPECT_EQ(pTaken.load(), lent[5]);
  lent[5] = pTaken.load();
  for (void* p : lent) W().Submit(new (p) CountItem());
  Drain();
  EXPECT_EQ(g_nRun.load(), RequestManager::kSlotCount + 1);
}

// Stop lets a producer waiting for a slot go with null, and keeps its lock until it has left.
TEST_F(GeometryWorkerTest, StopReleasesAProducerWaitingForASlot) {
  for (uint32_t i = 0; i < RequestManager::kSlotCount; ++i) W().TakeSlot();
  std::atomic<int> nState{0};  // 1 waiting, 2 returned null, 3 returned a slot
  std::thread producer([&] {
    nState.store(1);
    nState.store(W().TakeSlot() ? 3 : 2);
  });
  while (nState.load() == 0) std::this_thread::yield();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  W().Stop();
  producer.join();
  EXPECT_EQ(nState.load(), 2);
  ASSERT_EQ(W().Start(), 1);
}

TEST_F(GeometryWorkerTest, APointerOutsideTheSlotsIsRefused) {
  CountItem item;
  EXPECT_EQ(W().Submit(&item), static_cast<int32_t>(E_INVALIDARG));
  char* p = static_cast<char*>(W().TakeSlot());
  EXPECT_EQ(W().Submit(reinterpret_cast<RequestContext*>(p + 8)), static_cast<int32_t>(E_INVALIDARG));
  W().Submit(new (p) CountItem());
  Drain();
  EXPECT_EQ(g_nRun.load(), 1u);
}

// A slot is submitted once per lending: again while queued, after it came back, or one never
// lent, and nothing runs twice or comes back to the free list twice.
TEST_F(GeometryWorkerTest, ASlotThatIsNotLentIsRefused) {
  const uint32_t nFree = W().GetFreeSlotCount();
  void* p = W().TakeSlot();
  ASSERT_NE(p, nullptr);
  auto* pItem = new (p) CountItem();
  EXPECT_EQ(W().Submit(pItem), 0);
  EXPECT_EQ(W().Submit(pItem), static_cast<int32_t>(E_FAIL));  // the second submit of one lending
  Drain();
  EXPECT_EQ(g_nRun.load(), 1u);
  EXPECT_EQ(W().GetFreeSlotCount(), nFree);  // back once: 512 of 512, not 513
  EXPECT_EQ(W().Submit(pItem), static_cast<int32_t>(E_FAIL));  // free again: not lent
  Drain();
  EXPECT_EQ(g_nRun.load(), 1u);
  // Taking every free slot lends each once.
  std::vector<void*> taken;
  for (uint32_t i = 0; i < nFree; ++i) taken.push_back(W().TakeSlot());
  std::sort(taken.begin(), taken.end());
  EXPECT_EQ(std::adjacent_find(taken.begin(), taken.end()), taken.end());
  EXPECT_EQ(W().GetFreeSlotCount(), 0u);
  for (void* q : taken) EXPECT_EQ(W().Submit(new (q) CountItem()), 0);
  Drain();
  EXPECT_EQ(g_nRun.load(), 1u + nFree);
  EXPECT_EQ(W().GetFreeSlotCount(), nFree);
}

// Keeps the worker busy until Stop has set the quit: it takes slots and queues items until
// take slot answers null, which it does once the worker is told to end.
std::atomic<bool> g_bHolding{false};
class HoldItem final : public RequestContext {
public:
  void Execute() override {
    g_log += 'H';
    g_bHolding.store(true);
    while (void* p = RequestManager::Get().TakeSlot()) RequestManager::Get().Submit(new (p) LogItem('x'));
  }
};

TEST_F(GeometryWorkerTest, StopWithItemsPendingDoesNotRunThem) {
  g_bHolding.store(false);
  void* pH = W().TakeSlot();
  void* pB = W().TakeSlot();
  void* pC = W().TakeSlot();
  W().Submit(new (pH) HoldItem());
  W().Submit(new (pB) LogItem('B'));
  W().Submit(new (pC) LogItem('C'));
  while (!g_bHolding.load()) std::this_thread::yield();
  W().Stop();
  EXPECT_FALSE(W().IsRunning());
  EXPECT_EQ(g_log, "H");
  EXPECT_EQ(W().TakeSlot(), nullptr);
  // A new start lends every slot again.
  ASSERT_EQ(W().Start(), 1);
  EXPECT_EQ(W().GetFreeSlotCount(), RequestManager::kSlotCount);
}

}  // namespace
