// What the HUD object tests share: a mission manager with a mission control, a HUD and a sound
// manager that records its one-shot cues.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hud/Hud.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "sound/Sound.h"

namespace hudtest {

class CueSound : public ::COrv7Sound {
public:
  CueSound() { SetSoundManager(this); }
  ~CueSound() override { SetSoundManager(nullptr); }
  CueSound(const CueSound&) = delete;
  CueSound& operator=(const CueSound&) = delete;
  int32_t PlatformShutdown() override { return -1; }
  void ResolvePath(std::string* pOut, const char* pszIn) override { *pOut = pszIn ? pszIn : ""; }
  int32_t PlayOneShot(int32_t nBank, int32_t nCue, int32_t nVolume) override {
    if (nBank == 1 && nVolume == 100) cues.push_back(nCue);
    return 1;
  }
  bool Played(int32_t nCue) const {
    for (int32_t n : cues)
      if (n == nCue) return true;
    return false;
  }
  std::vector<int32_t> cues;
};

class HudTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7PlayMode::Set(true, true, false);
    CreateMissionManager();
    g_pMissionManager->m_state = COrv7MissionState();
    g_pMissionManager->m_state.m_nPhase = 2;
    g_pMissionManager->m_state.m_pMissionControl = &control;
    hud = new COrv7Hud();
    COrv7Hud::SetInstance(hud);
    hud->Start();
  }
  void TearDown() override {
    delete hud;
    g_pMissionManager->m_state.m_pMissionControl = nullptr;
    DeleteMissionManager();
    COrv7PlayMode::Set(true, true, false);
  }
  COrv7HudDisplay& Display() { return hud->GetDisplay(); }

  COrv7MissionControl control;
  COrv7Hud* hud = nullptr;
  CueSound sound;
};

}  // namespace hudtest
