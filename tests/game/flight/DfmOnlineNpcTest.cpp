/*
 * Checks the component that flies another member's aircraft as an escort in a chase. Escort
 * offsets are stored with their mission time, come out of a delay line about three seconds later,
 * and are turned into a position relative to the player and the target, which reaches the owner's
 * forecast. The first fixture tests the values, random draws and delay line on a component without
 * an owner; the second registers a player, a target and four chasers to test whole movement steps.
 * Both set the mission time by hand, which needs the global mission manager to exist first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/math/Random.h"
#include <memory>

#include "game/flight/ObjDfmOnlineNpc.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/flight/ObjForecast.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"

namespace {

using namespace ORV;
using Npc = COrv7Obj_DfmOnlineNpc;

// The component has no owner here, so these tests call its parts directly and leave UpdateMovement
// to the second fixture.
class DfmOnlineNpcTest : public ::testing::Test {
protected:
  void SetUp() override {
    CreateMissionManager();
    At(10.0f);
  }
  void TearDown() override { DeleteMissionManager(); }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  SEscortSample Sample(float t, float x) {
    SEscortSample s;
    s.fTime = t;
    s.vOffset = {x, 0.0f, 0.0f, 1.0f};
    return s;
  }
  Npc npc;
};

TEST_F(DfmOnlineNpcTest, ResetAndSyncValuesFromAPeer) {
  EXPECT_FLOAT_EQ(npc.m_fChaseDelay, 3.0f);
  EXPECT_EQ(npc.GetSyncValueB(), 0.0f);
  EXPECT_EQ(npc.GetTargetStatus(), 0);
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    float fIn, fDelay, fInput;
  };
  // The delay is held to 0 to 10 and the input to -1 to 1. Values that are not finite take the
  // upper limit whatever their sign: negative infinity gives 10 and 1, where plain clamping would
  // give 0 and -1.
  const Case cases[] = {{2.5f, 2.5f, 1.0f}, {-0.5f, 0.0f, -0.5f}, {25.0f, 10.0f, 1.0f},
                        {nan, 10.0f, 1.0f}, {-inf, 10.0f, 1.0f},  {-3.0f, 0.0f, -1.0f}};
  for (const Case& c : cases) {
    npc.SetSyncValueA(&c.fIn);
    npc.SetSyncValueB(&c.fIn);
    EXPECT_FLOAT_EQ(npc.m_fChaseDelay, c.fDelay) << c.fIn;
    EXPECT_FLOAT_EQ(npc.GetSyncValueB(), c.fInput) << c.fIn;
  }
  // A null pointer only has to be survived; Reset then restores the delay of 3 and the input of 0.
  npc.SetSyncValueA(nullptr);
  npc.Reset();
  EXPECT_FLOAT_EQ(npc.m_fChaseDelay, 3.0f);
  EXPECT_EQ(npc.GetSyncValueB(), 0.0f);
}

TEST_F(DfmOnlineNpcTest, RollSharesLieInTheirRangeAndAreDrawnAgainAfterOneToThreeSeconds) {
  // A fixed seed makes the draws repeatable, so the checks on the lowest and highest share cannot
  // fail by chance on some runs.
  RandomSeed(7);
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 400; ++i) {
    npc.StepRollShare(5.0f);  // past any interval
    const float s = npc.m_fRollScale;
    lo = std::fmin(lo, s);
    hi = std::fmax(hi, s);
    EXPECT_GE(s, 0.3f);
    EXPECT_LT(s, 0.7f);
    // Shares are drawn in steps of 0.0001, so a share times 10000 has to be a whole number up to
    // rounding.
    EXPECT_NEAR(std::round(s * 10000.0f), s * 10000.0f, 1e-2f);
    ASSERT_TRUE(npc.m_rollTimer.IsRunning());
    EXPECT_GE(npc.m_rollTimer.GetTime(), 1.0f);
    EXPECT_LT(npc.m_rollTimer.GetTime(), 3.0f);
  }
  EXPECT_LT(lo, 0.35f);
  EXPECT_GT(hi, 0.65f);
  const float before = npc.m_fRollScale;
  // Half a second is shorter than the shortest interval of one second, so the share has to stay as
  // it was.
  npc.StepRollShare(0.5f);
  EXPECT_EQ(npc.m_fRollScale, before);
  const zylib::Vector4 r = npc.GetRollShare({0.2f, 1.0f, 3.0f});
  EXPECT_FLOAT_EQ(r.z, before * 3.0f);
  EXPECT_FLOAT_EQ(r.x, before * 0.2f);
}

TEST_F(DfmOnlineNpcTest, AJitterOfNoWidthIsZeroAndStillRestartsItsTimer) {
  // The tuning's jitter widths are 0: no step to draw.
  npc.m_vJitter[0] = npc.m_vJitter[1] = 5.0f;
  npc.StepJitter(0.1f);
  EXPECT_EQ(npc.m_vJitter[0], 0.0f);
  EXPECT_EQ(npc.m_vJitter[1], 0.0f);
  ASSERT_TRUE(npc.m_jitterTimer.IsRunning());
  EXPECT_GE(npc.m_jitterTimer.GetTime(), 1.0f);
  const zylib::Vector4 o = npc.GetEscortOffset(1);
  EXPECT_FLOAT_EQ(o.x, -20.0f);
  EXPECT_FLOAT_EQ(o.z, 50.0f);
}

TEST_F(DfmOnlineNpcTest, TheDelayLineGivesAFirstSampleThreeSecondsLaterAndDropsWhenFull) {
  const float dt = 1.0f / 30.0f;
  float firstOut = -1.0f;
  for (int i = 0; i < 120; ++i) {
    // The sample's x is its frame number, so an x of 0 on the way out proves that the oldest
    // sample comes first.
    const float t = 10.0f + i * dt;
    At(t);
    ASSERT_TRUE(npc.StoreSample(Sample(t, static_cast<float>(i))));
    SEscortSample out;
    if (npc.TakeSample(&out)) {
      firstOut = t;
      EXPECT_FLOAT_EQ(out.vOffset.x, 0.0f);
      break;
    }
  }
  EXPECT_NEAR(firstOut, 13.0f + dt, dt + 1e-4f);
  npc.ClearSamples();
  At(20.0f);
  // Samples a second apart are well clear of the minimum spacing, so the loop can fill the line to
  // its capacity. Nothing is taken out, and the refused sample after it must leave the count
  // alone.
  for (int i = 0; i < Npc::kSamples; ++i) ASSERT_TRUE(npc.StoreSample(Sample(20.0f + i, 0.0f)));
  EXPECT_FALSE(npc.StoreSample(Sample(200.0f, 0.0f)));
  EXPECT_EQ(npc.m_nSampleCount, Npc::kSamples);
}

TEST_F(DfmOnlineNpcTest, TheDelayLineFeedsEveryFrameOfA60HzChase) {
  // Ten seconds of a chase at 60 frames a second, begun at several mission times: once the
  // first sample is three seconds old, every frame takes one out, three seconds old.
  for (const double dStart : {10.0, 600.0, 1800.0, 7200.0}) {
    npc.ClearSamples();
    int32_t nFed = 0, nFrames = 0;
    float fLastOut = 0.0f, fMaxGap = 0.0f;
    for (int32_t i = 0; i <= 600; ++i) {
      // The time is computed in double and rounded once, so errors do not add up over the frames.
      // At 7200 seconds neighbouring floats are still about 0.0005 apart, so frame steps are
      // uneven and the spacing check has to tolerate that.
      const float t = static_cast<float>(dStart + i / 60.0);
      At(t);
      ASSERT_TRUE(npc.StoreSample(Sample(t, static_cast<float>(i)))) << dStart << " frame " << i;
      SEscortSample out;
      const bool bOut = npc.TakeSample(&out);
      if (i >= 192) {  // from 3.2 s on
        ++nFrames;
        if (bOut) {
          ++nFed;
          EXPECT_NEAR(t - out.fTime, 3.0f, 1.0f / 60.0f + 2e-3f) << dStart << " frame " << i;
          // Zero means that no sample has come out yet, which works because the mission times
          // start at 10. A gap under one and a half frames shows that no frame's sample was lost.
          if (fLastOut != 0.0f) fMaxGap = std::fmax(fMaxGap, out.fTime - fLastOut);
          fLastOut = out.fTime;
        }
      }
    }
    EXPECT_EQ(nFed, nFrames) << dStart;
    EXPECT_LT(fMaxGap, 1.5f / 60.0f) << dStart;
    // Three seconds at 60 frames make 180 samples; a count that kept growing would mean that the
    // line drains more slowly than it fills.
    EXPECT_LT(npc.m_nSampleCount, 3 * 60 + 4) << dStart;
  }
  // Frames faster than 60 Hz keep one sample per spacing.
  npc.ClearSamples();
  At(20.0f);
  ASSERT_TRUE(npc.StoreSample(Sample(20.0f, 0.0f)));
  EXPECT_FALSE(npc.StoreSample(Sample(20.001f, 0.0f)));
  EXPECT_TRUE(npc.StoreSample(Sample(20.0f + 1.0f / 60.0f, 0.0f)));
}

TEST_F(DfmOnlineNpcTest, ANearTargetAnchorsTheFormationShortOfIt) {
  SEscortSample s = Sample(1.0f, 0.0f);
  s.vOffset = npc.GetEscortOffset(0);
  s.vRoll = {0.0f, 0.0f, 0.25f, 0.0f};
  struct Case {
    float fTargetZ, fExpectZ;
  };
  // With the target 100 ahead the formation is anchored at -50, and the slot's 50 forward brings
  // the escort to 0. With the target 1000 ahead the anchor is the player's own position, which
  // gives 50.
  for (const Case& c : {Case{100.0f, -50.0f + 50.0f}, Case{1000.0f, 50.0f}}) {
    zylib::Vector4 pos;
    float rot[4];
    Npc::PlaceEscort(s, {0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, c.fTargetZ, 1.0f}, &pos, rot);
    EXPECT_NEAR(std::fabs(pos.x), 20.0f, 1e-4f);
    EXPECT_NEAR(pos.y, 0.0f, 1e-4f);
    EXPECT_NEAR(pos.z, c.fExpectZ, 1e-3f);
    EXPECT_FLOAT_EQ(rot[2], 0.25f);
  }
}


// ---- Movement of the online aircraft.

struct Chased : COrv7ObjBase {
  Chased() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
};

// Another member's aircraft mirrored here, with its forecast part.
struct Mirror : Chased {
  Mirror() {
    m_pOnline = &online;
    online.m_nMemberIndex = 2;
    forecast.Setup(this);
  }
  // The online part is a member and is destroyed before the base class, so the base pointer to it
  // is cleared first.
  ~Mirror() override { m_pOnline = nullptr; }
  COrv7ObjBase* pTarget = nullptr;
  COrv7Obj_Online online;
  COrv7Obj_Forecast forecast;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  // The result is an untyped pointer, so it has to be the address of the forecast object itself
  // for a cast back to work.
  void* GetOnlineForecast() override { return &forecast; }
  bool IsOtherPlayer() const override { return true; }
};

class DfmOnlineNpcMoveTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The current manager is a global pointer to an object owned by this fixture, so TearDown has
    // to clear it before the fixture is destroyed.
    SetCurrentObjManager(m.get());
    CreateMissionManager();
    At(10.0f);
    m->SetPlayer(player.get());
    m->RegisterObj(player.get(), 20);
    m->RegisterObj(target.get(), 21);
    for (int32_t i = 0; i < 4; ++i) m->RegisterObj(chasers[i].get(), 22 + i);
    player->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    player->m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    player->m_vVelocity = {0.0f, 0.0f, 166.0f, 0.0f};
    target->m_current.m_vPosition = {0.0f, 1000.0f, 1000.0f, 1.0f};
    player->m_lockon.m_target.Set(target.get());
    player->m_dfm.m_uFlags |= COrv7Obj_Dfm::kChase;
    // The chasers' own components carry the chase state that others see through GetDfm. The
    // component under test is a separate object, so its flag and target are set again in Chase.
    for (auto& c : chasers) {
      c->pTarget = target.get();
      c->dfm.m_uFlags |= COrv7Obj_Dfm::kChase;
      c->dfm.m_hChaseTarget.Set(target.get());
    }
  }
  void TearDown() override {
    for (auto& c : chasers) m->UnregisterObj(c.get(), c->m_nObjId);
    m->UnregisterObj(player.get(), player->m_nObjId);
    m->UnregisterObj(target.get(), target->m_nObjId);
    m->SetPlayer(nullptr);
    DeleteMissionManager();
    SetCurrentObjManager(nullptr);
  }
  void At(float t) { g_pMissionManager->m_fMissionTime = t; }
  // The online aircraft's component, chasing the player's target.
  void Chase(Npc& npc, Mirror* pOwner) {
    npc.SetOwner(pOwner);
    npc.m_uFlags |= COrv7Obj_Dfm::kChase;
    npc.m_hChaseTarget.Set(target.get());
  }

  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjPlayerPlane> player = std::make_unique<COrv7ObjPlayerPlane>();
  std::unique_ptr<Chased> target = std::make_unique<Chased>();
  std::unique_ptr<Mirror> chasers[4] = {std::make_unique<Mirror>(), std::make_unique<Mirror>(),
                                        std::make_unique<Mirror>(), std::make_unique<Mirror>()};
};

TEST_F(DfmOnlineNpcMoveTest, AnEscortIsFirstMovedThreeSecondsAfterItJoinsTheChase) {
  Npc npc;
  Chase(npc, chasers[0].get());
  const float t0 = 10.0f;
  float t = t0;
  const COrv7Obj_Forecast& f = chasers[0]->forecast;
  // Type 0 means that no movement has arrived yet. The limit of five seconds ends the loop if none
  // ever does.
  while (f.Incoming().nType == 0 && t < t0 + 5.0f) {
    t += 0.1f;
    At(t);
    npc.UpdateMovement(0.1f);
  }
  // The first sample is stored at 10.1 and is three seconds old at 13.1, or one step later if
  // rounding leaves it just short. The tolerance accepts both 3.1 and 3.2.
  EXPECT_NEAR(t - t0, 3.15f, 0.06f);
  EXPECT_EQ(f.Incoming().nType, 12);
  EXPECT_EQ(player->m_dfm.m_online.FindEscortIndex(chasers[0].get()), 0);
  // Slot 0 sits 20 across and 50 along the line to the target from the player's position.
  EXPECT_NEAR(f.Incoming().vPosition.z, 50.0f, 1e-3f);
  EXPECT_NEAR(std::fabs(f.Incoming().vPosition.x), 20.0f, 1e-3f);
  // Out of the chase the line empties.
  npc.m_uFlags &= ~COrv7Obj_Dfm::kChase;
  npc.UpdateMovement(0.1f);
  EXPECT_EQ(npc.m_nSampleCount, 0);
}

TEST_F(DfmOnlineNpcMoveTest, AFourthChaserOfTheSameTargetGetsNoSlot) {
  COrv7Obj_OnlineDfmPlayer& online = player->m_dfm.m_online;
  for (int32_t i = 0; i < 3; ++i) online.m_hEscort[i].Set(chasers[i].get());
  Npc npc;
  Chase(npc, chasers[3].get());
  // The steps cover 3.9 seconds, longer than the delay, so a sample stored by mistake would have
  // reached the forecast by the end.
  for (int32_t i = 0; i < 40; ++i) {
    At(10.0f + 0.1f * i);
    npc.UpdateMovement(0.1f);
  }
  EXPECT_EQ(npc.m_nSampleCount, 0);
  EXPECT_EQ(online.FindEscortIndex(chasers[3].get()), -1);
  EXPECT_EQ(chasers[3]->forecast.Incoming().nType, 0);
  // When one of the three leaves the chase its slot is the gap the fourth takes.
  chasers[1]->dfm.m_uFlags &= ~COrv7Obj_Dfm::kChase;
  npc.UpdateMovement(0.1f);
  EXPECT_EQ(online.FindEscortIndex(chasers[3].get()), 1);
  EXPECT_EQ(npc.m_nSampleCount, 1);
}

TEST_F(DfmOnlineNpcMoveTest, AStartNextToTheTargetPlacesTheOwnerBehindItsPursuer) {
  Npc npc;
  npc.SetOwner(chasers[0].get());
  // The target is itself a mirrored aircraft here, because its chase component has to hold the
  // list of pursuers.
  Mirror& T = *chasers[1];
  chasers[0]->pTarget = &T;
  T.m_current.m_vPosition = {0.0f, 1000.0f, 5000.0f, 1.0f};
  T.m_vVelocity = {0.0f, 0.0f, 200.0f, 0.0f};
  // No pursuer: 300 behind the target along its flight, looking at it, at its speed.
  npc.OnStartVariant();
  const zylib::Vector4& p = chasers[0]->GetPosition();
  // The target flies along z, so 300 behind it is 5000 - 300 = 4700. The speed goes to both the
  // owner and its forecast.
  EXPECT_NEAR(p.z, 4700.0f, 1e-3f);
  EXPECT_NEAR(p.y, 1000.0f, 1e-3f);
  EXPECT_NEAR(chasers[0]->m_vVelocity.z, 200.0f, 1e-3f);
  EXPECT_NEAR(chasers[0]->forecast.m_fSpeed, 200.0f, 1e-3f);
  // With a pursuer: 300 behind the pursuer.
  Mirror& pursuer = *chasers[2];
  pursuer.m_current.m_vPosition = {100.0f, 1000.0f, 4000.0f, 1.0f};
  pursuer.m_vVelocity = {0.0f, 0.0f, 150.0f, 0.0f};
  // The pursuer now becomes the reference in place of the target: 4000 - 300 = 3700, with x taken
  // from its 100. The index 0 confirms that the list was empty before.
  ASSERT_EQ(T.dfm.AddPursuer(&pursuer), 0);
  npc.OnStartVariant();
  EXPECT_NEAR(chasers[0]->GetPosition().z, 3700.0f, 1e-3f);
  EXPECT_NEAR(chasers[0]->GetPosition().x, 100.0f, 1e-3f);
}

}  // namespace
