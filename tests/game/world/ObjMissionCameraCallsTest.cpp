// The hub's camera calls reach the game director through the game's services: the respawn's and
// the battle results' camera selections, the battle end's stop of the sequence modifier, the
// landing's end, the online kill view's object and the current event camera, with the real hub
// parts and the real director.
#include <gtest/gtest.h>

#include <memory>

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/CameraModifierKinds.h"
#include "game/camera/CameraShakeRequest.h"
#include "game/hud/Hud.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/ObjTestSupport.h"
#include "game/object/core/HudRequests.h"
#include "game/unit/UnitManager.h"
#include "game/world/ObjMissionEventServices.h"
#include "online/OnlineGameInfo.h"

using namespace ORV;

namespace {

using S = COrv7MissionEventServices;

class ObjMissionCameraCallsTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    uMission = COrv7PlayMode::GetMissionWord();
    uOnline = COrv7PlayMode::GetOnlineWord();
    COrv7ObjMissionEvents::Install(true);
    pHub = COrv7MissionEvent::Create();
    COrv7CameraGameDirector::SetInstance(&director);
  }
  void TearDown() override {
    COrv7CameraGameDirector::SetInstance(nullptr);
    COrv7OnlineGameInfo::GetInstance().Clear();
    COrv7UnitManager::GetInstance().Clear();
    COrv7MissionEvent::Destroy();
    S::Get().Clear();
    COrv7ObjMissionEvents::Install(false);
    COrv7PlayMode::SetWords(uMission, uOnline);
    ManagerTest::TearDown();
  }
  std::vector<int32_t> Raised() const {
    return {director.m_anRaisedEvents, director.m_anRaisedEvents + director.m_nRaisedEvents};
  }
  uint32_t uMission = 0, uOnline = 0;
  COrv7MissionEvent* pHub = nullptr;
  COrv7CameraGameDirector director;
};

// A respawn in a versus battle makes 425 the director's selection and raises its event 52; the
// one-shot view of that selection is then the current event camera, so a battle end of kind 14
// leaves the respawn view as it is (no result selection, no event 52 again), while its sequence
// modifier stops.
TEST_F(ObjMissionCameraCallsTest, TheRespawnSelectionHoldsItsViewThroughTheBattleEnd) {
  // Gunner play: the director switches its views without a trial start (no pass data here).
  COrv7PlayMode::SetWords(0, COrv7PlayMode::kHost);
  ASSERT_FALSE(COrv7PlayMode::IsMissionRules());
  pHub->m_online.OnRespawnStart();
  EXPECT_EQ(director.m_eventContext.resultPass, 425);
  EXPECT_EQ(Raised(), std::vector<int32_t>({52}));

  EXPECT_EQ(S::Get().GetCurrentEventCamera(), -1) << "no camera yet";
  director.SwitchCamera(57, 0, true);
  ASSERT_EQ(director.GetCameraNumber(), 57);
  EXPECT_EQ(S::Get().GetCurrentEventCamera(), 425);

  CreateCameraModifiers(&director, director.m_apModifiers);
  director.GetModifier(3)->state = COrv7CameraModifier::kFull;
  director.m_eventContext.resultPass = 7;
  director.m_nRaisedEvents = 0;
  pHub->m_online.OnBattleEnd(14);
  EXPECT_EQ(director.GetModifier(3)->state, COrv7CameraModifier::kFadingOut);
  EXPECT_EQ(director.m_eventContext.resultPass, 7);
  EXPECT_TRUE(Raised().empty());

  // Away from the respawn view the same end selects the upper result view.
  director.SwitchCamera(0, 0, true);
  pHub->m_online.OnBattleEnd(14);
  EXPECT_EQ(director.m_eventContext.resultPass, 418);
  EXPECT_EQ(Raised(), std::vector<int32_t>({52}));
}

// The landing's end clears the take-off and landing views' pass.
TEST_F(ObjMissionCameraCallsTest, TheLandingsEndClearsTheTakeoffPass) {
  director.m_eventContext.takeoffPass = 228;
  pHub->Raise(COrv7MissionEvent::kLandingComplete);
  EXPECT_EQ(director.m_eventContext.takeoffPass, -1);
}

// The player shot down online by another aircraft: the killer is the online kill view's object
// (camera 58 plays the air kill pass on it) and event 53 is raised.
TEST_F(ObjMissionCameraCallsTest, ThePlayersKillerOnlineIsTheKillViewsObject) {
  COrv7PlayMode::SetWords(0, COrv7PlayMode::kHost);
  auto plane = std::make_unique<COrv7ObjPlayerPlane>();
  COrv7ObjBase* pKiller = Place(0.0f, 800.0f);
  ASSERT_EQ(m->RegisterObj(plane.get(), 30), 30);
  ASSERT_EQ(m->RegisterObj(pKiller, 31), 31);
  m->m_pPlayer = plane.get();
  ASSERT_TRUE(plane->IsPlayer());
  plane->m_life.m_nKillerId = 31;
  pHub->m_obj.OnObjDestroyed(plane.get(), 0);
  EXPECT_EQ(director.m_eventContext.onlineKillObject.Get(), pKiller);
  EXPECT_EQ(Raised(), std::vector<int32_t>({53}));
  director.SwitchCamera(58, 0, true);
  EXPECT_EQ(S::Get().GetCurrentEventCamera(), 423);
  director.SwitchCamera(0, 0, true);
  m->m_pPlayer = nullptr;
  m->UnregisterObj(pKiller, 31);
  m->UnregisterObj(plane.get(), 30);
}

// The malfunction (action 14) and fall (16) triggers hide the HUD: the game's director world sets
// the HUD's display flag 0x200000.
TEST(GameDirectorWorldHudTest, TheMalfunctionAndFallTriggersHideTheHud) {
  for (const int32_t nAction : {14, 16}) {
    COrv7Hud::Create();
    ASSERT_EQ(GetHudDisplayFlags() & 0x200000u, 0u);
    COrv7CameraGameDirector director;  // the world the game installed
    ASSERT_TRUE(director.RegisterCameraTrigger("hud_flag", 1, nAction, nullptr));
    director.RunCameraTriggers("hud_flag", 0, 0, 1);
    EXPECT_NE(GetHudDisplayFlags() & 0x200000u, 0u) << "action " << nAction;
    COrv7Hud::Destroy();
  }
}

}  // namespace
