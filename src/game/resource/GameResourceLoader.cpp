/*
 * Turns each requester's needs into package requests on the resource groups and answers whether
 * they are loading, done or failed. Each request takes a rising number and a slot in m_entries;
 * Update drops the finished ones, so a request that has left the list counts as done, whereas a
 * failed one stays and keeps answering 2. Aircraft can also queue a recolour job, which is stepped
 * only when the list is empty. Cancelling clears the bookkeeping here as well as the loads in the
 * groups.
 */
#include "game/resource/GameResourceLoader.h"

#include "app/info/InfoTables.h"
#include "file/dpl/DplList.h"
#include "game/resource/AircraftChangeControl.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceReleaser.h"
#include "game/resource/PlayerSwitchManager.h"
#include "file/resource/Resource.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionCategory.h"
#include "game/mission/PlayMode.h"
#include "game/object/info/AircraftInformation.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "online/NetGame.h"
#include "online/OnlineGameInfo.h"
#include "save/Property.h"
#include "ui/UIData.h"

namespace ORV {

namespace {
constexpr uint32_t kFlagFailed = 1;
constexpr int32_t kKindMission = 0;
constexpr int32_t kKindDd = 1;
constexpr int32_t kKindCutsceneCommon = 2;
constexpr int32_t kKindHangar = 5;
constexpr int32_t kKindNone = 25;
constexpr int32_t kPlayers = 16;
constexpr uint8_t kNoColor[28] = {};

// Numbers outside 0 to 31 get no bit, because shifting by 32 or more is undefined; a skipped
// request of such a requester is therefore not recorded.
uint32_t RequesterBit(int32_t nRequester) {
  return (nRequester >= 0 && nRequester < 32) ? (1u << nRequester) : 0u;
}

int32_t CurrentMissionKey() { return GetCurrentMissionKey(COrv7Property::GetInstance()); }
bool IsFreeMissionSequence() { return COrv7Property::GetInstance().m_nSequenceMode == 2; }
// Phases are loaded in pairs that start at an even number, and both must lie below the bound: with
// 4, phases 0 and 2 pass, while 1, 3, 4 and -1 do not.
bool IsPhaseRequested(int32_t nPhase, int32_t nBound) { return nPhase >= 0 && (nPhase & 1) == 0 && nPhase + 1 < nBound; }
}  // namespace

COrv7GameResourceLoader::COrv7GameResourceLoader(IOrv7GameResource* pOwner) : m_pOwner(pOwner), m_entries{}, m_colour(pOwner) {}

void COrv7GameResourceLoader::Request(int32_t nKind) {
  switch (nKind) {
    case kRequesterMissionAndPlayers:
      // Both Setup calls come first, because the requests below read the play mode and the switch
      // mode to choose packages.
      COrv7PlayMode::Setup();
      COrv7PlayerSwitchManager::GetInstance().Setup();
      RequestMission(nKind);
      RequestPlayers(nKind);
      COrv7ResourceManager::GetRoot().BeginLoad();
      break;
    case kRequesterMission:
      COrv7PlayMode::Setup();
      RequestMission(nKind);
      COrv7ResourceManager::GetRoot().BeginLoad();
      break;
    case kRequesterPlayers:
      RequestPlayers(nKind);
      COrv7ResourceManager::GetRoot().BeginLoad();
      break;
    case kRequesterCutscene: RequestCutscene(); break;
    case kRequesterHangar: RequestHangar(); break;
    default: break;
  }
}

// Gives 0 without a current mission, and AddRequest turns an id of 0 into an entry that is failed
// from the start.
uint32_t COrv7GameResourceLoader::GetCurrentMissionDplId() {
  const int32_t nKey = CurrentMissionKey();
  return nKey != 0 ? COrv7MissionInformation::GetInstance().GetField2C(nKey) : 0;
}

uint32_t COrv7GameResourceLoader::GetCurrentMissionSubDplId() {
  const COrv7UIData* pData = COrv7UIData::Find(4);
  if (pData && pData->m_nState == 2) return 0x92C5D7D7;
  const int32_t nKey = CurrentMissionKey();
  if (nKey == 0) return 0x8500BCBC;
  switch (COrv7MissionInformation::GetInstance().GetHangarKind(nKey)) {
    case 1: return 0x8500BCBC;
    case 2: return 0x88439A65;
    case 3: return 0x92C5D7D7;
    default: return 0x8C8287D2;
  }
}

// Everything goes into the mission group under requester r, except the phase packages, which
// RequestPhase files under its own requester. Waiting for r therefore does not cover them.
void COrv7GameResourceLoader::RequestMission(int32_t r) {
  COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  const int32_t nKey = CurrentMissionKey();
  const uint32_t uMission = GetCurrentMissionDplId();
  AddRequest(kKindMission, kSourceDpl, uMission, r);
  uint32_t au[2];
  if (GetMissionExtraDplIds(uMission, au)) {
    AddRequest(kKindMission, kSourceDpl, au[0], r);
    AddRequest(kKindMission, kSourceDpl, au[1], r);
  }
  const int32_t nMap = COrv7Property::GetInstance().GetCurrentPlay().nMapNumber;
  if (nMap != 0) {
    // Keys 1 to 999 take their packages from the mission table; for other keys they are derived
    // from the map number, and a map without lists adds nothing.
    if (nKey >= 1 && nKey <= 999) {
      AddRequest(kKindMission, kSourceDpl, info.GetField30(nKey), r);
      AddRequest(kKindMission, kSourceDpl, info.GetField78(nKey), r);
    } else if (GetMapDplListNumbers(nMap, au)) {
      AddRequest(kKindMission, kSourceDplList, au[0], r);
      AddRequest(kKindMission, kSourceDplList, au[1], r);
    }
  }
  AddRequest(kKindMission, kSourceDplList, 75, r);
  AddRequest(kKindMission, kSourceDpl, 0xD0D2478C, r);
  AddRequest(kKindMission, kSourceDpl, 0x32903A97, r);
  AddRequest(kKindMission, kSourceDplList, 13, r);
  AddRequest(kKindMission, kSourceDplList, 14, r);
  AddRequest(kKindMission, kSourceDplList, static_cast<uint32_t>(GetMissionCategoryDplNumber()), r);
  if (!COrv7PlayMode::IsReplay()) {
    m_nPhase = COrv7CinemaInfoManager::GetInstance().GetCurrentPhase();
    if (!IsFreeMissionSequence() && nKey > 0 && IsPhaseRequested(m_nPhase, info.GetField34(nKey))) RequestPhase();
  }
  if (GetDplList().ContainsDpl(0xB3CA07F1)) AddRequest(kKindMission, kSourceDpl, 0xB3CA07F1, r);
}

void COrv7GameResourceLoader::RequestPhase() {
  if (COrv7PlayMode::IsReplay()) return;
  const int32_t nKey = CurrentMissionKey();
  COrv7MissionInformation& info = COrv7MissionInformation::GetInstance();
  // Loads the phase's column and the next one: phase 2 takes columns 2 and 3.
  for (int32_t nColumn = m_nPhase; nColumn <= m_nPhase + 1; ++nColumn) {
    AddRequest(kKindDd, kSourceDpl, static_cast<uint32_t>(info.GetTableValue(nKey, nColumn)), kRequesterPhase);
  }
}

void COrv7GameResourceLoader::SetPhase(int32_t nPhase, bool bDelayed) {
  if (COrv7PlayMode::IsReplay() || IsFreeMissionSequence()) return;
  // Stored before the test, since RequestPhase reads m_nPhase, also when the delay runs out later.
  // An odd phase changes the number without requesting anything.
  m_nPhase = nPhase;
  if (!IsPhaseRequested(nPhase, COrv7MissionInformation::GetInstance().GetField34(CurrentMissionKey()))) return;
  if (bDelayed) {
    m_nPhaseDelay = 10;
  } else {
    RequestPhase();
  }
}

void COrv7GameResourceLoader::RequestPlayers(int32_t r) {
  const int32_t nLocal = COrv7NetGame::GetOwnPlayerNo();
  AddPlayerAircraftRequests(r, nLocal, static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), nullptr);
  if (COrv7PlayMode::IsOnline()) {
    for (int32_t n = 0; n < kPlayers; ++n) {
      if (n == nLocal || COrv7OnlineGameInfo::GetInstance().GetPlayer(n) == nullptr) continue;
      const uint32_t uAircraft = m_pOwner->GetPlayerAircraftId(n);
      if (uAircraft != 0) AddPlayerAircraftRequests(r, n, uAircraft, nullptr);
    }
  }
  if (COrv7PlayerSwitchManager::GetInstance().GetMode() != 0) RequestSecondPlayer(r);
}

// All sets go into the group of player 0. Mode 1 asks for up to three of them; any other non-zero
// mode asks for just the middle one. A missing record drops the sets that need it.
void COrv7GameResourceLoader::RequestSecondPlayer(int32_t r) {
  COrv7PlayerSwitchManager& sw = COrv7PlayerSwitchManager::GetInstance();
  const SOrv7PlayerRecord* p0 = sw.GetPlayerRecord(0);
  const SOrv7PlayerRecord* p1 = sw.GetPlayerRecord(1);
  const bool bSwitchable = sw.GetMode() == 1;
  SOrv7PlayRecord& play = COrv7Property::GetInstance().GetCurrentPlay();
  const uint8_t* pSecondColor = play.aSelect[1].m_abCustomize;
  const uint8_t* pFirstColor = SaveData::GetCurrentPlayerSetup().m_abCustomize;
  if (bSwitchable && p1) AddAircraftPackages(r, 0, &p1->auPackage[0], static_cast<uint32_t>(p1->nAircraftId), pSecondColor, nullptr);
  if (p0 && p1) AddAircraftPackages(r, 0, &p0->auPackage[3], static_cast<uint32_t>(p1->nAircraftId), pSecondColor, nullptr);
  if (bSwitchable && p0 && p1) AddAircraftPackages(r, 0, &p1->auPackage[3], static_cast<uint32_t>(p0->nAircraftId), pFirstColor, nullptr);
}

// Requests the two packages of one aircraft and, if needed, its recolour job; the caller must call
// BeginLoad. An aircraft that does not exist leaves all ids at 0, so its entries fail at once.
// pnOut, when given, receives the numbers that GetAircraftChangeState takes.
void COrv7GameResourceLoader::AddPlayerAircraftRequests(int32_t r, int32_t nPlayer, uint32_t uAircraftId,
                                                        int32_t* pnOut) {
  uint32_t auIds[3] = {0, 0, 0};
  const uint8_t* pColor = kNoColor;
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  if (pInfo && pInfo->Exists(uAircraftId)) {
    if (nPlayer == COrv7NetGame::GetOwnPlayerNo()) {
      auIds[0] = pInfo->GetResourceHashA(uAircraftId);
      auIds[1] = pInfo->GetResourceHashB(uAircraftId);
      auIds[2] = pInfo->GetResourceHashC(uAircraftId);
      if (!COrv7PlayMode::IsOnline()) pColor = SaveData::GetCurrentPlayerSetup().m_abCustomize;
    } else {
      auIds[0] = m_pOwner->GetPlayerAircraftHashA(nPlayer);
      auIds[1] = m_pOwner->GetPlayerAircraftHashB(nPlayer);
      auIds[2] = m_pOwner->GetPlayerAircraftHashC(nPlayer);
      if (const SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetPlayer(nPlayer))
        pColor = pRecord->abColor;
    }
  }
  AddAircraftPackages(r, nPlayer, auIds, uAircraftId, pColor, pnOut);
}

void COrv7GameResourceLoader::AddAircraftPackages(int32_t r, int32_t nPlayer, const uint32_t auIds[3],
                                                  uint32_t /*uAircraftId*/, const uint8_t* pColor28, int32_t* pnOut) {
  const int32_t nKind = m_pOwner->GetPlayerGroupKind(nPlayer);
  SOrv7GameResourceRequest aResult[2];
  // AddRequest leaves its output untouched when it skips a request. Kind 25 has no group, so
  // GetEntryState then reads 2, and the number -1 reads as failed later.
  for (SOrv7GameResourceRequest& e : aResult) e = {kRequesterUnfilled, kKindNone, -1, 0, 0, 0};
  AddRequest(nKind, kSourceDpl, auIds[0], r, &aResult[0]);
  AddRequest(nKind, kSourceDpl, auIds[1], r, &aResult[1]);
  int32_t nJob = 0;
  // When both packages already read as loaded, no recolour job is queued.
  if (GetEntryState(aResult[0]) != 1 || GetEntryState(aResult[1]) != 1) {
    nJob = m_colour.AddJob(auIds[1], auIds[2], nPlayer, pColor28, r);
  }
  if (pnOut) {
    pnOut[0] = aResult[0].nNumber;
    pnOut[1] = aResult[1].nNumber;
    pnOut[2] = nJob;
  }
}

void COrv7GameResourceLoader::RequestCutscene() {
  AddRequest(kKindCutsceneCommon, kSourceDplList, 75, kRequesterCutscene);
  // Reads the current cut-scene id, which COrv7CutsceneResourceManager::Begin sets before it makes
  // this request.
  if (IsPlayerAircraftCinema()) {
    AddPlayerAircraftRequests(kRequesterCutscene, COrv7NetGame::GetOwnPlayerNo(),
                              static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()), nullptr);
    AddRequest(kKindCutsceneCommon, kSourceDpl, 0xD0D2478C, kRequesterCutscene);
  }
  COrv7ResourceManager::GetRoot().BeginLoad();
}

void COrv7GameResourceLoader::RequestHangar() {
  const uint32_t uHangar = GetCurrentMissionSubDplId();
  AddRequest(kKindHangar, kSourceDpl, uHangar, kRequesterHangar);
  AddRequest(kKindHangar, kSourceDplList, 75, kRequesterHangar);
  AddRequest(kKindHangar, kSourceDplList, 10, kRequesterHangar);
  uint32_t au[2];
  GetHangarExtraDplIds(uHangar, au);
  AddRequest(kKindHangar, kSourceDpl, au[0], kRequesterHangar);
  AddRequest(kKindHangar, kSourceDpl, au[1], kRequesterHangar);
  COrv7ResourceManager::GetRoot().BeginLoad();
}

// Returns the new request's number, or -1 when the table is full, the group is absent or the
// source kind is unknown. A skip is remembered in m_uSkipped, so GetRequestState answers 2 for
// that requester until RemoveRequester or CancelAll clears it.
int32_t COrv7GameResourceLoader::AddRequest(int32_t nGroupKind, int32_t nSourceKind, uint32_t uSource,
                                            int32_t nRequester, SOrv7GameResourceRequest* pOut) {
  COrv7ResourceManager* pGroup = m_pOwner->GetGroup(nGroupKind);
  if (m_nCount >= kMaxEntries || pGroup == nullptr || (nSourceKind != kSourceDplList && nSourceKind != kSourceDpl)) {
    m_uSkipped |= RequesterBit(nRequester);
    return -1;
  }
  SSlot& s = m_entries[m_nCount++];
  s.entry = {nRequester, nGroupKind, m_nCounter++, nSourceKind, uSource, 0};
  s.uKey = 0;
  if (nSourceKind == kSourceDplList) {
    pGroup->RequestDplListEntry(uSource);
    s.uKey = MakeDplListResourceKey(uSource);
  } else if (uSource == 0) {
    // Kept in the table as failed, so that the requester sees the failure and not an empty,
    // finished list.
    s.entry.uFlags = kFlagFailed;
  } else {
    pGroup->RequestDpl(uSource);
    s.uKey = MakeDplResourceKey(uSource);
  }
  if (pOut != nullptr) *pOut = s.entry;
  return s.entry.nNumber;
}

// Gives 2 for failed or no group, 1 for done and 0 for loading. A resource the group cannot find
// counts as done, so Update drops its entry.
int32_t COrv7GameResourceLoader::SlotState(const SSlot& s) const {
  if ((s.entry.uFlags & kFlagFailed) != 0) return 2;
  COrv7ResourceManager* pGroup = m_pOwner->GetGroup(s.entry.nGroupKind);
  if (pGroup == nullptr) return 2;
  if (s.entry.nSourceKind != kSourceDplList && s.entry.nSourceKind != kSourceDpl) return 1;
  const COrv7Resource* pRes = pGroup->FindResource(s.uKey, true);
  return (pRes == nullptr || pRes->IsLoaded()) ? 1 : 0;
}

int32_t COrv7GameResourceLoader::GetEntryState(const SOrv7GameResourceRequest& e) const {
  SSlot s{e, 0};
  if (e.nSourceKind == kSourceDplList) {
    s.uKey = MakeDplListResourceKey(e.uSource);
  } else if (e.nSourceKind == kSourceDpl) {
    s.uKey = MakeDplResourceKey(e.uSource);
  }
  return SlotState(s);
}

// The first entry found decides. Once the list holds none for the requester, its recolour jobs
// answer, so a requester with jobs still queued does not yet read as done.
int32_t COrv7GameResourceLoader::GetRequestState(int32_t nRequester) const {
  if ((m_uSkipped & RequesterBit(nRequester)) != 0) return 2;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const SOrv7GameResourceRequest& e = m_entries[i].entry;
    if (e.nRequester == nRequester) return (e.uFlags & kFlagFailed) ? 2 : 0;
  }
  return m_colour.GetJobStateByRequester(nRequester);
}

// Relies on the entries staying in number order. With 7 and 9 listed, 9 gives 0, 8 gives 1 because
// 9 is past it, and 12 gives 1. A failed entry met first gives 2, whichever request it belongs to.
int32_t COrv7GameResourceLoader::GetRequestStateByNumber(int32_t nNumber) const {
  if (nNumber < 0) return 2;
  for (int32_t i = 0; i < m_nCount; ++i) {
    const SOrv7GameResourceRequest& e = m_entries[i].entry;
    if (e.uFlags & kFlagFailed) return 2;
    if (e.nNumber == nNumber) return 0;
    if (e.nNumber > nNumber) return 1;
  }
  return 1;
}

int32_t COrv7GameResourceLoader::GetAircraftChangeState(int32_t nFirst, int32_t nSecond, int32_t nJob) const {
  const int32_t a = GetRequestStateByNumber(nFirst);
  const int32_t b = GetRequestStateByNumber(nSecond);
  const int32_t c = m_colour.GetJobStateByNumber(nJob);
  if (a == 1 && b == 1 && c == 1) return 1;
  if (a == 2 || b == 2 || c == 2) return 2;
  return 0;
}

// Closes the gaps in place and keeps the order, on which GetRequestStateByNumber depends.
void COrv7GameResourceLoader::RemoveRequester(int32_t nRequester) {
  int32_t nKept = 0;
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_entries[i].entry.nRequester != nRequester) m_entries[nKept++] = m_entries[i];
  }
  m_nCount = nKept;
  m_uSkipped &= ~RequesterBit(nRequester);
}

// With no requests left and a blend running it changes nothing and returns 0. Otherwise the lists
// are emptied at once, while the release of the groups waits for CancelLoads to report 1, so a
// caller that gets 0 has to ask again to have them released.
int32_t COrv7GameResourceLoader::CancelAll(bool bReleaseGroups) {
  if (m_nCount == 0 && m_colour.IsBlending()) return 0;
  m_nCount = 0;
  m_uSkipped = 0;
  m_nPhaseDelay = -1;
  if (COrv7AircraftChangeControl* pChanges = m_pOwner->GetAircraftChangeControl()) pChanges->Clear();
  m_colour.Clear();
  const int32_t nDone = COrv7ResourceManager::GetRoot().CancelLoads();
  if (nDone == 1 && bReleaseGroups) m_pOwner->GetReleaser()->ReleaseAllGroups();
  return nDone == 1 ? 1 : 0;
}

int32_t COrv7GameResourceLoader::CancelDdLoads() {
  COrv7ResourceManager* pDd = m_pOwner->GetGroup(kKindDd);
  const int32_t nDone = pDd != nullptr ? pDd->CancelLoads() : 1;
  RemoveRequester(kRequesterPhase);
  return nDone == 1 ? 1 : 0;
}

int32_t COrv7GameResourceLoader::CancelCutsceneLoads() {
  bool bDone = true;
  // Each group is told to cancel, even after an earlier one has reported that it is not done.
  for (int32_t nKind = 2; nKind <= 4; ++nKind) {
    COrv7ResourceManager* pGroup = m_pOwner->GetGroup(nKind);
    if (pGroup != nullptr && pGroup->CancelLoads() != 1) bDone = false;
  }
  RemoveRequester(kRequesterCutscene);
  return bDone ? 1 : 0;
}

int32_t COrv7GameResourceLoader::CancelAircraftChangeLoads() {
  // A running blend was started on the loaded packages, so nothing is cancelled until it ends.
  if (m_colour.IsBlending()) return 0;
  RemoveRequester(kRequesterAircraftChange);
  if (COrv7AircraftChangeControl* pChanges = m_pOwner->GetAircraftChangeControl()) pChanges->Clear();
  m_colour.Clear();
  return COrv7ResourceManager::GetRoot().CancelLoads() == 1 ? 1 : 0;
}

bool COrv7GameResourceLoader::GetMissionExtraDplIds(uint32_t uMissionId, uint32_t auOut[2]) {
  static const uint32_t kTable[][3] = {{0x0F2FD43B, 0x17BCA8F9, 0xD9B3862E},
                                       {0x71FEBEF8, 0x0CB3A0D9, 0xAE9F57F6},
                                       {0x7CBD9821, 0x6CC412B7, 0x427D32A8}};
  for (const auto& row : kTable) {
    if (row[0] == uMissionId) {
      auOut[0] = row[1];
      auOut[1] = row[2];
      return true;
    }
  }
  return false;
}

// Each map has two consecutive list numbers. Maps 0 to 8 come from a table because their steps are
// uneven; later ones go up by two: map 3 gives 25 and 26, map 9 gives 39 and 40, and map 26 gives
// 73 and 74. Other numbers return false and leave auOut alone.
bool COrv7GameResourceLoader::GetMapDplListNumbers(int32_t nMap, uint32_t auOut[2]) {
  static const uint32_t kFirst[] = {20, 20, 22, 25, 27, 29, 32, 34, 36};
  uint32_t uFirst;
  if (nMap >= 0 && nMap <= 8) {
    uFirst = kFirst[nMap];
  } else if (nMap >= 9 && nMap <= 26) {
    uFirst = 39 + 2 * static_cast<uint32_t>(nMap - 9);
  } else {
    return false;
  }
  auOut[0] = uFirst;
  auOut[1] = uFirst + 1;
  return true;
}

void COrv7GameResourceLoader::GetHangarExtraDplIds(uint32_t uHangarId, uint32_t auOut[2]) {
  static const uint32_t kTable[][3] = {{0x88439A65, 0x48CE7E8E, 0x8167A064},
                                       {0x8C8287D2, 0x4C0F6339, 0xC86AC7E9},
                                       {0x92C5D7D7, 0x5248333C, 0x3389ECFD},
                                       {0x9604CA60, 0x56892E8B, 0x7A848B70}};
  // The pair for an id not in the table, overwritten when a row matches.
  auOut[0] = 0x458D5857;
  auOut[1] = 0x5A7008F3;
  for (const auto& row : kTable) {
    if (row[0] == uHangarId) {
      auOut[0] = row[1];
      auOut[1] = row[2];
    }
  }
}

void COrv7GameResourceLoader::Update() {
  int32_t nKept = 0;
  for (int32_t i = 0; i < m_nCount; ++i) {
    // Only finished entries go; failed ones stay in the list until a cancel removes them.
    if (SlotState(m_entries[i]) != 1) m_entries[nKept++] = m_entries[i];
  }
  m_nCount = nKept;
  // The result does not tell which load failed, so every entry still listed is marked.
  if (m_nCount > 0 && COrv7ResourceManager::GetRoot().UpdateLoad() == -1) {
    for (int32_t i = 0; i < m_nCount; ++i) m_entries[i].entry.uFlags |= kFlagFailed;
  }
  COrv7CutsceneResourceManager::GetInstance().Update();
  if (m_nPhaseDelay >= 0) {
    const int32_t nWas = m_nPhaseDelay--;
    // A delay of 10 fires on the tenth update, when the old value is 1; below zero means no
    // countdown is running.
    if (nWas == 1) {
      RequestPhase();
      COrv7ResourceManager::GetRoot().BeginLoad();
      m_nPhaseDelay = -1;
    }
  }
  // Recolour jobs wait for the list to empty, because a blend looks up the aircraft's base package
  // in the player's group.
  if (m_nCount == 0) m_colour.Update();
}

}  // namespace ORV
