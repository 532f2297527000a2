// The HUD object: message classes, the HUD mode, banner requests and the rendering events.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "HudTestEnv.h"
#include "app/info/InfoTables.h"
#include "game/arms/ArmsManager.h"
#include "game/camera/CameraHeliReadings.h"
#include "game/camera/CameraManager.h"
#include "game/mission/PlayMode.h"
#include "render/RenderPass.h"

namespace {

using hudtest::HudTest;
constexpr int32_t kNone = COrv7HudDisplay::kNone;

// Reads all the classes at once, so that a test also notices a change in a class it did not ask
// about.
std::vector<int32_t> Slots(const COrv7HudDisplay& d) {
  std::vector<int32_t> v;
  for (int32_t c = 0; c < COrv7HudDisplay::kClasses; ++c) v.push_back(d.GetMessage(c));
  return v;
}

TEST_F(HudTest, AClassTwoMessageClearsEveryOtherClassWhicheverCameFirst) {
  const std::vector<int32_t> expected = {kNone, kNone, 11, kNone, kNone, kNone};
  // Here 11 already holds class 2 and message 3 is refused. In the second half 3 is shown first
  // and 11 clears it, so both orders end alike.
  hud->RequestMessage(11, 0.0f);
  hud->RequestMessage(3, 0.0f);
  EXPECT_EQ(Slots(Display()), expected);
  hud->Start();
  hud->RequestMessage(3, 0.0f);
  hud->RequestMessage(11, 0.0f);
  EXPECT_EQ(Slots(Display()), expected);
  // Holding a class-2 message is also what locks the message area.
  EXPECT_EQ(Display().IsMessageLocked(), 1);
}

TEST_F(HudTest, ALowerIdDisplacesAHigherOneOfItsClass) {
  // Both orders are tried: the lower id keeps its place against a later 4 and takes it from an
  // earlier 4.
  hud->RequestMessage(2, 0.0f);
  hud->RequestMessage(4, 0.0f);
  EXPECT_EQ(Display().GetMessage(1), 2);
  hud->Start();
  hud->RequestMessage(4, 0.0f);
  hud->RequestMessage(2, 0.0f);
  EXPECT_EQ(Display().GetMessage(1), 2);
  // Class-2 requests replace whatever the slot holds.
  hud->RequestMessage(11, 0.0f);
  // 16 is higher than 11 and still replaces it, so the lower-id rule does not apply in class 2.
  hud->RequestMessage(16, 0.0f);
  EXPECT_EQ(Display().GetMessage(2), 16);
  // The requests pass a time of 0 and the message supplies its own: 36000 s for 16, 0.1 s for 5
  // and 2 s for 21.
  EXPECT_FLOAT_EQ(Display().GetMessageTime(2), 36000.0f);
}

TEST_F(HudTest, FiveAlsoShowsOneInClassZero) {
  hud->RequestMessage(5, 0.0f);
  EXPECT_EQ(Display().GetMessage(1), 5);
  // One request fills two classes: 5 goes into class 1 and brings message 1 into class 0 for the
  // same 0.1 s.
  EXPECT_EQ(Display().GetMessage(0), 1);
  EXPECT_FLOAT_EQ(Display().GetMessageTime(1), 0.1f);
  EXPECT_FLOAT_EQ(Display().GetMessageTime(0), 0.1f);
  EXPECT_EQ(Display().IsMessageShown(5), 1);
  // The argument is a message id and not a class. Class 0 is occupied at this point, but by
  // message 1, so asking for 0 gives no.
  EXPECT_EQ(Display().IsMessageShown(0), 0);
}

TEST_F(HudTest, TwentyOnePlaysItsCueOnlyWhileNotExclusive) {
  hud->RequestMessage(21, 0.0f);
  EXPECT_EQ(sound.cues, std::vector<int32_t>{34});
  EXPECT_FLOAT_EQ(Display().GetMessageTime(4), 2.0f);
  hud->Start();
  sound.cues.clear();
  // Message 12 makes the area exclusive. The request for 21 is then refused as a whole, with
  // neither a slot nor the cue.
  hud->RequestMessage(12, 0.0f);
  hud->RequestMessage(21, 0.0f);
  EXPECT_TRUE(sound.cues.empty());
  EXPECT_EQ(Display().GetMessage(4), kNone);
}

TEST_F(HudTest, IdsOutsideTheTablesChangeNothing) {
  // Something has to be on show first; with empty slots an id that wrongly cleared them would go
  // unnoticed.
  hud->RequestMessage(3, 0.0f);
  const std::vector<int32_t> before = Slots(Display());
  // The casts make every element an int, since a braced list in a range-for must have one element
  // type. The ids cover the 0xF0000000 range, the end of the table, a negative number and a large
  // one.
  for (int32_t n : {static_cast<int32_t>(0xF000000Eu), static_cast<int32_t>(0xF000000Fu),
                    static_cast<int32_t>(0xF0000004u), 25, 26, -1, 1000}) {
    hud->RequestMessage(n, 0.0f);
    EXPECT_EQ(Slots(Display()), before) << n;
    EXPECT_EQ(Display().GetMissionInfo().GetCount(), 0) << n;
    EXPECT_EQ(Display().IsMessageLocked(), 0) << n;
  }
  EXPECT_TRUE(sound.cues.empty());
  // A class index on either side of the valid 0 to 5 answers kNone and does not read past the
  // slots.
  EXPECT_EQ(Display().GetMessage(-1), kNone);
  EXPECT_EQ(Display().GetMessage(6), kNone);
}

TEST_F(HudTest, BannerRequestsQueueNotices) {
  // Ids from 0xF0000000 up go to the banner and not to a message slot: the last digits 0 and 1
  // become notice kinds 1 and 2.
  hud->RequestMessage(static_cast<int32_t>(0xF0000000u), 0.0f);
  hud->RequestMessage(static_cast<int32_t>(0xF0000001u), 0.0f);
  const COrv7HudMissionInfo& banner = Display().GetMissionInfo();
  ASSERT_EQ(banner.GetCount(), 2);
  EXPECT_EQ(banner.GetNotice(0).nKind, 1);
  EXPECT_EQ(banner.GetNotice(1).nKind, 2);
  // This word is no valid selector, so the notice is drawn with colour pair zero.
  EXPECT_EQ(banner.GetNotice(1).uColour, COrv7HudMissionInfo::kObjectiveColourWord);
}

TEST_F(HudTest, TheModeFollowsMissionStateAndCameraDirector) {
  // Without a camera manager, the mode comes from the mission state alone.
  hud->Update(0.016f);
  EXPECT_EQ(hud->GetMode(), 0);
  COrv7CameraManager::Create();
  COrv7CameraManager* cameras = COrv7CameraManager::GetInstance();
  ASSERT_NE(cameras, nullptr);
  ASSERT_NE(cameras->GetCurrentDirector(), nullptr);
  // The director's display state 4 gives mode 12. In state 1 the mode is left to the parameter
  // flag set below, which gives 14.
  cameras->GetCurrentDirector()->m_nDisplayState = 4;
  hud->Update(0.016f);
  EXPECT_EQ(hud->GetMode(), 12);
  cameras->GetCurrentDirector()->m_nDisplayState = 1;
  hud->GetParameter().SetFlag(0x10000000u);
  // UpdateMode only chooses the mode; unlike Update, it does not step the clock or the parts of
  // the display.
  hud->UpdateMode();
  EXPECT_EQ(hud->GetMode(), 14);
  hud->GetParameter().ClearFlag(0x10000000u);
  // The director would go on influencing the mode, so it is removed before the mission states are
  // checked.
  COrv7CameraManager::Destroy();

  COrv7MissionState& state = g_pMissionManager->m_state;
  // Each row sets all four inputs, so nothing carries over from the row before. The two rows with
  // phase 5 differ only in the hold, which turns mode 2 into 0; the phase-2 rows get 3 from flag 4
  // and 4 from the start wait.
  const struct {
    int32_t nPhase;
    bool bSuspend, bStartWait;
    uint32_t uFlags;
    int32_t nMode;
  } cases[] = {{3, false, false, 0, 1}, {5, true, false, 0, 0}, {5, false, false, 0, 2}, {2, false, false, 4, 3},
               {2, false, true, 0, 4}, {6, false, false, 0, 5}};
  for (const auto& c : cases) {
    state.m_nPhase = c.nPhase;
    state.m_bTimedHold = c.bSuspend;
    state.m_bStartWait = c.bStartWait;
    state.m_uFlags = c.uFlags;
    hud->UpdateMode();
    EXPECT_EQ(hud->GetMode(), c.nMode) << c.nPhase << c.bSuspend << c.bStartWait << c.uFlags;
  }
  // Clears what the last row left behind. This also resets the mission-control pointer, which is
  // why it is set afterwards.
  state = COrv7MissionState();
  state.m_nPhase = 2;
  state.m_pMissionControl = &control;
  control.m_aTimers[5].uFlags = 1;
  hud->UpdateMode();
  EXPECT_EQ(hud->GetMode(), 6);
}

// In online play (the play mode's online word) the HUD takes the online mode 7 before the
// mission's own modes; offline the mission state decides.
TEST_F(HudTest, OnlinePlayTakesModeSeven) {
  // The play mode is global, so both words are kept and put back at the end.
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  // Phase 3 gives mode 1 offline, so a 7 below can only come from the online word.
  g_pMissionManager->m_state.m_nPhase = 3;
  for (const uint32_t u : {COrv7PlayMode::kHost, COrv7PlayMode::kClient}) {
    COrv7PlayMode::SetWords(uMission, u);
    EXPECT_TRUE(ORV::IsOnlinePlay());
    hud->UpdateMode();
    EXPECT_EQ(hud->GetMode(), 7) << u;
  }
  COrv7PlayMode::SetWords(uMission, 0);
  EXPECT_FALSE(ORV::IsOnlinePlay());
  hud->UpdateMode();
  EXPECT_EQ(hud->GetMode(), 1);
  COrv7PlayMode::SetWords(uMission, uOnline);
}

TEST_F(HudTest, ModesOneFiveAndSevenStepNothing) {
  // Phase 6 is mode 5. The half second passed to Update must not reach the clock or the flight
  // display.
  g_pMissionManager->m_state.m_nPhase = 6;
  hud->Update(0.5f);
  EXPECT_EQ(hud->GetMode(), 5);
  EXPECT_FLOAT_EQ(hud->GetParameter().m_fClock, 0.0f);
  EXPECT_EQ(hud->GetFlight().m_nUpdates, 0);
  g_pMissionManager->m_state.m_nPhase = 2;
  hud->Update(0.5f);
  // 0.5 and not 1.0: the time spent in mode 5 is not made up later.
  EXPECT_FLOAT_EQ(hud->GetParameter().m_fClock, 0.5f);
  EXPECT_EQ(hud->GetFlight().m_nUpdates, 1);
  // This play mode has the gunner display stepped by the same Update call.
  COrv7PlayMode::Set(true, false, false);
  hud->Update(0.5f);
  EXPECT_EQ(hud->GetGunner().m_nUpdates, 1);
}

TEST_F(HudTest, WeaponObjectsGoToTheRadarByClass) {
  SArmsWeapon radar, other;
  radar.nClass = 19;
  other.nClass = 3;
  hud->AddObject(&radar);
  hud->AddObject(&other);
  // A null object is ignored; the counts below are the same as without this call.
  hud->AddObject(nullptr);
  // Class 19 goes to the radar's list and class 3 to the arms list, one object each.
  EXPECT_EQ(hud->GetFlight().m_nRadarObjects, 1);
  EXPECT_EQ(hud->GetFlight().m_nArmsObjects, 1);
  hud->RemoveObject(&radar);
  EXPECT_EQ(hud->GetFlight().m_nRadarObjects, 0);
}

TEST_F(HudTest, TheMessageViewIsShownInPlayAndWhileSuspended) {
  COrv7MissionState& state = g_pMissionManager->m_state;
  EXPECT_EQ(hud->IsMessageViewHidden(), 0);
  state.m_uFlags = 4;
  EXPECT_EQ(hud->IsMessageViewHidden(), 1);
  // The hold wins over flag 4, which is still set, so the view comes back.
  state.m_bTimedHold = 1;
  EXPECT_EQ(hud->IsMessageViewHidden(), 0);
  state = COrv7MissionState();
  // The state was reset just before, so phase 3 alone hides the view.
  state.m_nPhase = 3;
  EXPECT_EQ(hud->IsMessageViewHidden(), 1);
  EXPECT_EQ(hud->IsOwnCapitalCritical(), 0);
}

TEST(HudLifetime, RenderingEventsDrawTheHudAndLeaveWithIt) {
  // The pass prepares the camera set's matrices as it renders: the other HUD tests project
  // through the set as they find it.
  const COrv7CameraSet savedCameras = COrv7CameraSet::GetInstance();
  COrv7RenderPass::Create();
  COrv7RenderPass* pass = COrv7RenderPass::GetInstance();
  COrv7Hud::Create();
  COrv7Hud* hud = COrv7Hud::GetInstance();
  ASSERT_NE(hud, nullptr);
  hud->Load();
  EXPECT_EQ(COrv7Hud::GetModelA(), nullptr) << "no mission package: the model slots stay empty";
  EXPECT_EQ(COrv7Hud::GetModelB(), nullptr);
  hud->RegisterRenderingEvents();
  for (uint32_t n : {COrv7Hud::kDrawSlot, COrv7Hud::kOverlaySlot}) {
    // The cast gives null if the slot holds an event of another type, so it checks the kind of
    // event before its target is read.
    const auto* e = dynamic_cast<const COrv7RenderingEvent<COrv7Hud>*>(pass->PeekEvent(n));
    ASSERT_NE(e, nullptr) << n;
    EXPECT_EQ(e->GetTarget(), hud);
    EXPECT_TRUE(e->IsActive());
  }
  pass->Render();  // mode 1 before the first update: nothing is drawn
  // Unregistering leaves the event object in its slot and only makes it inactive, which is why
  // PeekEvent can still be followed.
  hud->UnregisterRenderingEvents();
  EXPECT_FALSE(pass->PeekEvent(COrv7Hud::kDrawSlot)->IsActive());
  // Registered again so that Destroy has active events to switch off.
  hud->RegisterRenderingEvents();
  COrv7Hud::Destroy();
  EXPECT_EQ(COrv7Hud::GetInstance(), nullptr);
  EXPECT_FALSE(pass->PeekEvent(COrv7Hud::kDrawSlot)->IsActive()) << "a destroyed HUD leaves no event behind";
  EXPECT_FALSE(pass->PeekEvent(COrv7Hud::kOverlaySlot)->IsActive());
  // The events were aimed at the HUD that is now gone. This render passes only if the inactive
  // events are left uncalled.
  pass->Render();
  // Destroying without an instance must do nothing.
  COrv7Hud::Destroy();
  COrv7RenderPass::Destroy();
  COrv7CameraSet::GetInstance() = savedCameras;
}

}  // namespace
