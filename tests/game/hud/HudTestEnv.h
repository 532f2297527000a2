// What the HUD object tests share: a mission manager with a mission control, a HUD and a sound
// manager that records its one-shot cues.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/hud/Hud.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "app/info/InfoTables.h"
#include "game/mission/PlayMode.h"
#include "sound/Sound.h"
#include "ui/HudRenderer.h"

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
    // A part drawn into a target of its own (the radar's square) leaves the process's HUD
    // renderer on that target; the game's HUD pass starts every frame from target 0, and so does
    // the next test.
    if (COrv7HudRenderer* r = COrv7HudRenderer::GetInstance()) r->m_nTargetSlot = 0;
    g_pMissionManager->m_state.m_pMissionControl = nullptr;
    DeleteMissionManager();
    COrv7PlayMode::Set(true, true, false);
  }
  COrv7HudDisplay& Display() { return hud->GetDisplay(); }

  COrv7MissionControl control;
  COrv7Hud* hud = nullptr;
  CueSound sound;
};

// A mission table of one record: the mission id and its play type.
inline std::vector<uint8_t> OneMission(int32_t nId, int32_t nPlayType) {
  using ORV::COrv7MissionInformation;
  const size_t r = COrv7MissionInformation::kHeaderSize, nTable = r + COrv7MissionInformation::kRecordSize;
  std::vector<uint8_t> b(nTable + 16 + 56, 0);
  const auto put = [&](size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
  put(8, 1);
  put(r + 0x20, static_cast<uint32_t>(nId));
  put(r + 0x38, static_cast<uint32_t>(nTable));
  put(r + 0x3C, static_cast<uint32_t>(nPlayType));
  put(r + 0x54, static_cast<uint32_t>(nTable + 16));
  return b;
}

}  // namespace hudtest
