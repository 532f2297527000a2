// The air-strike part: readiness at a container's post, the free run's charge, the start and the
// end of a run.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/flight/ObjAsm.h"
#include "game/mission/MissionAsmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"

namespace {

using namespace ORV;
using Asm = COrv7Obj_Asm;
constexpr float kAsmDt = 1.0f / 60.0f;
constexpr float kAsmDeg = 0.017453292f;

// Puts a plane at height 1000 facing +z and gives the container a path with one post entry, its
// three keys straight ahead of the plane. The component under test is the one inside the plane,
// reached through a().
class AsmTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(m.get());
    plane->m_uRoleWord = 0x3;
    plane->m_current.m_mtxRotation.SetIdentity();
    plane->m_next.m_mtxRotation.SetIdentity();
    plane->m_current.m_vPosition = plane->m_next.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    ::COrv7AsmPath::Entry e;
    e.uFlags = Asm::kPostEntryFlag;
    e.keys = {{0.0f, 1000.0f, 1500.0f, 1.0f}, {0.0f, 1000.0f, 3000.0f, 1.0f}, {0.0f, 1000.0f, 4500.0f, 1.0f}};
    path.m_entries.push_back(e);
    container->m_pAsmPath = &path;
    m->RegisterObj(plane.get(), 30);
    m->RegisterObj(container.get(), 31);
    a().SetOwner(plane.get());
    a().Reset();
  }
  // Both objects leave the manager while it still exists. It is also declared before them, so it
  // is destroyed after them.
  void TearDown() override {
    m->UnregisterObj(plane.get(), plane->m_nObjId);
    m->UnregisterObj(container.get(), container->m_nObjId);
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Clear();
  }
  Asm& a() { return plane->m_dfm.m_asm; }
  void Aim(COrv7ObjBase* p) { plane->m_lockon.m_target.Set(p); }
  void PostAt(float d, float deg) {
    // The plane stands at x = z = 0, at the same height and with an identity rotation, so the key
    // lies exactly d away and deg off the nose. The other two keys stay where they are.
    path.m_entries[0].keys[0] = {d * std::sin(deg * kAsmDeg), 1000.0f, d * std::cos(deg * kAsmDeg), 1.0f};
  }

  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjPlayerPlane> plane = std::make_unique<COrv7ObjPlayerPlane>();
  std::unique_ptr<COrv7ObjAsmContainer> container = std::make_unique<COrv7ObjAsmContainer>();
  ::COrv7AsmPath path;
};

TEST_F(AsmTest, APostWithinRangeAndAngleSetsReady) {
  Aim(container.get());
  // The rows sit on either side of two limits: range between 1999 and 2001, angle between 19.9 and
  // 20.5 degrees. Each failing row breaks one limit alone. The charge gathered in the first two
  // rows must be gone in the third.
  const struct { float d, deg; bool ready; } cases[] = {
      {1999.0f, 0.0f, true}, {1999.0f, 19.9f, true}, {2001.0f, 0.0f, false}, {1500.0f, 20.5f, false}};
  for (const auto& c : cases) {
    PostAt(c.d, c.deg);
    a().UpdateReadiness(kAsmDt);
    EXPECT_EQ((a().m_uFlags & Asm::kReadyPost) != 0, c.ready) << c.d << " " << c.deg;
    EXPECT_EQ(a().m_fCharge > 0.0f, c.ready);
    EXPECT_TRUE(a().IsReady());  // the target stands at a post entry
  }
  // A target change clears the charge at once.
  PostAt(1000.0f, 0.0f);
  a().UpdateReadiness(kAsmDt);
  // The post is still 1000 ahead and in range, so only the lost target can clear the flags.
  Aim(nullptr);
  a().UpdateReadiness(kAsmDt);
  EXPECT_EQ(a().m_uFlags & (Asm::kReadyPost | Asm::kReadyFree), 0u);
  EXPECT_FLOAT_EQ(a().m_fCharge, 0.0f);
}

TEST_F(AsmTest, AFreeRunNeedsTheChargeTimeAContainerRunAnyCharge) {
  // Pins the charge time that the 0.99 and 1.0 below are measured against.
  EXPECT_FLOAT_EQ(Asm::Tuning(3), 1.0f);
  a().m_uFlags = Asm::kReadyFree;
  a().m_fCharge = 0.99f;
  EXPECT_FALSE(a().CanStart());
  a().m_fCharge = 1.0f;
  EXPECT_TRUE(a().CanStart());
  a().m_uFlags = Asm::kReadyPost;
  a().m_fCharge = 0.01f;
  EXPECT_TRUE(a().CanStart());
  // The post flag and the charge would still allow a start; the run already under way is what
  // forbids it.
  a().m_uFlags |= Asm::kContainerRun;
  EXPECT_FALSE(a().CanStart());
}

TEST_F(AsmTest, EndClearsTheRunBitsAndSetsEnded) {
  // The first five bits add up to 0xF8, the mask that End must clear. 0x100 lies outside the mask
  // and has to survive.
  a().m_uFlags = 0x8 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100;
  a().End();
  EXPECT_EQ(a().m_uFlags & 0xF8u, 0u);
  EXPECT_TRUE(a().m_uFlags & Asm::kEnded);
  EXPECT_TRUE(a().m_uFlags & 0x100u);
  EXPECT_FLOAT_EQ(a().m_fCharge, 0.0f);
}

TEST_F(AsmTest, StartWithNothingToFlyEndsAtOnce) {
  a().Start();
  // The whole flag word is compared, so no run bit may be left beside kEnded.
  EXPECT_EQ(a().m_uFlags, Asm::kEnded);
}

TEST_F(AsmTest, AContainerRunBlendsInThenFollowsTheTube) {
  Aim(container.get());
  PostAt(1500.0f, 0.0f);
  a().UpdateReadiness(kAsmDt);
  ASSERT_TRUE(a().CanStart());
  a().Start();
  EXPECT_TRUE(a().m_uFlags & Asm::kContainerRun);
  EXPECT_TRUE(a().m_uFlags & Asm::kEntering);
  EXPECT_TRUE(a().m_uFlags & Asm::kEntryAtPost);
  // Forty frames are about 0.67 s, by which time the blend onto the path must be over.
  for (int32_t i = 0; i < 40; ++i) a().Update(kAsmDt);
  EXPECT_FALSE(a().m_uFlags & Asm::kEntering);
  EXPECT_TRUE(a().m_uFlags & Asm::kFollowing);
  EXPECT_EQ(a().m_tube.m_nResult, 0);
}

struct AsmEvents : COrv7MissionAsmEvent {
  int32_t nFreeStarts = 0, nFreeEnds = 0, nEnds = 0;
  void OnFreeAsmStart(COrv7ObjBase*) override { ++nFreeStarts; }
  void OnFreeAsmEnd(COrv7ObjBase*) override { ++nFreeEnds; }
  void OnAsmEnd(COrv7ObjBase*, int32_t, int32_t, int32_t, bool, const ::COrv7AsmPath*) override { ++nEnds; }
};

TEST_F(AsmTest, AFreeRunFollowsItsTwoPointPathUntilNoEnemyIsInTheCone) {
  AsmEvents ev;
  // The event object is a local, so the instance is cleared again before the test returns. The
  // checks in between are EXPECT, which lets a failing test still reach that line.
  COrv7MissionAsmEvent::SetInstance(&ev);
  // Flying 200 m/s at the free path's height (500 above the ground at 0).
  plane->m_current.m_vPosition = plane->m_next.m_vPosition = {0.0f, 500.0f, 0.0f, 1.0f};
  plane->SetMoveSpeed(200.0f);
  plane->m_vVelocity = {0.0f, 0.0f, 200.0f, 0.0f};
  a().m_uFlags = Asm::kReadyFree;
  a().m_fCharge = 1.0f;
  a().Start();
  EXPECT_EQ(ev.nFreeStarts, 1);
  EXPECT_EQ(a().m_pPath, &a().m_freePath);
  EXPECT_EQ(a().m_uFlags & (Asm::kFreeRun | Asm::kFollowing), Asm::kFreeRun | Asm::kFollowing);
  EXPECT_EQ(a().m_group.GetKeyCount(), 2);
  // No enemy at all: the run ends after the idle time (position 8, 1 s).
  int32_t frames = 0;
  // The cap of 200 frames, about 3.3 s, stops the loop if the run does not end; some 60 frames are
  // expected.
  while ((a().m_uFlags & Asm::kFollowing) && frames < 200) {
    a().Update(kAsmDt);
    ++frames;
  }
  EXPECT_NEAR(static_cast<float>(frames) * kAsmDt, Asm::Tuning(8), 2.0f * kAsmDt);
  EXPECT_EQ(ev.nFreeEnds, 1);
  EXPECT_EQ(ev.nEnds, 0);
  EXPECT_TRUE(a().m_uFlags & Asm::kEnded);
  COrv7MissionAsmEvent::SetInstance(nullptr);
}

}  // namespace
