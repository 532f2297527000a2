// A fixture that stands its own mission manager in (phase 2) under a single-player play mode;
// TearDown puts the manager and the play mode words back.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"

class MissionStandInTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_uMissionWord = COrv7PlayMode::GetMissionWord();
    m_uOnlineWord = COrv7PlayMode::GetOnlineWord();
    m_pSavedManager = g_pMissionManager;
    g_pMissionManager = &m_mission;
    m_mission.m_state.m_nPhase = 2;
    COrv7PlayMode::Set(true, true, false);
  }
  void TearDown() override {
    g_pMissionManager = m_pSavedManager;
    COrv7PlayMode::SetWords(m_uMissionWord, m_uOnlineWord);
  }

  COrv7MissionManager m_mission;
  COrv7MissionManager* m_pSavedManager = nullptr;
  uint32_t m_uMissionWord = 0, m_uOnlineWord = 0;
};
