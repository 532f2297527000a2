/*
 * Checks the table that stands in for MotionSet pointers with 32-bit handles, from registering
 * through resolving to release. The table is shared by all callers, so the test clears it before
 * the first handle and again at the end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MotionSets.h"
#include "engine/motion/MotionSet.h"
#include "engine/motion/MotionSetHandles.h"

namespace {

using ORV::MotionSet;
using ORV::MotionSetHandles;

TEST(MotionSetHandlesTest, HandlesResolveUntilReleasedAndTheTableHasAnEnd) {
  std::vector<uint8_t> bytes = motiontest::BuildSet({{"a", motiontest::ClipSpec{}}});
  MotionSet* pSet = MotionSet::Prepare(bytes.data(), bytes.size());
  ASSERT_NE(pSet, nullptr);
  MotionSetHandles::Clear();
  EXPECT_EQ(MotionSetHandles::Register(nullptr), MotionSetHandles::kNone);
  const uint32_t u = MotionSetHandles::Register(pSet);
  ASSERT_NE(u, MotionSetHandles::kNone);
  EXPECT_EQ(MotionSetHandles::Resolve(u), pSet);
  EXPECT_EQ(MotionSetHandles::Resolve(MotionSetHandles::kNone), nullptr);
  // A number that was never handed out resolves to null, even right beside a live handle.
  EXPECT_EQ(MotionSetHandles::Resolve(u + 1), nullptr);
  MotionSetHandles::Unregister(u);
  EXPECT_EQ(MotionSetHandles::Resolve(u), nullptr);
  // The slot is used again under a new handle; the old one stays dead.
  const uint32_t v = MotionSetHandles::Register(pSet);
  EXPECT_NE(v, u);
  EXPECT_EQ(MotionSetHandles::Resolve(u), nullptr);
  EXPECT_EQ(MotionSetHandles::Resolve(v), pSet);
  // Full: no handle.
  for (uint32_t i = 1; i < MotionSetHandles::kCapacity; ++i) EXPECT_NE(MotionSetHandles::Register(pSet), 0u);
  // The handle v still holds one slot, so the loop starts at 1 and adds kCapacity - 1 more.
  EXPECT_EQ(MotionSetHandles::GetCount(), MotionSetHandles::kCapacity);
  EXPECT_EQ(MotionSetHandles::Register(pSet), MotionSetHandles::kNone);
  MotionSetHandles::Clear();
  EXPECT_EQ(MotionSetHandles::GetCount(), 0u);
  EXPECT_EQ(MotionSetHandles::Resolve(v), nullptr);
}

}  // namespace
