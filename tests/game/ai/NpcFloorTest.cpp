// The AI pilot's altitude floor in flight: dives of 15 to 45 degrees toward floors of 0, 500 and
// 2,000 m at cruise and at maximum speed, flown by the real engine through the pilot's frame, never
// go below the floor; an aircraft with no main state flies level.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/ai/npc/NpcHolds.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kDegree = 0.017453292f;

// A main state that keeps the dive it was given (as one diving on a low target does).
class DiveState : public IOrv7AircraftNpcState {
public:
  void GetName(char* pBuffer) const override { CopyName(pBuffer, "Dive"); }
  void Update() override {
    if (COrv7FlightEngineNpc* e = GetEngine()) {
      npc::SetPitchHold(*e, 1.0f, fPitch);
      npc::SetBankHold(*e, 1.0f, fBank);
    }
  }
  float fPitch = 0.0f, fBank = 0.0f;
};

// The pilot dives whenever the selection leaves it without a main state.
class DivingPilot : public COrv7ObjAircraftNpc2 {
public:
  DivingPilot() { dive.Attach(this); }
  void ApplyTransitions(float fDelta) override {
    COrv7ObjAircraftNpc2::ApplyTransitions(fDelta);
    if (bDive && !GetMainState()) ChangeState(&dive);
  }
  DiveState dive;
  bool bDive = true;
};

class NpcFloorTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFlightObjClasses();
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(manager.get());
    NpcPilotTuning() = SNpcPilotTuning();
    spec = DefaultNpcFlightSpec();
    unit.m_nUnitId = 12;
    COrv7UnitManager::GetInstance().SetUnit(12, &unit);
  }
  void TearDown() override {
    COrv7UnitManager::GetInstance().SetUnit(12, nullptr);
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7FlightMissionControl::SetCurrent(nullptr);
  }
  // A fresh pilot of the unit at the height, heading +z, pitched nose-down and banked.
  std::unique_ptr<DivingPilot> Make(float fHeight, float fDive, float fBank, float fSpeed) {
    auto npc = std::make_unique<DivingPilot>();
    npc->dive.fPitch = fDive;
    npc->dive.fBank = fBank;
    npc->Setup();
    npc->Reset();
    npc->m_pSpec = &spec;
    npc->m_pFlightEngine->SetSpec(&spec);
    npc->m_nUnitId = 12;
    npc->m_attribute.m_uFlags |= COrv7Obj_Attribute::kListed;
    zylib::Matrix34 m;
    zylib::MatrixRotationYXZ(&m, {fDive, 0.0f, fBank});
    npc->SetNextPosition({0.0f, fHeight, 0.0f, 1.0f});
    npc->SetNextMatrix(m);
    npc->UpdateTransform(true);
    npc->m_pFlightEngine->m_speed = fSpeed;
    return npc;
  }
  static void Step(COrv7ObjAircraftNpc2& npc) {
    npc.UpdateLogic(kFrame, 0);
    npc.UpdateMovement(kFrame);
    npc.UpdateAfterMove(kFrame);  // the velocity from this frame's move
    npc.UpdateTransform(false);
  }

  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  NpcFlightSpec spec;
  COrv7Unit unit;
};

TEST_F(NpcFloorTest, DivesTowardTheFloorLevelOutAboveIt) {
  const float afFloors[] = {0.0f, 500.0f, 2000.0f};
  const float afDives[] = {15.0f, 25.0f, 35.0f, 45.0f};
  const float afBanks[] = {0.0f, 60.0f};
  for (const float fFloor : afFloors) {
    unit.m_fMinAltitude = fFloor;
    unit.m_fMaxAltitude = fFloor + 8000.0f;
    for (const float fDive : afDives)
      for (const float fBank : afBanks)
        for (const float fSpeed : {spec.fCruiseSpeed * 0.2777778f, spec.fMaxSpeed * 0.2777778f}) {
          auto npc = Make(fFloor + 400.0f, fDive * kDegree, fBank * kDegree, fSpeed);
          float fLowest = 1e9f;
          bool bAvoided = false, bClimbing = false;
          float fLast = npc->m_pFlightEngine->m_speed;
          for (int32_t n = 0; n < 60 * 40 && !bClimbing; ++n) {
            Step(*npc);
            // The speed changes within the record's acceleration and deceleration.
            const float fNow = npc->m_pFlightEngine->m_speed;
            ASSERT_LE(fNow - fLast, spec.fAcceleration * kFrame + 1e-3f) << n;
            ASSERT_LE(fLast - fNow, spec.fDeceleration * kFrame + 1e-3f) << n;
            fLast = fNow;
            fLowest = std::fmin(fLowest, npc->m_current.m_vPosition.y);
            bAvoided |= npc->GetMainState() == &npc->m_stateAvoidLowest;
            bClimbing = bAvoided && npc->m_current.m_vPosition.y > fLowest + 50.0f;
          }
          EXPECT_TRUE(bAvoided) << fFloor << " " << fDive << " " << fBank << " " << fSpeed;
          EXPECT_TRUE(bClimbing) << fFloor << " " << fDive << " " << fBank << " " << fSpeed;
          EXPECT_GE(fLowest, fFloor) << fFloor << " " << fDive << " " << fBank << " " << fSpeed;
          npc->ChangeState(nullptr);
        }
  }
}

TEST_F(NpcFloorTest, WithNoMainStateTheAircraftFliesOnLevel) {
  // No unit: no floor. Diving 30 degrees in a 50 degree bank, nothing selected.
  COrv7UnitManager::GetInstance().SetUnit(12, nullptr);
  auto npc = Make(3000.0f, 30.0f * kDegree, 50.0f * kDegree, spec.fCruiseSpeed * 0.2777778f);
  npc->bDive = false;
  for (int32_t n = 0; n < 60 * 4; ++n) Step(*npc);
  EXPECT_EQ(npc->GetMainState(), nullptr);
  const COrv7FlightEngineNpc& e = *npc->m_pFlightEngine;
  EXPECT_LE(std::fabs(e.m_attitude.x), kDegree);
  EXPECT_LE(std::fabs(e.m_attitude.z), kDegree);
  const float fHeight = npc->m_current.m_vPosition.y;
  EXPECT_GT(fHeight, 3000.0f - 150.0f);
  for (int32_t n = 0; n < 60 * 10; ++n) Step(*npc);
  EXPECT_NEAR(npc->m_current.m_vPosition.y, fHeight, 5.0f);
}

}  // namespace
