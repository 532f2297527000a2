// The AI aircraft flown by its flight engine as the object factory makes it in play.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/object/core/NpcFlightSpec.h"
#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/FlightEngineNpc.h"
#include "game/flight/NpcFireControl.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/object/UnitAircraftMaker.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjComponents.h"
#include "game/factory/ObjFactory.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

using namespace ORV;

namespace {

constexpr float kAircraftNpcDt = 1.0f / 60.0f;

// Unit 7: one AI aircraft member (unit kind 0).
class MissionRecords : public COrv7MissionData {
public:
  const SOrv7MemberRecord* GetMemberRecord(int32_t nUnit, int32_t) const override {
    return nUnit == 7 ? &member : nullptr;
  }
  int32_t GetMemberAircraft(int32_t nUnit, int32_t) const override { return nUnit == 7 ? 40 : -1; }
  SOrv7MemberRecord member;
};

class AircraftNpcTest : public ::testing::Test {
protected:
  void SetUp() override {
    InstallFlightObjClasses();
    COrv7PlayMode::Set(true, true, false);
    COrv7MissionData::SetInstance(&mission);
    SetCurrentObjManager(manager.get());
    mission.member.uUnitKind = 0;
    unit.m_nUnitId = 7;
    unit.m_nMembers = 1;
    COrv7UnitManager::GetInstance().SetUnit(7, &unit);
  }
  void TearDown() override {
    COrv7UnitManager::GetInstance().SetUnit(7, nullptr);
    manager->Clear(false);
    SetCurrentObjManager(nullptr);
    COrv7MissionData::SetInstance(nullptr);
  }
  // The member's aircraft made, set up, reset, placed and activated as a mission start does.
  COrv7ObjAircraftNpc2* MakeAircraft() {
    COrv7ObjBase* pObj = COrv7Obj_Factory::CreateUnitMemberObj(7, 0, kObjIdAnyFree);
    COrv7ObjAircraftNpc2* p = COrv7ObjAircraftNpc2::Cast(pObj);
    if (!p) return nullptr;
    p->Setup();
    p->Reset();
    p->SetNextPosition({100.0f, 2000.0f, -50.0f, 1.0f});
    p->UpdateTransform(true);
    p->Activate();
    return p;
  }
  // One frame: the object's step, then its next pose taken.
  static void Frame(COrv7ObjAircraftNpc2* p) {
    p->Update(kAircraftNpcDt);
    p->UpdateTransform(false);
  }

  MissionRecords mission;
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  COrv7Unit unit;
};

TEST_F(AircraftNpcTest, TheFactorysAiAircraftFliesOnItsEngineAtTheCruiseSpeed) {
  COrv7ObjAircraftNpc2* p = MakeAircraft();
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->m_pFlightEngine, nullptr);
  EXPECT_EQ(p->m_pFlightEngine->GetOwner(), p);
  // No performance record in the aircraft's data: the engine flies on the default record.
  EXPECT_EQ(p->m_pSpec, nullptr);
  EXPECT_EQ(p->m_pFlightEngine->m_pSpec, &DefaultNpcFlightSpec());
  const float cruise = 250.0f * 0.2777778f;
  EXPECT_FLOAT_EQ(p->GetCruiseSpeed(), cruise);
  EXPECT_FLOAT_EQ(p->GetMoveSpeed(), cruise);
  ASSERT_TRUE(p->m_attribute.m_uFlags & COrv7Obj_Attribute::kListed);
  // Seeded from its placed pose, it flies straight ahead (+z) one cruise step a frame.
  for (int32_t i = 0; i < 60; ++i) Frame(p);
  EXPECT_NEAR(p->m_current.m_vPosition.x, 100.0f, 1e-3f);
  EXPECT_NEAR(p->m_current.m_vPosition.y, 2000.0f, 1e-3f);
  EXPECT_NEAR(p->m_current.m_vPosition.z, -50.0f + cruise, 1e-2f);
  EXPECT_FLOAT_EQ(p->GetMoveSpeed(), cruise);
  // Straight flight loads nothing.
  EXPECT_FLOAT_EQ(p->m_aoa.m_fPitchLoad, 0.0f);
  EXPECT_FLOAT_EQ(p->m_aoa.m_fTurnLoad, 0.0f);
}

TEST_F(AircraftNpcTest, APilotsPitchAndRollInputsLoadTheAircraft) {
  COrv7ObjAircraftNpc2* p = MakeAircraft();
  ASSERT_NE(p, nullptr);
  // Inputs live one step, as a pilot state renews them each frame.
  for (int32_t i = 0; i < 30; ++i) {
    p->m_pFlightEngine->SetPitchInput(-1.0f);
    p->m_pFlightEngine->SetRollInput(1.0f);
    Frame(p);
  }
  EXPECT_GT(p->m_aoa.m_fPitchLoad, 0.0f);
  EXPECT_GT(p->m_aoa.m_fTurnLoad, 0.0f);
  EXPECT_LE(p->m_aoa.m_fPitchLoad, COrv7Obj_AOA::kMaxLoad);
  // The nose has left the horizontal: the pose is the engine's.
  EXPECT_FLOAT_EQ(p->m_current.m_mtxRotation.row[2].y, p->m_pFlightEngine->m_pose.m_mtxRotation.row[2].y);
  EXPECT_GT(std::fabs(p->m_current.m_mtxRotation.row[2].y), 0.1f);
}

TEST_F(AircraftNpcTest, TheCruiseHoldBringsTheSpeedBackAndPlacementsMoveTheEngine) {
  COrv7ObjAircraftNpc2* p = MakeAircraft();
  ASSERT_NE(p, nullptr);
  const float cruise = p->GetCruiseSpeed();
  // Slowed below the cruise speed, full throttle brings it back and the cap stops it there.
  p->SetMoveSpeed(cruise - 10.0f);
  for (int32_t i = 0; i < 60; ++i) Frame(p);
  EXPECT_FLOAT_EQ(p->GetMoveSpeed(), cruise);
  // Too fast: it brakes down (to no less than the record's minimum on the way).
  p->SetMoveSpeed(cruise + 20.0f);
  Frame(p);
  EXPECT_LT(p->GetMoveSpeed(), cruise + 20.0f);
  EXPECT_GE(p->GetMoveSpeed(), DefaultNpcFlightSpec().fMinSpeed * 0.2777778f);
  // A placement moves the engine with the aircraft.
  p->SetNextPosition({0.0f, 500.0f, 0.0f, 1.0f});
  EXPECT_FLOAT_EQ(p->m_pFlightEngine->m_pose.m_vPosition.y, 500.0f);
  zylib::Matrix34 turned;
  turned.SetRotationY(1.0f);
  p->SetNextMatrix(turned);
  EXPECT_FLOAT_EQ(p->m_pFlightEngine->m_pose.m_mtxRotation.row[2].x, turned.row[2].x);
}

TEST_F(AircraftNpcTest, HeldOrShotDownAircraftAreNotMovedByTheEngine) {
  COrv7ObjAircraftNpc2* p = MakeAircraft();
  ASSERT_NE(p, nullptr);
  const zylib::Vector4 start = p->m_current.m_vPosition;
  p->m_attribute.m_uControl |= COrv7ObjAircraftNpc2::kControlHoldMovement;
  Frame(p);
  EXPECT_FLOAT_EQ(p->m_current.m_vPosition.z, start.z);
  p->m_attribute.m_uControl &= ~COrv7ObjAircraftNpc2::kControlHoldMovement;
  Frame(p);
  EXPECT_GT(p->m_current.m_vPosition.z, start.z);
  const float z = p->m_current.m_vPosition.z;
  p->m_life.m_uFlags |= COrv7Obj_Life::kDead;
  p->UpdateFlightMotion(kAircraftNpcDt);
  EXPECT_FLOAT_EQ(p->m_next.m_vPosition.z, z);
}

TEST_F(AircraftNpcTest, WithoutAnEngineMakerOrAFlightComponentTheEngineStaysStill) {
  COrv7ObjAircraftNpc2::FlightEngineMaker pfn = COrv7ObjAircraftNpc2::GetFlightEngineMaker();
  COrv7ObjAircraftNpc2::SetFlightEngineMaker(nullptr);
  {
    COrv7ObjAircraftNpc2 bare;
    EXPECT_EQ(bare.m_pFlightEngine, nullptr);
    bare.Reset();
    bare.UpdateLogic(kAircraftNpcDt, 0);  // nothing to fly
    EXPECT_FLOAT_EQ(bare.GetMoveSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(bare.GetCruiseSpeed(), COrv7ObjAircraftNpc2::kDefaultCruise);
  }
  COrv7ObjAircraftNpc2::SetFlightEngineMaker(pfn);
  // Made outside a unit (no flight component): the engine gets no record; its reset speed is the
  // fallback cruise speed and its step leaves the pose.
  COrv7ObjAircraftNpc2 loose;
  ASSERT_NE(loose.m_pFlightEngine, nullptr);
  loose.Setup();
  loose.Reset();
  EXPECT_EQ(loose.m_pFlightEngine->m_pSpec, nullptr);
  EXPECT_FLOAT_EQ(loose.GetMoveSpeed(), COrv7ObjAircraftNpc2::kDefaultCruise);
  loose.UpdateLogic(kAircraftNpcDt, 0);
  EXPECT_FLOAT_EQ(loose.m_next.m_vPosition.z, 0.0f);
}

}  // namespace

// Every AI aircraft owns its DFM component and fire control, both bound to it and stepped by its
// logic step: the one-shot fire armed comes due within 1.5 s of frames.
TEST_F(AircraftNpcTest, TheAiAircraftOwnsItsDfmComponentAndFireControl) {
  COrv7ObjAircraftNpc2* p = MakeAircraft();
  ASSERT_NE(p, nullptr);
  COrv7Obj_Dfm* pDfm = p->GetDfm();
  ASSERT_NE(pDfm, nullptr);
  EXPECT_NE(dynamic_cast<COrv7Obj_DfmNpc*>(pDfm), nullptr);
  EXPECT_EQ(pDfm->m_pOwner, p);
  EXPECT_NE(pDfm->GetCircle(), nullptr);
  EXPECT_EQ(p->m_fireControl.m_pOwner, p);
  p->m_fireControl.Arm();
  EXPECT_EQ(p->m_fireControl.m_uFlags & COrv7NpcFireControl::kPending, 0u);
  for (int32_t i = 0; i < 91; ++i) Frame(p);
  // No target: the due fire stays pending.
  EXPECT_NE(p->m_fireControl.m_uFlags & COrv7NpcFireControl::kPending, 0u);
  // Without a target nothing takes the aircraft from its engine: it still flies straight on.
  EXPECT_NEAR(p->m_current.m_vPosition.x, 100.0f, 1e-3f);
  // A reset clears the fire control.
  p->Reset();
  EXPECT_EQ(p->m_fireControl.m_uFlags, 0u);
}
