// The aircraft part: the weapon-kind table, the seeker tone on display changes, the special-weapon
// flag machine and the circle data sent to a pursued player.
#include <gtest/gtest.h>

#include <cstring>

#include "core/math/ScreenSize.h"
#include "game/camera/CameraGameDirector.h"
#include "game/hud/HudAircraft.h"
#include "game/hud/HudLockonSeeker.h"
#include "game/mission/MissionSound.h"
#include "game/object/core/ObjComponents.h"
#include "online/MissionOnline.h"
#include "render/RenderTexturePool.h"
#include "HudFlightRecorder.h"
#include "HudTestEnv.h"
#include "fakes/EquipmentSlotFake.h"

namespace {

using hudtest::Flying;
using hudtest::Pilot;

// Counts as another player. The send tests need this as the chase target, since a plain Pilot in
// the same place gets no packet.
class Rival : public Pilot {
public:
  bool IsOtherPlayer() const override { return true; }
};

class HudAircraftTest : public hudtest::HudTest {
protected:
  void SetUp() override {
    HudTest::SetUp();
    PutSelected(pilot.m_weapons, &slot, 1);
    part.BindSeeker(&seeker);
    part.Reset();
    // The loopback is shared by the tests, so it is emptied here and again in TearDown; packets
    // left by an earlier test would spoil the counts.
    COrv7MissionOnline::GetLoopback().clear();
  }
  void TearDown() override {
    COrv7MissionOnline::GetLoopback().clear();
    HudTest::TearDown();
  }
  uint32_t Flags() { return hud->GetParameter().m_uFlags; }

  Pilot pilot;
  CEquipmentSlotFake slot;
  COrv7HudLockonSeeker seeker;
  COrv7HudAircraft part;
};

// Each row runs one Update on its own object, so no display or counter carries over from the row
// before. Kind 12 shows how flag 0x20 changes the result: mode 5 and display 0 without it, mode 1
// and display 1 with it.
TEST_F(HudAircraftTest, KindTableGivesModeAndDisplay) {
  Flying flying(&pilot);
  struct Case {
    int32_t nKind;
    bool bInDfm;
    int32_t nMode;  // 0: the circle is not updated
    int32_t nDisplay;
  } cases[] = {
      {12, false, 5, 0}, {14, false, 5, 0}, {24, false, 5, 0}, {12, true, 1, 1}, {14, true, 1, 1},
      {24, true, 1, 1},  {6, false, 1, 1},  {7, true, 3, 1},   {10, false, 2, 1}, {8, false, 0, 2},
      {25, true, 0, 2},  {3, false, 5, 0},  {3, true, 0, 0},
  };
  for (const Case& c : cases) {
    COrv7HudAircraft a;
    slot.m_nWeaponType = c.nKind;
    pilot.dfm.m_uHudState = 0x02;
    pilot.dfm.m_uFlags = c.bInDfm ? 0x20 : 0;
    a.Update(0.016f);
    if (c.nMode != 0) {
      EXPECT_EQ(a.m_circle.m_nMode, c.nMode) << c.nKind << c.bInDfm;
    }
    EXPECT_EQ(a.m_nActiveDisplay, c.nDisplay) << c.nKind << c.bInDfm;
    // The multi display is updated only in rows that end on display 2: once for kind 8, twice for
    // kind 25 with flag 0x20.
    EXPECT_EQ(a.m_multi.m_nUpdates, c.nDisplay == 2 ? (c.bInDfm ? 2 : 1) : 0) << c.nKind;
  }
}

// The tone request is tied to leaving display 1. Kind 6 in state 0x02 starts there, so the switch
// to kind 3 makes one request; kind 8 starts at display 2 and makes none.
TEST_F(HudAircraftTest, LeavingTheCircleStopsTheSeekerTone) {
  Flying flying(&pilot);
  struct Case {
    int32_t nFromKind;
    int32_t nFromState;
    bool bStops;
  } cases[] = {{6, 0x02, true}, {8, 0x02, false}, {6, 0x00, false}};
  for (const Case& c : cases) {
    COrv7HudAircraft a;
    a.BindSeeker(&seeker);
    slot.m_nWeaponType = c.nFromKind;
    pilot.dfm.m_uFlags = 0;
    pilot.dfm.m_uHudState = static_cast<uint8_t>(c.nFromState);
    a.Update(0.016f);
    // Zeroed after the first Update, so the count holds only what the change of display asks for.
    COrv7MissionSound::s_nLockToneRequests = 0;
    pilot.dfm.m_uHudState = 0x02;
    slot.m_nWeaponType = 3;  // circle mode 5: display 0
    a.Update(0.016f);
    EXPECT_EQ(a.m_nActiveDisplay, 0);
    EXPECT_EQ(COrv7MissionSound::s_nLockToneRequests, c.bStops ? 1 : 0) << c.nFromKind << c.nFromState;
  }
}

// One object goes through the states in order, so each step depends on the one before: 2 while
// flag 0x01 is set, still 2 once it clears, 4 at phase 2, 1 when flag 0x20 goes too, 0 when the
// mode number is 0 again. Bits 0x4000 and 0x80000 are both up in state 2, and only 0x4000 is up in
// state 1.
TEST_F(HudAircraftTest, FinisherLeavesStateTwoOnlyAtPhaseTwo) {
  Flying flying(&pilot);
  ORV::COrv7CameraGameDirector director;
  // The instance pointer refers to a local object, so it must be cleared before the test returns.
  // The checks in between are EXPECT, which carry on after a failure, so the clearing line is
  // still reached.
  ORV::COrv7CameraGameDirector::SetInstance(&director);
  pilot.m_nModeNumber = 4;
  slot.m_nWeaponType = 16;
  pilot.dfm.m_uFlags = 0x20 | 0x01;
  part.Update(0.016f);
  EXPECT_EQ(part.m_nSpecialState, 2);
  EXPECT_EQ(Flags() & 0x80000u, 0x80000u);
  EXPECT_EQ(Flags() & 0x4000u, 0x4000u);
  pilot.dfm.m_uFlags = 0x20;
  part.Update(0.016f);
  EXPECT_EQ(part.m_nSpecialState, 2);
  EXPECT_FALSE(director.IsEventPending(48));
  pilot.m_nSpecialAttackPhase = 2;
  part.Update(0.016f);
  EXPECT_EQ(part.m_nSpecialState, 4);
  EXPECT_TRUE(director.IsEventPending(48));
  EXPECT_EQ(Flags() & (0x4000u | 0x80000u), 0u);
  pilot.dfm.m_uFlags = 0;
  part.Update(0.016f);
  EXPECT_EQ(part.m_nSpecialState, 1);
  EXPECT_EQ(Flags() & (0x4000u | 0x80000u), 0x4000u);
  pilot.m_nModeNumber = 0;
  part.Update(0.016f);
  EXPECT_EQ(part.m_nSpecialState, 0);
  EXPECT_EQ(Flags() & (0x4000u | 0x80000u), 0u);
  ORV::COrv7CameraGameDirector::SetInstance(nullptr);
}

class Chaser : public Pilot {
public:
  ORV::COrv7Obj_Dfm* GetDfm() override { return &dfm; }
};

TEST_F(HudAircraftTest, PursuerMarkersOnlyForLiveAircraftChasingThePlayer) {
  Chaser a, b, c;
  Flying flying(&pilot);
  Chaser* chasers[] = {&a, &b, &c};
  // All three start as valid pursuers, then b and c are each spoiled in one respect; a skipped
  // check would show as an extra draw.
  for (Chaser* p : chasers) {
    flying.Add(p);
    p->dfm.m_uFlags = ORV::COrv7Obj_Dfm::kChase;
    p->m_target.m_nObjId = pilot.m_nObjId;
  }
  b.m_nCondition = 0x40;           // dead
  c.m_target.m_nObjId = a.m_nObjId;  // chasing someone else
  pilot.dfm.m_nPursuerCount = 3;
  for (int i = 0; i < 3; ++i) pilot.dfm.m_hPursuer[i].Set(chasers[i]);
  pilot.dfm.m_uHudState = 0x04;
  part.Draw();
  EXPECT_EQ(part.m_circle.m_nPursuedDraws, 1);
  // Bit 0x40 holds back the pursuer markers, so their count stays at 1, while the dfm and asm
  // parts draw in both calls.
  pilot.dfm.m_uHudState = 0x04 | 0x40;
  part.Draw();
  EXPECT_EQ(part.m_circle.m_nPursuedDraws, 1);
  EXPECT_EQ(part.m_dfm.m_nDraws, 2);
  EXPECT_EQ(part.m_asm.m_nDraws, 2);
}

class CircleSendTest : public HudAircraftTest {
protected:
  void SetUp() override {
    HudAircraftTest::SetUp();
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    // The camera set is a singleton and receives a pointer to this fixture's matrix, so TearDown
    // must put both old values back before that matrix is destroyed.
    saved = set.m_mtxTransform;
    savedVp = set.m_pViewProjection;
    identity.SetIdentity();
    set.m_mtxTransform = identity;
    set.m_pViewProjection = &identity;
    rival.m_current.m_vPosition = {0.1f, 0.0f, 10.0f, 1.0f};
    online.m_nMemberIndex = 3;
    rival.m_pOnline = &online;
    slot.m_nWeaponType = 6;
    pilot.dfm.m_uHudState = 0x02;
    pilot.dfm.m_bTimerRunning = 1;
    pilot.dfm.m_circlePlayer.m_vCentre = {640.0f, 360.0f};
  }
  void TearDown() override {
    rival.m_pOnline = nullptr;
    COrv7CameraSet& set = COrv7CameraSet::GetInstance();
    set.m_mtxTransform = saved;
    set.m_pViewProjection = savedVp;
    HudAircraftTest::TearDown();
  }
  void Time(float f) { g_pMissionManager->m_fMissionTime = f; }
  size_t Sent() const { return COrv7MissionOnline::GetLoopback().size(); }

  hudtest::Screen screen{1280.0f, 720.0f};
  ORV::COrv7Obj_Online online;
  Rival rival;
  zylib::Matrix44 identity;
  zylib::Matrix44 saved;
  const zylib::Matrix44* savedVp = nullptr;
};

// The layout under test: the handle in bytes 0 to 3, the kind in byte 4 with three zero bytes
// after it, six floats from byte 8, then the flag at 8 + 6 * 4 = 32.
TEST_F(CircleSendTest, SendsThirtySixBytesOfTypeNineteenToTheOwner) {
  Flying flying(&pilot);
  flying.Add(&rival);
  pilot.dfm.m_hChaseTarget.Set(&rival);
  pilot.dfm.m_fCircleTime = 0.0f;
  pilot.dfm.m_circlePlayer.m_fLockValue = 0.25f;
  Time(5.0f);
  part.Update(0.016f);
  ASSERT_EQ(Sent(), 1u);
  const COrv7MissionOnline::SPacket& p = COrv7MissionOnline::GetLoopback()[0];
  EXPECT_EQ(p.nType, 19);
  EXPECT_EQ(p.nSize, 36u);
  EXPECT_EQ(p.nMember, 3);
  ORV::COrv7ObjHandle h;
  h.Set(&pilot);
  EXPECT_EQ(std::memcmp(p.auData, &h, 4), 0);
  EXPECT_EQ(p.auData[4], 6);
  EXPECT_EQ(p.auData[5] | p.auData[6] | p.auData[7], 0);
  auto F = [&](int i) {
    // Only the top byte needs the cast: a uint8_t is promoted to int, and a value of 0x80 or more
    // shifted by 24 does not fit a signed int.
    const uint32_t v = p.auData[8 + 4 * i] | p.auData[9 + 4 * i] << 8 | p.auData[10 + 4 * i] << 16 |
                       static_cast<uint32_t>(p.auData[11 + 4 * i]) << 24;
    float f;
    std::memcpy(&f, &v, 4);
    return f;
  };
  EXPECT_GT(F(2), 0.0f);  // screen distance
  EXPECT_FLOAT_EQ(F(4), 0.25f);
  EXPECT_FLOAT_EQ(F(5), 2.0f);  // no circle time: 2 s
  EXPECT_EQ(p.auData[32] | p.auData[33] | p.auData[34] | p.auData[35], 0);
}

TEST_F(CircleSendTest, NothingToNpcsWhileAttackingOrSooner) {
  Pilot npc;
  Flying flying(&pilot);
  npc.m_current.m_vPosition = rival.m_current.m_vPosition;
  flying.Add(&rival);
  flying.Add(&npc);
  pilot.dfm.m_hChaseTarget.Set(&npc);
  Time(5.0f);
  part.Update(0.016f);
  EXPECT_EQ(Sent(), 0u);
  pilot.dfm.m_hChaseTarget.Set(&rival);
  pilot.dfm.m_uHudState = 0x02 | 0x20;
  part.Update(0.016f);
  EXPECT_EQ(Sent(), 0u);
  // The clock still reads 5.0, so the two refused sends must not have started the interval, or
  // this one would be held back.
  pilot.dfm.m_uHudState = 0x02;
  part.Update(0.016f);
  EXPECT_EQ(Sent(), 1u);
  Time(5.0f + COrv7MissionOnline::GetDfmCircleSendInterval() * 0.5f);
  part.Update(0.016f);
  EXPECT_EQ(Sent(), 1u);
  Time(5.0f + COrv7MissionOnline::GetDfmCircleSendInterval() * 1.5f);
  part.Update(0.016f);
  EXPECT_EQ(Sent(), 2u);
}

TEST_F(CircleSendTest, NothingGoesOutWhileSendingIsBlocked) {
  Flying flying(&pilot);
  flying.Add(&rival);
  pilot.dfm.m_hChaseTarget.Set(&rival);
  Time(5.0f);
  COrv7MissionOnline::SetSendBlocked(true);
  part.Update(0.016f);
  COrv7MissionOnline::SetSendBlocked(false);
  EXPECT_EQ(Sent(), 0u);
  Time(6.0f);
  part.Update(0.016f);
  EXPECT_EQ(Sent(), 1u);
}

// A failed projection leaves the last send time at 0, so the next Update may send although the
// clock has not moved. Only a real send stores 5.0.
TEST_F(CircleSendTest, FailedProjectionRetriesNextFrame) {
  Flying flying(&pilot);
  flying.Add(&rival);
  pilot.dfm.m_hChaseTarget.Set(&rival);
  rival.m_current.m_vPosition.z = -10.0f;  // behind the camera
  Time(5.0f);
  part.Update(0.016f);
  EXPECT_EQ(Sent(), 0u);
  EXPECT_EQ(part.m_fLastCircleSend, 0.0f);
  rival.m_current.m_vPosition.z = 10.0f;
  part.Update(0.016f);
  EXPECT_EQ(Sent(), 1u);
  EXPECT_EQ(part.m_fLastCircleSend, 5.0f);
}

TEST(DfmCircleData, WireBytesAreLittleEndianFieldByField) {
  COrv7MissionOnline::SDfmCircleData d;
  d.uHandle = 0x04030201u;
  d.uKind = 9;
  d.fAngle = 1.0f;
  d.fTime = -2.0f;
  d.nFlag = 1;
  uint8_t b[36];
  // Filled with a non-zero pattern so that skipped bytes show up: 5 to 7 and 35 have to be written
  // as 0.
  std::memset(b, 0xAA, sizeof(b));
  COrv7MissionOnline::WriteDfmCircleData(d, b);
  EXPECT_EQ(b[0], 1);
  EXPECT_EQ(b[3], 4);
  EXPECT_EQ(b[4], 9);
  EXPECT_EQ(b[5] | b[6] | b[7], 0);
  EXPECT_EQ(b[8], 0x00);
  EXPECT_EQ(b[11], 0x3F);  // 1.0f
  EXPECT_EQ(b[31], 0xC0);  // -2.0f
  EXPECT_EQ(b[32], 1);
  EXPECT_EQ(b[35], 0);
}

}  // namespace
