// The game's mission event services reset the radio manager when the hub restarts the mission.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "game/mission/PlayMode.h"
#include "game/mission/RadioManager.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/radio/RadioScriptWriter.h"
#include "game/world/ObjMissionEventServices.h"
#include "online/MissionOnline.h"

// Puts a one-line script set into the shared radio manager, gives it a queued line, a play count
// and a mute, then raises the hub's online restart and expects all three back at zero. The radio
// manager, hub and play mode outlive the test, so its last lines put them back.
TEST(ObjMissionEventRadioTest, OnlineRestartResetsTheRadio) {
  const uint32_t uMission = COrv7PlayMode::GetMissionWord(), uOnline = COrv7PlayMode::GetOnlineWord();
  COrv7PlayMode::Set(true, true, false);
  SRadioScriptSource src;
  SRadioLine line;
  line.chance = 100;
  line.maxWait = FLT_MAX;
  SRadioCondition always;
  line.conditions = {always};
  src.lines = {line};
  const std::vector<uint8_t> blob = WriteRadioScriptSet(src);
  COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  ASSERT_TRUE(radio.LoadScriptSet(blob.data(), blob.size(), 1));
  radio.RequestLine(1, 0, 0);
  // Written directly, without playing the line, so the zeros checked after the restart (2 to 0,
  // and the mute's 1 to 0) can only come from a reset.
  radio.Set(1).State(0)->playCount = 2;
  radio.m_anKindMuted[0] = 1;
  // With nothing queued here, the later count of 0 would hold even if the restart did nothing.
  ASSERT_EQ(radio.QueueCount(), 1);

  ORV::COrv7ObjMissionEvents::Install(true);
  COrv7MissionEvent* pHub = COrv7MissionEvent::Create();
  pHub->Raise(COrv7MissionEvent::kOnlineRestart);
  EXPECT_EQ(radio.QueueCount(), 0);
  EXPECT_EQ(radio.Set(1).State(0)->playCount, 0);
  EXPECT_EQ(radio.m_anKindMuted[0], 0);
  COrv7MissionEvent::Destroy();
  ORV::COrv7ObjMissionEvents::Install(false);
  radio.ReleaseSets();
  // The host's restart starts the online part's countdown: leave none running for later tests.
  COrv7MissionOnline::Reset();
  COrv7PlayMode::SetWords(uMission, uOnline);
}
