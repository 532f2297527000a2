/*
 * Keeps an ordered list of package requests, each passed to its resource group and then polled.
 * Update drops the entries that have loaded, so a request no longer in the list counts as done,
 * while failed ones stay until a cancel removes them. Phase changes add requests for two packages,
 * at once or after a countdown run by Update. Colour jobs share the loader but advance only while
 * the list is empty.
 */
#include "file/resource/GameResourceLoader.h"

#include "file/resource/GameResource.h"
#include "file/resource/GameResourceReleaser.h"
#include "file/resource/Resource.h"
#include "file/resource/ResourceManager.h"

namespace ORV {

namespace {
constexpr uint32_t kFlagFailed = 1;
constexpr int32_t kRequesterCutscene = 3;
constexpr int32_t kRequesterPhase = 7;
constexpr int32_t kRequesterAircraftChange = 8;
constexpr int32_t kKindDd = 1;

// Requester 7 gives 0x80; one outside 0 to 31 gives no bit, so its skipped requests leave no
// trace.
uint32_t RequesterBit(int32_t nRequester) {
  return (nRequester >= 0 && nRequester < 32) ? (1u << nRequester) : 0u;
}
}  // namespace

COrv7GameResourceLoader::COrv7GameResourceLoader(IOrv7GameResource* pOwner) : m_pOwner(pOwner), m_entries{}, m_colour(pOwner) {}

int32_t COrv7GameResourceLoader::AddRequest(int32_t nGroupKind, int32_t nSourceKind, uint32_t uSource,
                                            int32_t nRequester, SOrv7GameResourceRequest* pOut) {
  COrv7ResourceManager* pGroup = m_pOwner->GetGroup(nGroupKind);
  if (m_nCount >= kMaxEntries || pGroup == nullptr || (nSourceKind != kSourceDplList && nSourceKind != kSourceDpl)) {
    m_uSkipped |= RequesterBit(nRequester);
    return -1;
  }
  SOrv7GameResourceRequest& e = m_entries[m_nCount++];
  // The number is used up only by accepted requests, so numbers rise along the list.
  e = {nRequester, nGroupKind, m_nCounter++, nSourceKind, uSource, 0};
  if (nSourceKind == kSourceDplList) {
    pGroup->RequestDplListEntry(uSource);
  } else if (uSource == 0) {
    // Recorded without asking the group, so that a poll reports a failure instead of a finished
    // load.
    e.uFlags = kFlagFailed;
  } else {
    pGroup->RequestDpl(uSource);
  }
  // A snapshot: failures that Update marks later do not reach it.
  if (pOut != nullptr) *pOut = e;
  return e.nNumber;
}

int32_t COrv7GameResourceLoader::GetEntryState(const SOrv7GameResourceRequest& e) const {
  if ((e.uFlags & kFlagFailed) != 0) return 2;
  COrv7ResourceManager* pGroup = m_pOwner->GetGroup(e.nGroupKind);
  if (pGroup == nullptr) return 2;
  ResourceKey uKey;
  if (e.nSourceKind == kSourceDplList) {
    uKey = MakeDplListResourceKey(e.uSource);
  } else if (e.nSourceKind == kSourceDpl) {
    uKey = MakeDplResourceKey(e.uSource);
  } else {
    return 1;
  }
  const COrv7Resource* pRes = pGroup->FindResource(uKey, true);
  // A resource the group cannot find counts as done, so its entry leaves the list at the next
  // Update.
  return (pRes == nullptr || pRes->IsLoaded()) ? 1 : 0;
}

int32_t COrv7GameResourceLoader::GetRequestState(int32_t nRequester) const {
  if ((m_uSkipped & RequesterBit(nRequester)) != 0) return 2;
  for (int32_t i = 0; i < m_nCount; ++i) {
    // The requester's oldest entry decides: while it loads the answer is 0, even if a later one
    // has failed.
    if (m_entries[i].nRequester == nRequester) return (m_entries[i].uFlags & kFlagFailed) ? 2 : 0;
  }
  return m_colour.GetJobStateByRequester(nRequester);
}

int32_t COrv7GameResourceLoader::GetRequestStateByNumber(int32_t nNumber) const {
  for (int32_t i = 0; i < m_nCount; ++i) {
    const SOrv7GameResourceRequest& e = m_entries[i];
    // A failed entry met before the wanted number fails the query too, whoever requested it.
    if (e.uFlags & kFlagFailed) return 2;
    if (e.nNumber == nNumber) return 0;
    // Relies on rising numbers: with 4 and 7 listed, a query for 5 stops at 7 and reports it done.
    if (e.nNumber > nNumber) return 1;
  }
  return 1;
}

void COrv7GameResourceLoader::SetPhaseTable(const uint32_t* pIds, int32_t nCount, int32_t nPhaseBound) {
  // The table is not copied and must stay valid while phases can be requested.
  m_pPhaseIds = pIds;
  m_nPhaseIds = pIds != nullptr && nCount > 0 ? nCount : 0;
  m_nPhaseBound = nPhaseBound;
}

void COrv7GameResourceLoader::SetPhase(int32_t nPhase, bool bDelayed) {
  m_nPhase = nPhase;
  // Only an even phase whose successor is below the bound loads anything: with bound 6, phase 4
  // passes and phase 6 does not. The phase is stored either way.
  if (nPhase < 0 || (nPhase & 1) != 0 || nPhase + 1 >= m_nPhaseBound) return;
  if (bDelayed) {
    m_nPhaseDelay = 10;
  } else {
    RequestPhase();
  }
}

void COrv7GameResourceLoader::RequestPhase() {
  for (int32_t nColumn = m_nPhase; nColumn <= m_nPhase + 1; ++nColumn) {
    // A column outside the table yields id 0, which AddRequest records as failed.
    const uint32_t uId = (nColumn >= 0 && nColumn < m_nPhaseIds) ? m_pPhaseIds[nColumn] : 0;
    AddRequest(kKindDd, kSourceDpl, uId, kRequesterPhase);
  }
}

void COrv7GameResourceLoader::RemoveRequester(int32_t nRequester) {
  int32_t nKept = 0;
  for (int32_t i = 0; i < m_nCount; ++i) {
    // Compacts in place and keeps the order that GetRequestStateByNumber depends on.
    if (m_entries[i].nRequester != nRequester) m_entries[nKept++] = m_entries[i];
  }
  m_nCount = nKept;
  m_uSkipped &= ~RequesterBit(nRequester);
}

int32_t COrv7GameResourceLoader::CancelAll(bool bReleaseGroups) {
  if (m_nCount == 0 && m_colour.IsBlending()) return 0;
  m_colour.Clear();
  m_nCount = 0;
  m_uSkipped = 0;
  m_nPhaseDelay = -1;
  // The list is already empty here, so a result of 0 means the loads are still being cancelled,
  // not that the requests survive.
  const int32_t nDone = COrv7ResourceManager::GetRoot().CancelLoads();
  if (nDone == 1 && bReleaseGroups) m_pOwner->GetReleaser()->ReleaseAllGroups();
  return nDone == 1 ? 1 : 0;
}

int32_t COrv7GameResourceLoader::CancelDdLoads() {
  COrv7ResourceManager* pDd = m_pOwner->GetGroup(kKindDd);
  // A missing group has nothing to cancel and counts as done.
  const int32_t nDone = pDd != nullptr ? pDd->CancelLoads() : 1;
  RemoveRequester(kRequesterPhase);
  return nDone == 1 ? 1 : 0;
}

int32_t COrv7GameResourceLoader::CancelCutsceneLoads() {
  bool bDone = true;
  for (int32_t nKind = 2; nKind <= 4; ++nKind) {
    COrv7ResourceManager* pGroup = m_pOwner->GetGroup(nKind);
    // Goes on after an unfinished group so that all three are told to cancel.
    if (pGroup != nullptr && pGroup->CancelLoads() != 1) bDone = false;
  }
  RemoveRequester(kRequesterCutscene);
  return bDone ? 1 : 0;
}

int32_t COrv7GameResourceLoader::CancelAircraftChangeLoads() {
  // Tested first, so a refused call leaves the list and the colour job untouched.
  if (m_colour.IsBlending()) return 0;
  RemoveRequester(kRequesterAircraftChange);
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

bool COrv7GameResourceLoader::GetMapDplListNumbers(int32_t nMap, uint32_t auOut[2]) {
  static const uint32_t kFirst[] = {20, 20, 22, 25, 27, 29, 32, 34, 36};
  uint32_t uFirst;
  if (nMap >= 0 && nMap <= 8) {
    uFirst = kFirst[nMap];
  } else if (nMap >= 9 && nMap <= 26) {
    // From map 9 on the pairs are consecutive: map 10 gives 39 + 2 = 41, so 41 and 42. The earlier
    // maps have uneven steps and need the table.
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
  // Default pair, kept when no row matches the hangar.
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
    // Keeps failed entries (2) as well as loading ones (0), so their requesters can still see the
    // failure.
    if (GetEntryState(m_entries[i]) != 1) m_entries[nKept++] = m_entries[i];
  }
  m_nCount = nKept;
  if (m_nCount > 0 && COrv7ResourceManager::GetRoot().UpdateLoad() == -1) {
    // The root reports one result for all loads, so an error fails each remaining entry.
    for (int32_t i = 0; i < m_nCount; ++i) m_entries[i].uFlags |= kFlagFailed;
  }
  if (m_nPhaseDelay >= 0) {
    const int32_t nWas = m_nPhaseDelay--;
    // A delay of 10 counts down once per call and fires on the tenth, when the old value is 1.
    if (nWas == 1) {
      RequestPhase();
      COrv7ResourceManager::GetRoot().BeginLoad();
      m_nPhaseDelay = -1;
    }
  }
  // Phase requests added just above also hold the colour job back.
  if (m_nCount == 0) m_colour.Update();
}

}  // namespace ORV
