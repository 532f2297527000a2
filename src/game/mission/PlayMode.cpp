#include "game/mission/PlayMode.h"

namespace {
bool g_bMissionRules = true;
bool g_bPilotMission = true;
bool g_bOnline = false;
bool g_bReplay = false;
bool g_bHost = false;
int32_t g_nPlayKind = 0;
int32_t g_nMissionId = -1;
}  // namespace

bool COrv7PlayMode::IsMissionRules() { return g_bMissionRules; }
bool COrv7PlayMode::IsPilotMission() { return g_bPilotMission; }
bool COrv7PlayMode::IsOnline() { return g_bOnline; }
bool COrv7PlayMode::HasAuthority() { return !g_bOnline || g_bHost; }
void COrv7PlayMode::SetHost(bool bHost) { g_bHost = bHost; }
void COrv7PlayMode::Set(bool bMissionRules, bool bPilotMission, bool bOnline) {
  g_bMissionRules = bMissionRules;
  g_bPilotMission = bPilotMission;
  g_bOnline = bOnline;
}
bool COrv7PlayMode::IsReplay() { return g_bReplay; }
void COrv7PlayMode::SetReplay(bool bReplay) { g_bReplay = bReplay; }
int32_t COrv7PlayMode::GetPlayKind() { return g_nPlayKind; }
void COrv7PlayMode::SetPlayKind(int32_t nKind) { g_nPlayKind = nKind; }
int32_t COrv7PlayMode::GetCurrentMissionId() { return g_nMissionId; }
void COrv7PlayMode::SetCurrentMissionId(int32_t nId) { g_nMissionId = nId; }
