// The strike's landing from its path data: the player's air-strike run over a course whose leg
// carries the landing mark, the mission events, the flight control's take-off control and the
// object world's player engine, with no stand-ins.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/flight/ObjAsm.h"
#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/path/FlightPath.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/TakeoffControl.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjMissionEventServices.h"
#include "game/world/ObjMissionWorld.h"

namespace {

using namespace ORV;
using Asm = COrv7Obj_Asm;
constexpr float kAsmDt = 1.0f / 60.0f;

class AsmLandingTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Set(true, true, false);
    SetCurrentObjManager(m.get());
    plane->m_uRoleWord = 0x3;
    plane->m_current.m_mtxRotation.SetIdentity();
    plane->m_next.m_mtxRotation.SetIdentity();
    plane->m_current.m_vPosition = plane->m_next.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    m->RegisterObj(plane.get(), 30);
    m->RegisterObj(container.get(), 31);
    a().SetOwner(plane.get());
    a().Reset();
  }
  void TearDown() override {
    m->UnregisterObj(plane.get(), plane->m_nObjId);
    m->UnregisterObj(container.get(), container->m_nObjId);
    SetCurrentObjManager(nullptr);
    COrv7PlayMode::Clear();
  }
  Asm& a() { return plane->m_dfm.m_asm; }
  void Aim(COrv7ObjBase* p) { plane->m_lockon.m_target.Set(p); }

  std::unique_ptr<COrv7ObjManager> m = std::make_unique<COrv7ObjManager>();
  std::unique_ptr<COrv7ObjPlayerPlane> plane = std::make_unique<COrv7ObjPlayerPlane>();
  std::unique_ptr<COrv7ObjAsmContainer> container = std::make_unique<COrv7ObjAsmContainer>();
};

// The landing from the path data: a course whose leg carries the landing mark, flown by the player
// from a container's post, starts the current flight control's landing through the mission
// events; the take-off control then puts the player's engine on its landing approach. A course
// without the mark starts none.
TEST_F(AsmLandingTest, ACourseWithTheLandingMarkStartsTheLandingWhenItsRunBegins) {
  std::vector<SFlightPathKey> keys(3);
  for (int32_t i = 0; i < 3; ++i) {
    keys[static_cast<size_t>(i)].vPosition = {0.0f, 1000.0f - 300.0f * static_cast<float>(i),
                                              1500.0f * static_cast<float>(i + 1), 1.0f};
    keys[static_cast<size_t>(i)].fTime = 10.0f * static_cast<float>(i);
  }
  const int32_t nKeys = 3;
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  COrv7ObjMissionWorld::Install(true);
  COrv7FlightMissionControl control;
  COrv7FlightMissionControl::SetCurrent(&control);
  m->m_pPlayer = plane.get();
  for (const uint32_t uPathFlags : {0x40u, 0x0u}) {
    COrv7FlightPath leg;
    leg.SetKeys(keys.data());
    leg.SetKeyCount(&nKeys);
    leg.m_uFlags = uPathFlags;
    leg.SetPathId(1);
    ::COrv7AsmPath course;
    ASSERT_TRUE(course.AddLeg(&leg));
    container->m_pAsmPath = &course;
    control.GetTakeoffControl()->Clear();
    plane->m_engine.m_flags = 0;
    plane->m_uInputLock = 0;
    const int32_t nStarts = pHub->GetRaiseCount(COrv7MissionEvent::kLandingStart);
    a().Reset();
    Aim(container.get());
    a().UpdateReadiness(kAsmDt);
    ASSERT_TRUE(a().CanStart()) << uPathFlags;
    a().Start();
    for (int32_t i = 0; i < 40 && !(a().m_uFlags & Asm::kFollowing); ++i) a().Update(kAsmDt);
    ASSERT_TRUE(a().m_uFlags & Asm::kFollowing) << uPathFlags;
    const bool bMarked = uPathFlags != 0;
    EXPECT_EQ(pHub->GetRaiseCount(COrv7MissionEvent::kLandingStart) - nStarts, bMarked ? 1 : 0);
    EXPECT_EQ(control.GetTakeoffControl()->IsLanding(), bMarked);
    control.GetTakeoffControl()->Step(kAsmDt);
    EXPECT_EQ((plane->m_engine.m_flags & COrv6FlightEnginePlayer::kLandingApproach) != 0, bMarked);
    EXPECT_EQ(plane->m_uInputLock, bMarked ? 0x206u : 0u);
    EXPECT_EQ(control.GetTakeoffControl()->GetState(),
              bMarked ? COrv7TakeoffControl::kLandingAssist : COrv7TakeoffControl::kIdle);
    a().End();
    container->m_pAsmPath = nullptr;
  }
  m->m_pPlayer = nullptr;
  COrv7FlightMissionControl::SetCurrent(nullptr);
  COrv7ObjMissionWorld::Install(false);
  COrv7MissionEvent::Destroy();
}

// A course of one straight three-key leg (path 7) in group 41.
struct StraightCourse {
  std::vector<SFlightPathKey> keys = std::vector<SFlightPathKey>(3);
  int32_t nKeys = 3;
  COrv7FlightPath leg;
  ::COrv7AsmPath course;
  bool bLinked = false;
  StraightCourse() {
    for (int32_t i = 0; i < 3; ++i) {
      keys[static_cast<size_t>(i)].vPosition = {0.0f, 1000.0f, 1500.0f * static_cast<float>(i + 1), 1.0f};
      keys[static_cast<size_t>(i)].fTime = 10.0f * static_cast<float>(i);
    }
    leg.SetKeys(keys.data());
    leg.SetKeyCount(&nKeys);
    leg.SetPathId(7);
    bLinked = course.AddLeg(&leg);
    course.SetGroupId(41);
  }
  StraightCourse(const StraightCourse&) = delete;
  StraightCourse& operator=(const StraightCourse&) = delete;
};

// The end of a container run counts the units that list its course (their live objects, the live
// ones still marked as targets, all their objects) and hands the counts to the mission's ASM end,
// whose radio record takes the second as its finished value: a marked target still alive on the
// course finishes the pilot's run there, none leaves it failed.
TEST_F(AsmLandingTest, ARunsEndCountsTheUnitsOnItsCourseForTheMissionsAsmEnd) {
  StraightCourse straight;
  ::COrv7AsmPath& course = straight.course;
  ASSERT_TRUE(straight.bLinked);
  container->m_pAsmPath = &course;

  // One unit on the course: a marked target and a bystander.
  COrv7Unit* const pKeptUnit = COrv7UnitManager::GetInstance().GetUnit(3);
  COrv7Unit unit;
  unit.m_nUnitId = 3;
  unit.m_nMembers = 2;
  unit.m_aPathPairs[0] = {41, 7};
  COrv7UnitManager::GetInstance().SetUnit(3, &unit);
  COrv7ObjBase members[2];
  for (int32_t k = 0; k < 2; ++k) {
    members[k].m_nUnitId = 3;
    members[k].m_nMemberIndex = k;
    members[k].m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    ASSERT_EQ(m->RegisterObj(&members[k], 40 + k), 40 + k);
  }
  members[0].m_attribute.m_uStatus |= 0x100u;

  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  COrv7ObjMissionWorld::Install(true);
  m->m_pPlayer = plane.get();
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  const SRadioSituation kept = radio.m_situation;
  radio.m_situation.pilotAsm[0].asmPilotId = static_cast<uint16_t>(plane->m_nObjId);
  for (const bool bTargetAlive : {true, false}) {
    if (!bTargetAlive) members[0].m_life.Kill(0x1u);
    radio.m_situation.pilotAsm[0].asmFailed = bTargetAlive ? 1 : 0;
    a().Reset();
    Aim(container.get());
    a().UpdateReadiness(kAsmDt);
    ASSERT_TRUE(a().CanStart()) << bTargetAlive;
    a().Start();
    for (int32_t i = 0; i < 40 && !(a().m_uFlags & Asm::kFollowing); ++i) a().Update(kAsmDt);
    ASSERT_TRUE(a().m_uFlags & Asm::kFollowing) << bTargetAlive;
    int32_t nAlive = -1, nTargets = -1, nTotal = -1;
    course.CountUnitObjects(&nAlive, &nTargets, &nTotal);
    EXPECT_EQ(nTotal, 2);
    EXPECT_EQ(nAlive, bTargetAlive ? 2 : 1);
    EXPECT_EQ(nTargets, bTargetAlive ? 1 : 0);
    a().End();
    EXPECT_EQ(radio.m_situation.pilotAsm[0].asmFailed, bTargetAlive ? 0 : 1) << bTargetAlive;
  }
  radio.m_situation = kept;
  m->m_pPlayer = nullptr;
  COrv7ObjMissionWorld::Install(false);
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
  for (COrv7ObjBase& o : members) m->UnregisterObj(&o, o.m_nObjId);
  COrv7UnitManager::GetInstance().SetUnit(3, pKeptUnit);
  container->m_pAsmPath = nullptr;
}

// A run's start gives the radio the id of the course it flies: the pilot's run record takes the
// course group's id, which the radio's run conditions compare with their own.
TEST_F(AsmLandingTest, ARunsStartGivesTheRadioTheIdOfItsCourse) {
  StraightCourse straight;
  ::COrv7AsmPath& course = straight.course;
  ASSERT_TRUE(straight.bLinked);
  container->m_pAsmPath = &course;

  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent::Create();
  COrv7ObjMissionWorld::Install(true);
  m->m_pPlayer = plane.get();
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  const SRadioSituation kept = radio.m_situation;
  radio.m_situation.pilotAsm[0].asmPilotId = static_cast<uint16_t>(plane->m_nObjId);
  radio.m_situation.pilotAsm[0].asmPath = 0;
  const int32_t nRuns = radio.m_situation.pilotAsm[0].asmCount;
  a().Reset();
  Aim(container.get());
  a().UpdateReadiness(kAsmDt);
  ASSERT_TRUE(a().CanStart());
  a().Start();
  for (int32_t i = 0; i < 40 && !(a().m_uFlags & Asm::kFollowing); ++i) a().Update(kAsmDt);
  ASSERT_TRUE(a().m_uFlags & Asm::kFollowing);
  EXPECT_EQ(radio.m_situation.pilotAsm[0].asmCount, nRuns + 1);
  EXPECT_EQ(radio.m_situation.pilotAsm[0].asmPath, 41u);
  a().End();
  radio.m_situation = kept;
  m->m_pPlayer = nullptr;
  COrv7ObjMissionWorld::Install(false);
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
  container->m_pAsmPath = nullptr;
}

}  // namespace

namespace {

// The cut-scene's end makes the mission sound's player set: the mission sound goes back to its
// start.
void ResetMissionSound() {
  COrv7MissionSound::Get().DeletePlayerSound();
  COrv7MissionSound::Get().Reset();
}

// A cut-scene's start, through the mission hub's state part and the game's services, tells the
// flight-path data base that the ASM state changed; its end does not.
TEST(AsmStateNotifyTest, ACutscenesStartTellsTheFlightPathsThatTheAsmStateChanged) {
  const bool bCreated = COrv7FlightPathDataBase::GetInstance() == nullptr;
  if (bCreated) COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase* pPaths = COrv7FlightPathDataBase::GetInstance();
  ASSERT_NE(pPaths, nullptr);
  const int32_t nBefore = pPaths->m_nStateNotifications;
  COrv7ObjManager objects;
  COrv7ObjManager* pWas = CurrentObjManager();
  SetCurrentObjManager(&objects);
  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  pHub->m_state.Dispatch(6);
  EXPECT_EQ(pPaths->m_nStateNotifications, nBefore + 1);
  pHub->m_state.Dispatch(7);
  EXPECT_EQ(pPaths->m_nStateNotifications, nBefore + 1);
  EXPECT_FALSE(COrv7MissionStateEvent::IsWorldFrozen());
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
  ResetMissionSound();
  SetCurrentObjManager(pWas);
  if (bCreated) COrv7FlightPathDataBase::Release();
}

// The same notice reaches the player's ASM part through the hook the mission events install: the
// course of its run, one of whose legs has been cleared since, takes its active legs again from
// its cleared flags (so does the course its first leg links to), and the chain it follows is
// built anew. Without the hook the course keeps both legs active.
TEST_F(AsmLandingTest, ACutscenesStartMakesThePlayersAsmPartReadItsCourseAgain) {
  const bool bCreated = COrv7FlightPathDataBase::GetInstance() == nullptr;
  if (bCreated) COrv7FlightPathDataBase::Create();
  COrv7FlightPathDataBase* pPaths = COrv7FlightPathDataBase::GetInstance();
  ASSERT_NE(pPaths, nullptr);
  std::vector<SFlightPathKey> keys(2);
  for (int32_t i = 0; i < 2; ++i) {
    keys[static_cast<size_t>(i)].vPosition = {0.0f, 1000.0f, 1500.0f * static_cast<float>(i + 1), 1.0f};
    keys[static_cast<size_t>(i)].fTime = 10.0f * static_cast<float>(i);
  }
  const int32_t nKeys = 2;
  COrv7FlightPath legs[3];
  for (int32_t i = 0; i < 3; ++i) {
    legs[i].SetKeys(keys.data());
    legs[i].SetKeyCount(&nKeys);
    legs[i].SetPathId(i + 1);
  }
  ::COrv7AsmPath course;
  ::COrv7AsmPath linked;
  ASSERT_TRUE(course.AddLeg(&legs[0]));
  ASSERT_TRUE(course.AddLeg(&legs[1]));
  ASSERT_TRUE(linked.AddLeg(&legs[2]));
  legs[0].m_nLinkGroupId = 77;
  linked.m_nKey = 77;
  pPaths->AddAsmPath(&linked);
  course.RebuildActiveLegs();
  linked.RebuildActiveLegs();
  m->m_pPlayer = plane.get();
  a().SetPath(&course);
  const int32_t nBuilds = a().m_group.m_nBuilds;
  ASSERT_EQ(course.GetActiveCount(), 2);
  course.m_abCleared[0] = 1;
  linked.m_abCleared[0] = 1;

  COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  pHub->m_state.Dispatch(7);
  EXPECT_EQ(course.GetActiveCount(), 2);
  pHub->m_state.Dispatch(6);
  EXPECT_EQ(course.GetActiveCount(), 1);
  EXPECT_EQ(course.GetLegOfActive(0), 1);
  EXPECT_EQ(linked.GetActiveCount(), 0);
  EXPECT_EQ(a().m_group.m_nBuilds, nBuilds + 1);
  EXPECT_EQ(a().m_group.GetPathData(), &course);
  COrv7MissionEvent::Destroy();
  COrv7ObjMissionEvents::Install(false);
  ResetMissionSound();
  EXPECT_EQ(COrv7FlightPathDataBase::GetAsmStateHook(), nullptr);

  a().Reset();
  m->m_pPlayer = nullptr;
  pPaths->Clear();
  if (bCreated) COrv7FlightPathDataBase::Release();
}

}  // namespace
