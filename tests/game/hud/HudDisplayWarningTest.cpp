// The display's lock-on, special-weapon and player-warning checks.
#include <gtest/gtest.h>

#include <memory>

#include "HudFlightRecorder.h"
#include "HudTestEnv.h"
#include "app/info/InfoTables.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipmentBullet.h"
#include "game/flight/DfmRecorder.h"
#include "game/flight/DfmTuning.h"
#include "game/flight/ObjDfm.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "save/Property.h"

namespace {

using hudtest::HudTest;
using ORV::COrv7Obj_Dfm;

constexpr int32_t kNone = COrv7HudDisplay::kNone;

// An object aiming at the player, with a computer pilot's DFM component.
class Chaser : public ORV::COrv7ObjBase {
public:
  Chaser(int32_t nKind, float z) {
    m_nKind = nKind;
    m_uState |= kActivated;
    m_current.m_vPosition = {0.0f, 0.0f, z, 1.0f};
    dfm.SetOwner(this);
  }
  ORV::COrv7ObjBase* GetTarget() override { return pTarget; }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  ORV::COrv7ObjBase* pTarget = nullptr;
  ORV::COrv7Obj_DfmNpc dfm;
};

// Sets the minimum pursuit time of level record 0 (the record of an aircraft without mission
// data) and puts the record back when it goes.
class PressTimeGuard {
public:
  PressTimeGuard() : m_saved(ORV::GetDfmLevelRecord(0)) {}
  ~PressTimeGuard() { ORV::SetDfmLevelRecord(m_saved, 0); }
  void Set(float fSeconds) {
    ORV::SDfmLevelRecord r = m_saved;
    r.af[ORV::kDfmPosMinPursuitTime - 1] = fSeconds;
    ORV::SetDfmLevelRecord(r, 0);
  }

private:
  ORV::SDfmLevelRecord m_saved;
};

TEST_F(HudTest, TheLockOnWarningFollowsThePursuersAndTheirPressTime) {
  struct Case {
    const char* pszName;
    bool bMissionRules;
    int32_t nPursuers;
    uint32_t uDfmFlags;
    float fChaserDistance;  // 0: no chaser
    float fPursuit, fPressTime;
    bool bDead;
    bool bProximity;  // class 0 holds message 0 before the check
    int32_t nTone, nClassZero, nStyle;
  };
  const Case cases[] = {
      {"free", true, 0, 0, 0.0f, 0.0f, 0.0f, false, false, 0, kNone, 3},
      {"chased", true, 1, 0, 0.0f, 0.0f, 0.0f, false, false, 1, 1, 3},
      {"chasing itself", true, 1, COrv7Obj_Dfm::kChase, 0.0f, 0.0f, 0.0f, false, false, 0, kNone, 3},
      {"escaping", true, 2, COrv7Obj_Dfm::kEscape, 0.0f, 0.0f, 0.0f, false, false, 0, kNone, 3},
      {"pressing", true, 1, 0, 800.0f, 5.0f, 5.5f, false, false, 2, 1, 2},
      {"pursuit just begun", true, 1, 0, 800.0f, 4.0f, 5.5f, false, false, 1, 1, 3},
      {"pursuit not timed", true, 1, 0, 800.0f, 0.0f, 0.5f, false, false, 1, 1, 3},
      {"versus, near", false, 0, 0, 1400.0f, 0.0f, 0.0f, false, false, 1, 1, 3},
      {"versus, far", false, 0, 0, 1600.0f, 0.0f, 0.0f, false, false, 0, kNone, 3},
      {"dead", true, 1, 0, 0.0f, 0.0f, 0.0f, true, false, 0, 1, 3},
      {"proximity first", true, 1, 0, 800.0f, 5.0f, 5.5f, false, true, 2, 0, 3},
  };
  PressTimeGuard press;
  for (const Case& c : cases) {
    hud->Start();
    COrv7PlayMode::Set(c.bMissionRules, true, false);
    hudtest::Pilot pilot;
    Chaser chaser(ORV::kObjKindAircraftNpc2, c.fChaserDistance);
    hudtest::Flying flying(&pilot);
    press.Set(c.fPressTime);
    if (c.fChaserDistance > 0.0f) {
      chaser.pTarget = &pilot;
      chaser.dfm.m_vSpare[1] = c.fPursuit;  // the computer pilot's chase time
      flying.Add(&chaser);
    }
    pilot.dfm.m_nPursuerCount = c.nPursuers;
    pilot.dfm.m_uFlags = c.uDfmFlags;
    if (c.bDead) pilot.m_life.m_uFlags |= 0x1u;
    COrv7HudDisplay& d = Display();
    if (c.bProximity) {
      d.m_anId[0] = 0;
      d.m_afTime[0] = 0.1f;
    }
    d.CheckLockOnWarning();
    EXPECT_EQ(d.m_nLockOnTone, c.nTone) << c.pszName;
    EXPECT_EQ(d.GetMessage(0), c.nClassZero) << c.pszName;
    EXPECT_EQ(d.GetDefinition(1).nStyle, c.nStyle) << c.pszName;
  }
}

TEST_F(HudTest, WhileExclusiveTheLockOnToneIsSilencedAndMessageOneStops) {
  hudtest::Pilot pilot;
  hudtest::Flying flying(&pilot);
  pilot.dfm.m_nPursuerCount = 1;
  COrv7HudDisplay& d = Display();
  d.Update(0.016f);
  EXPECT_EQ(d.m_nLockOnTone, 1);
  EXPECT_EQ(d.GetMessage(0), 1);
  d.RequestMessage(11, 0.0f);  // a class-2 message holds the screen
  ASSERT_EQ(d.IsMessageLocked(), 1);
  d.Update(0.2f);
  EXPECT_EQ(d.m_nLockOnTone, 0);
  EXPECT_EQ(d.GetMessage(0), kNone);
}

TEST_F(HudTest, TheSpecialWeaponReadyMessageNeedsPlayTypeFiveAndAReadyKindFiveSlot) {
  struct Case {
    int32_t nPlayType, nKind, nWeaponType;
    bool bShown;
  };
  // The gun slot reports ready as a pod (weapon type 1).
  const Case cases[] = {{5, 5, 1, true}, {4, 5, 1, false}, {5, 3, 1, false}, {5, 5, 0, false}};
  for (const Case& c : cases) {
    hud->Start();
    std::vector<uint8_t> blob = hudtest::OneMission(7, c.nPlayType);
    ASSERT_EQ(ORV::COrv7MissionInformation::GetInstance().SetTable(blob.data(), blob.size()), 0);
    COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 7;
    hudtest::Pilot pilot;
    COrv7ObjEquipment_Bullet slot(c.nWeaponType, &pilot);
    slot.m_nKind = c.nKind;
    pilot.m_weapons.m_apSelectable[0] = &slot;
    hudtest::Flying flying(&pilot);
    Display().CheckSpecialWeaponReady();
    EXPECT_EQ(Display().GetMessage(3), c.bShown ? 20 : kNone) << c.nPlayType << " " << c.nKind;
    pilot.m_weapons.m_apSelectable[0] = nullptr;
    COrv7Property::GetInstance().GetCurrentPlay().nMissionId = 0;
    ORV::COrv7MissionInformation::GetInstance().ReleaseTable();
  }
}

TEST_F(HudTest, ThePlayerWarningsPickTheirClassOneMessageAndTheClassZeroHint) {
  struct Case {
    float fTimer;
    int32_t nLevel;
    uint32_t uStatus;
    int32_t nKind;
    int32_t nBefore;  // class 1 before the check
    int32_t nClassOne, nClassZero, nStyleFour;
  };
  const int32_t kPlane = ORV::kObjKindPlayerPlane, kHeli = ORV::kObjKindPlayerHeli;
  const Case cases[] = {
      {1.0f, 4, 0, kPlane, kNone, 2, 1, 3},     {1.0f, 3, 0, kPlane, kNone, 3, kNone, 3},
      {1.0f, 2, 0, kPlane, kNone, 7, kNone, 3}, {1.0f, 4, 0, kPlane, 1, 1, kNone, 3},
      {1.0f, 2, 0, kPlane, 5, 5, kNone, 3},     {0.0f, 4, 0, kPlane, kNone, kNone, kNone, 3},
      {1.0f, 1, 0x40, kPlane, kNone, 4, 1, 3},  {0.0f, 0, 0x40, kPlane, kNone, 4, 1, 3},
      {0.0f, 0, 0x60, kPlane, kNone, 4, 1, 2},  {0.0f, 0, 0x20, kPlane, 3, 3, kNone, 3},
      {0.0f, 0, 0x40, kHeli, kNone, kNone, kNone, 3},
  };
  for (const Case& c : cases) {
    hud->Start();
    hudtest::Pilot pilot;
    pilot.m_nKind = c.nKind;
    pilot.m_fWarningTimer = c.fTimer;
    pilot.m_nWarningLevel = c.nLevel;
    pilot.m_uWarningStatus = c.uStatus;
    hudtest::Flying flying(&pilot);
    COrv7HudDisplay& d = Display();
    d.m_anId[1] = c.nBefore;
    d.m_aDefs[4].nStyle = 3;  // the definitions keep what an earlier case set
    d.CheckPlayerWarnings();
    const std::string s = std::to_string(c.nLevel) + " " + std::to_string(c.uStatus) + " " + std::to_string(c.nBefore);
    EXPECT_EQ(d.GetMessage(1), c.nClassOne) << s;
    EXPECT_EQ(d.GetMessage(0), c.nClassZero) << s;
    EXPECT_EQ(d.GetDefinition(4).nStyle, c.nStyleFour) << s;
  }
}

// The real player plane chased by a real AI aircraft whose DFM run began on it, with the real
// arms manager: the warning holds while the pursuit lasts and ends with it.
TEST_F(HudTest, ARealPursuerStartingItsRunOnThePlayerPlaneRaisesTheLockOnWarning) {
  ORV::InstallFlightObjClasses();
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  {
    ORV::COrv7ObjPlayerPlane plane;
    ORV::COrv7ObjAircraftNpc2 npc;
    plane.m_uState |= ORV::COrv7ObjBase::kActivated;
    npc.m_uState |= ORV::COrv7ObjBase::kActivated;
    npc.m_current.m_vPosition = {0.0f, 0.0f, 900.0f, 1.0f};
    hudtest::Flying flying(&plane);
    flying.Add(&npc);
    npc.GetDfm()->SetOwner(&npc);
    npc.SetTarget(&plane);
    ASSERT_EQ(npc.GetTarget(), &plane);
    ASSERT_NE(npc.GetDfm(), nullptr);
    npc.GetDfm()->BeginDfm(1.0f / 60.0f, 0, 0, 0);
    ASSERT_EQ(plane.m_dfm.m_nPursuerCount, 1);
    COrv7HudDisplay& d = Display();
    d.Update(1.0f / 60.0f);
    EXPECT_EQ(d.m_nLockOnTone, 1);
    EXPECT_EQ(d.GetMessage(0), 1);
    EXPECT_EQ(d.m_nProximityTone, 0) << "no weapon tracked";
    plane.m_dfm.ClearPursuers();
    d.Update(1.0f / 60.0f);
    EXPECT_EQ(d.m_nLockOnTone, 0);
    d.Update(0.1f);
    EXPECT_EQ(d.GetMessage(0), kNone);
    npc.GetDfm()->EndDfm();
  }
  COrv7ArmsManager::SetInstance(nullptr);
}

// The real player plane chased by a real AI aircraft: its DFM component's own chase, timed frame by
// frame, turns the lock-on warning from its pursuit tone to its pressing one once the chase nears
// the tuning's minimum pursuit time (within a second of it).
TEST_F(HudTest, ARealPursuersChaseTimeTurnsTheLockOnWarningToItsPressingTone) {
  ORV::InstallFlightObjClasses();
  COrv7ArmsManager arms;
  COrv7ArmsManager::SetInstance(&arms);
  PressTimeGuard press;
  press.Set(3.0f);
  // The chase reads the plane's recorded flight a moment back.
  ORV::COrv7DFM_Recorder recorder;
  recorder.SetupBuffer(60.0f);
  ORV::COrv7DFM_Recorder::SetInstance(&recorder);
  // A fresh set-up's generations: a slot reused past 255 times since the last one names no object
  // through a handle, and the chase follows its target by handle.
  ORV::GetObjManager(0)->m_hold.ClearHoldValues();
  {
    ORV::COrv7ObjPlayerPlane plane;
    ORV::COrv7ObjAircraftNpc2 npc;
    plane.m_uState |= ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated;
    npc.m_uState |= ORV::COrv7ObjBase::kActive | ORV::COrv7ObjBase::kActivated;
    plane.m_nSide = 1;
    npc.m_nSide = 2;
    npc.m_current.m_vPosition = npc.m_next.m_vPosition = {0.0f, 0.0f, 300.0f, 1.0f};
    hudtest::Flying flying(&plane);
    flying.Add(&npc);
    // The mission clock, whether the manager reads its own or the mission control's timer.
    auto at = [&](float t) {
      g_pMissionManager->m_fMissionTime = t;
      control.m_aTimers[0].fValue = t;
    };
    at(0.0f);
    ASSERT_TRUE(recorder.RecordObject(&plane, 1));
    at(1.0f);
    ASSERT_TRUE(recorder.HasRecordOlderThan(&plane, 0.12f));
    auto* pDfm = static_cast<ORV::COrv7Obj_DfmNpc*>(npc.GetDfm());
    pDfm->SetOwner(&npc);
    npc.SetTarget(&plane);
    pDfm->BeginDfm(1.0f / 60.0f, 0, 0, 0);
    ASSERT_EQ(plane.m_dfm.m_nPursuerCount, 1);
    pDfm->Tran(&ORV::COrv7Obj_DfmNpc::StateChase, 0);
    ASSERT_TRUE(pDfm->IsIn(&ORV::COrv7Obj_DfmNpc::StateChase));
    EXPECT_FLOAT_EQ(pDfm->GetPressMinTime(), 3.0f);
    COrv7HudDisplay& d = Display();
    // Frames of 1/16 s, so that the chase time is exact: after frame k it is (k + 1) / 16.
    constexpr float kDt = 0.0625f;
    int32_t nFirstPressing = -1;
    for (int32_t k = 0; k < 64; ++k) {
      pDfm->Update(kDt);
      ASSERT_TRUE(pDfm->IsIn(&ORV::COrv7Obj_DfmNpc::StateChase)) << k;
      d.Update(kDt);
      if (d.m_nLockOnTone == 2 && nFirstPressing < 0) nFirstPressing = k;
      if (nFirstPressing < 0) {
        ASSERT_EQ(d.m_nLockOnTone, 1) << k;
      }
    }
    // Past 3 s less 1 the warning presses: the chase time 33/16 of frame 32 is the first above 2.
    EXPECT_FLOAT_EQ(pDfm->GetPursuitTime(), 4.0f);
    EXPECT_EQ(nFirstPressing, 32);
    EXPECT_EQ(d.GetDefinition(1).nStyle, 2);
    pDfm->EndDfm();
  }
  ORV::COrv7DFM_Recorder::SetInstance(nullptr);
  COrv7ArmsManager::SetInstance(nullptr);
}

}  // namespace
