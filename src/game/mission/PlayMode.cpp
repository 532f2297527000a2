/*
 * Holds the flags that say what kind of play is running and finds the cut-scene that fits a
 * mission phase. Setup rebuilds the flags from the saved play record, the mission's play type and
 * the online source, and the queries then only test bits. The setters change the same shared state
 * directly, so a later Setup overwrites most of what they set. The progress queries read the
 * installed source at each call and keep nothing.
 */
#include "game/mission/PlayMode.h"

#include "app/info/InfoTables.h"
#include "game/mission/SuspensionManager.h"
#include "save/Property.h"

namespace {
uint32_t g_uMission = COrv7PlayMode::kPilot | COrv7PlayMode::kMissionRules;
uint32_t g_uOnline = 0;
// Remembers the host choice even while offline, so that Set can pick the right bit when it turns
// online play on.
bool g_bHost = false;
int32_t g_nPlayKind = 0;
int32_t g_nMissionId = -1;
int32_t g_nOnlineRule = 0;
COrv7PlayMode::OnlineSource g_pfnOnline = nullptr;
// Not owned; it must stay alive while set. Null makes the progress queries answer 0 or false.
COrv7MissionProgress::DdSource* g_pDd = nullptr;

void SetBit(uint32_t& u, uint32_t uBit, bool bOn) { u = bOn ? (u | uBit) : (u & ~uBit); }
}  // namespace

void COrv7PlayMode::SetOnlineSource(OnlineSource pfn) { g_pfnOnline = pfn; }

int32_t COrv7PlayMode::GetOnlineRule() { return g_nOnlineRule; }
void COrv7PlayMode::SetOnlineRule(int32_t nRule) { g_nOnlineRule = nRule; }

void COrv7PlayMode::Setup() {
  // Starting from fixed words keeps flags of the previous play, such as replay or join in
  // progress, from carrying over.
  g_uMission = kPilot | kMissionRules;
  g_uOnline = 0;
  g_nOnlineRule = 0;
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nMission = property.GetCurrentPlay().nMissionId;
  // The play kind is the property's sequence mode; the mission is its current play record's.
  g_nPlayKind = property.m_nSequenceMode;
  g_nMissionId = nMission != 0 ? nMission : -1;
  if (nMission != 0) {
    const int32_t nType = ORV::COrv7MissionInformation::GetInstance().GetPlayType(nMission);
    if (nType == 4 || nType == 5) g_uMission &= ~kPilot;
  }
  OnlineInputs in;
  // Without a source, when it fails or outside states 2 and 3, the online word stays 0 and the
  // play counts as offline.
  if (g_pfnOnline && g_pfnOnline(&in) && (in.nSessionState == 2 || in.nSessionState == 3)) {
    // Only rule 3 keeps the mission rules; every other rule in a session becomes a versus play.
    if (in.nGameRule != 3) g_uMission &= ~kMissionRules;
    g_nOnlineRule = in.nGameRule;
    g_uOnline |= in.bHost ? kHost : kClient;
    g_bHost = in.bHost;
    if (in.nLocalMemberState == 4) g_uOnline |= kJoinInProgress;
  }
  if (property.m_nSequenceMode == 4) g_uMission |= kReplay;
}

uint32_t COrv7PlayMode::GetMissionWord() { return g_uMission; }
uint32_t COrv7PlayMode::GetOnlineWord() { return g_uOnline; }
void COrv7PlayMode::SetWords(uint32_t uMission, uint32_t uOnline) {
  g_uMission = uMission;
  g_uOnline = uOnline;
  // Words without a host or client bit leave the remembered host choice as it was.
  if (uOnline & (kHost | kClient)) g_bHost = (uOnline & kHost) != 0;
}

bool COrv7PlayMode::IsMissionRules() { return (g_uMission & kMissionRules) != 0; }
bool COrv7PlayMode::IsPilotMission() { return (g_uMission & kPilot) != 0; }
bool COrv7PlayMode::IsOnline() { return (g_uOnline & (kHost | kClient)) != 0; }
// Tests only the client bit, so offline play, where neither bit is set, has authority too.
bool COrv7PlayMode::HasAuthority() { return (g_uOnline & kClient) == 0; }
bool COrv7PlayMode::IsJoinInProgress() { return (g_uOnline & kJoinInProgress) != 0; }

void COrv7PlayMode::SetHost(bool bHost) {
  g_bHost = bHost;
  // Offline only the choice is remembered. Online both bits are cleared first, so host and client
  // are never set together here.
  if (IsOnline()) g_uOnline = (g_uOnline & ~(kHost | kClient)) | (bHost ? kHost : kClient);
}

void COrv7PlayMode::Set(bool bMissionRules, bool bPilotMission, bool bOnline) {
  SetBit(g_uMission, kMissionRules, bMissionRules);
  SetBit(g_uMission, kPilot, bPilotMission);
  g_uOnline &= ~(kHost | kClient);
  if (bOnline) g_uOnline |= g_bHost ? kHost : kClient;
}

bool COrv7PlayMode::IsReplay() { return (g_uMission & kReplay) != 0; }
void COrv7PlayMode::SetReplay(bool bReplay) { SetBit(g_uMission, kReplay, bReplay); }
int32_t COrv7PlayMode::GetPlayKind() { return g_nPlayKind; }
void COrv7PlayMode::SetPlayKind(int32_t nKind) { g_nPlayKind = nKind; }
int32_t COrv7PlayMode::GetCurrentMissionId() { return g_nMissionId; }
void COrv7PlayMode::SetCurrentMissionId(int32_t nId) { g_nMissionId = nId; }

void COrv7MissionProgress::SetSource(DdSource* pSource) { g_pDd = pSource; }
COrv7MissionProgress::DdSource* COrv7MissionProgress::GetSource() { return g_pDd; }

int32_t COrv7MissionProgress::FindDdIndexForPhase(int32_t nPhase) {
  if (!g_pDd) return 0;
  const int32_t nMission = g_pDd->GetMissionId();
  if (nMission == 0) return 0;
  const int32_t nCount = g_pDd->GetDdCount(nMission);
  for (int32_t i = 0; i < nCount; ++i) {
    int32_t nDdPhase = -1;
    // A DD without a cinema record is skipped, and the phase starts at -1 for each one.
    if (!g_pDd->FindCinemaPhase(g_pDd->GetDdCinemaId(nMission, i), &nDdPhase)) continue;
    // With phases 1, 3, 5, 6 a wanted phase 4 returns index 2. A wanted phase 9 is never reached,
    // so the next test returns index 2 as well, the first of the last two.
    if (nDdPhase >= 0 && nDdPhase >= nPhase) return i;
    // The last-two test compares as unsigned numbers, so a single DD never takes it.
    if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(nCount - 2) && nDdPhase >= 0) return i;
  }
  return 0;
}

int32_t COrv7MissionProgress::GetRestartDdIndex() {
  const COrv7SuspensionManager& store = COrv7SuspensionManager::GetInstance();
  if (!store.IsActive()) return 0;
  const int32_t nObjective = store.GetSavedObjective();
  // A saved objective of 3 looks for phase 4; zero and negative numbers both look for phase 1.
  return FindDdIndexForPhase(nObjective <= 0 ? 1 : nObjective + 1);
}

bool COrv7MissionProgress::IsFirstDdPhaseZero() {
  if (!g_pDd) return false;
  const int32_t nMission = g_pDd->GetMissionId();
  if (nMission == 0 || g_pDd->GetDdCount(nMission) <= 0) return false;
  int32_t nPhase = -1;
  return g_pDd->FindCinemaPhase(g_pDd->GetDdCinemaId(nMission, 0), &nPhase) && nPhase == 0;
}
