/*
 * Checks the fixed-capacity ring queues: one kind refuses a push when full, the other drops its
 * oldest element. Elements are reached by pointer, and Next and Prev walk in age order whatever
 * the slot order in the buffer. The storage belongs to the queue in the derived forms and to the
 * caller in the base form.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/flight/Queue.h"

namespace {

using ORV::Util::CQueueRelease;
using ORV::Util::CQueueReleaseBase;
using ORV::Util::CQueueStock;

// Reads a queue from oldest to newest through Front and Next, ending at the null after the last
// element. Values become floats so that integer and float queues compare alike.
template <class Q>
std::vector<float> Contents(const Q& q) {
  std::vector<float> v;
  for (const auto* e = q.Front(); e; e = q.Next(e, 1)) v.push_back(static_cast<float>(*e));
  return v;
}

TEST(QueueTest, FullStockRefusesAndKeepsItsContent) {
  CQueueStock<int32_t, 2> q;
  EXPECT_TRUE(q.IsEmpty());
  EXPECT_EQ(q.Front(), nullptr);
  EXPECT_EQ(q.Back(), nullptr);
  EXPECT_TRUE(q.Push(1));
  EXPECT_TRUE(q.Push(2));
  EXPECT_TRUE(q.IsFull());
  EXPECT_FALSE(q.Push(3));
  EXPECT_EQ(Contents(q), (std::vector<float>{1, 2}));
  EXPECT_EQ(q.m_nCount, 2);
  EXPECT_EQ(q.GetCapacity(), 2);
}

TEST(QueueTest, ReleaseDropsTheOldest) {
  CQueueRelease<float, 10> q;
  // The eleventh push also succeeds: it drops 1, leaving 2 to 11.
  for (int i = 1; i <= 11; ++i) EXPECT_TRUE(q.Push(static_cast<float>(i)));
  EXPECT_EQ(q.m_nCount, 10);
  ASSERT_NE(q.Front(), nullptr);
  EXPECT_EQ(*q.Front(), 2.0f);
  EXPECT_EQ(*q.Back(), 11.0f);
  // Distance counts both ends, so it equals the element count here.
  EXPECT_EQ(q.Distance(q.Front(), q.Back()), 10);
}

TEST(QueueTest, NextAndPrevStopAtTheEnds) {
  CQueueStock<int32_t, 4> q;
  for (int i = 0; i < 3; ++i) q.Push(i);
  EXPECT_EQ(q.Next(q.Back(), 1), nullptr);
  EXPECT_EQ(q.Prev(q.Front(), 1), nullptr);
  EXPECT_EQ(q.Next(q.Front(), 2), q.Back());
  // The fourth slot exists but holds no element, so the step is refused by count, not by capacity.
  EXPECT_EQ(q.Next(q.Front(), 3), nullptr);
  EXPECT_EQ(q.Prev(q.Back(), 2), q.Front());
  EXPECT_EQ(q.Distance(q.Front(), q.Back()), q.m_nCount);
  // Null and foreign pointers.
  int32_t foreign = 0;
  // Even a step of 0 checks that the pointer belongs to the queue.
  EXPECT_EQ(q.Next(nullptr, 0), nullptr);
  EXPECT_EQ(q.Next(&foreign, 0), nullptr);
  EXPECT_EQ(q.Distance(&foreign, q.Back()), 0);
  EXPECT_EQ(q.Distance(q.Front(), nullptr), 0);
  // At takes a slot index, not an age. It matches Front at 0 here because nothing has wrapped yet.
  EXPECT_EQ(q.At(4), nullptr);
  EXPECT_EQ(q.At(-1), nullptr);
  EXPECT_EQ(q.At(0), q.Front());
}

TEST(QueueTest, RingOrderSurvivesAWrap) {
  CQueueRelease<float, 4> q;
  // Values 0 to 3 fill the slots, then 4, 5 and 6 overwrite slots 0, 1 and 2, so the oldest, 3,
  // sits in slot 3.
  for (int i = 0; i < 7; ++i) q.Push(static_cast<float>(i));
  EXPECT_EQ(q.m_nHead, 3);  // the oldest in the last slot
  EXPECT_EQ(Contents(q), (std::vector<float>{3, 4, 5, 6}));
  EXPECT_EQ(q.Front(), q.At(3));
  EXPECT_EQ(q.Back(), q.At(2));
  EXPECT_EQ(q.Distance(q.Front(), q.Back()), 4);
  EXPECT_EQ(q.Prev(q.Back(), 3), q.Front());
  // Removing the element in the last slot wraps the head from 3 to 0.
  q.PopFront();
  EXPECT_EQ(q.m_nHead, 0);
  EXPECT_EQ(Contents(q), (std::vector<float>{4, 5, 6}));
  q.Clear();
  EXPECT_TRUE(q.IsEmpty());
  q.PopFront();
  EXPECT_EQ(q.m_nCount, 0);
}

TEST(QueueTest, AverageAndVariance) {
  CQueueRelease<float, 10> q;
  // An empty queue gives 0 instead of dividing by a zero count.
  EXPECT_EQ(q.Average(), 0.0f);
  EXPECT_EQ(q.Variance(), 0.0f);
  for (int i = 0; i < 10; ++i) q.Push(0.25f);
  EXPECT_EQ(q.Average(), 0.25f);
  EXPECT_EQ(q.Variance(), 0.0f);
  q.Clear();
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) q.Push(v);
  EXPECT_FLOAT_EQ(q.Average(), 2.5f);
  // The variance divides by the count, not the count less one: (2.25 + 0.25 + 0.25 + 2.25) / 4 =
  // 1.25.
  EXPECT_FLOAT_EQ(q.Variance(), 1.25f);
}

TEST(QueueTest, BaseFormsUseTheOwnersBuffer) {
  float buffer[3] = {};
  CQueueReleaseBase<float> q;
  // The result is true although nothing is kept, so it does not prove that the value was stored.
  EXPECT_TRUE(q.Push(1.0f));  // no storage: nothing stored
  EXPECT_TRUE(q.IsEmpty());
  q.m_pBuffer = buffer;
  q.m_nCapacity = 3;
  for (float v : {1.0f, 2.0f, 3.0f, 4.0f}) q.Push(v);
  EXPECT_EQ(Contents(q), (std::vector<float>{2, 3, 4}));
  // The fourth push reused slot 0, which held the oldest value.
  EXPECT_EQ(buffer[0], 4.0f);
}

}  // namespace
