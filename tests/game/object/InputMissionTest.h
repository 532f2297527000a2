// A controller manager with a settings list cleared and, on demand, a mission whose player is
// of a given kind, in menu or flight use.
#pragma once
#include <gtest/gtest.h>

#include "game/input/ControllerManager.h"
#include "game/mission/MissionManager.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "save/SettingParamList.h"

class InputMissionTest : public ::testing::Test {
protected:
  void SetUp() override { GetCurrentSettingParamList().Clear(); }
  void TearDown() override {
    g_pMissionManager = nullptr;
    ORV::SetCurrentObjManager(nullptr);
  }
  void Mission(ORV::EObjKind eKind, bool bMenu, int32_t nPhase = 2) {
    mission.m_state.m_nPhase = nPhase;
    g_pMissionManager = &mission;
    player.m_nKind = eKind;
    objects.m_pPlayer = &player;
    ORV::SetCurrentObjManager(&objects);
    m.m_bMenuInput = bMenu ? 1 : 0;
  }
  CControllerManagerX360 m;
  COrv7MissionManager mission;
  ORV::COrv7ObjManager objects;
  ORV::COrv7ObjBase player;
};
