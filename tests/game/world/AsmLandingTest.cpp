// The strike's landing from its path data: the player's air-strike run over a course whose leg
// carries the landing mark, the mission events, the flight control's take-off control and the
// object world's player engine, with no stand-ins.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/flight/ObjAsm.h"
#include "game/flight/path/AsmPath.h"
#include "game/flight/path/FlightPath.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/mission/TakeoffControl.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/ObjAsmContainer.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjManager.h"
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

}  // namespace
