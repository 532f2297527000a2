/*
 * Finds, requests and releases the packages of one cinema, which is either a single file or a set
 * of numbered segments with parts. Setup chooses the layout and must succeed first, since the
 * other steps need its group and names. LocateSegment then stores resource keys in the entries,
 * the getters resolve those keys anew on each call, and ReleaseParts gives the resources back
 * segment by segment. Segments and parts count from 1 there, while GetContentList and GetPartList
 * take an index from 0.
 */
#include "game/resource/CinemaSegmentFiles.h"

#include <cstdio>
#include <cstring>

#include "core/NameHash.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/ModelTextureManager.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplPackage.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/resource/CinemaInfoManager.h"

namespace {

void ReleaseTextureGroup(uint32_t uGroup, int32_t nUnlink) {
  QxTextureReleaseGroup(uGroup);
  if (COrv7ModelTextureManager* p = COrv7ModelTextureManager::GetInstance())
    p->Unregister(static_cast<int32_t>(uGroup), nUnlink);
}

}  // namespace

// Zero means "none" for the keys, pointers and engine groups, and the release code relies on it.
COrv7CinemaSegmentFileManager::COrv7CinemaSegmentFileManager() { std::memset(m_aEntries, 0, sizeof(m_aEntries)); }

// Numbers the parts without gaps although each later segment has one part fewer; kShift removes
// the places the shorter segments leave unused. Segment 2 part 5 gives 82 + 12 + 4 - 0 = 98, and
// segment 3 part 1 follows with 82 + 18 + 0 - 1 = 99. A pair outside the triangle gives 0, which
// ReleaseParts takes as no group.
uint32_t COrv7CinemaSegmentFileManager::GetPartEngineGroup(int32_t s, int32_t p) {
  if (s < 1 || s > kSegments || p < 1 || p > kSegments + 1 - s) return 0;
  static constexpr int32_t kShift[kSegments + 1] = {0, 0, 0, 1, 3, 6, 10};
  return static_cast<uint32_t>(82 + 6 * s + (p - 1) - kShift[s]);
}

bool COrv7CinemaSegmentFileManager::Setup(const char* pszName, ORV::COrv7ResourceManager* pGroup) {
  if (!pszName || !pGroup) return false;
  std::snprintf(m_szPackageName, sizeof(m_szPackageName), "DPL_CINEMA_%s", pszName);
  m_uPackageHash = CalcCrc32(m_szPackageName);
  m_pGroup = pGroup;
  // The tests stop at the first mismatch, so a name shorter than three characters is not read past
  // its terminator.
  const bool bCd = (pszName[0] == 'c' || pszName[0] == 'C') && (pszName[1] == 'd' || pszName[1] == 'D') &&
                   pszName[2] == '_';
  // The package name's hash doubles as the cinema id. The information table has to be set before
  // this, because an unknown id answers false and a "cd_" menu or hangar cinema would then count
  // as segmented.
  const bool bSegmented = bCd && !COrv7CinemaInfoManager::GetInstance().IsMenuOrHangarCinema(m_uPackageHash);
  m_bSingleFile = bSegmented ? 0 : 1;
  return true;
}

bool COrv7CinemaSegmentFileManager::LocateSegment(int32_t s) {
  if (!m_pGroup) return false;
  char szName[kNameSize + 32];
  if (m_bSingleFile) {
    if (s != 1) return false;
    std::snprintf(szName, sizeof(szName), "%s_S01", m_szPackageName);
    const ORV::ResourceKey uKey = m_pGroup->RequestDplByName(szName);
    if (uKey == 0) return false;
    SEntry& e = m_aEntries[0];
    e.uHeaderGroupKey = m_pGroup->GetKey();
    e.pHeaderGroup = m_pGroup;
    e.uHeaderPackageKey = uKey;
    return true;
  }
  if (s < 1 || s > kSegments) return false;
  SEntry& e = m_aEntries[s - 1];
  // For segment 2 the suffixes are _S02Hm for the header's group, _S02H for the package inside it,
  // _S02P1m for the first part's group and _S02P1 for its package.
  std::snprintf(szName, sizeof(szName), "%s_S%02dHm", m_szPackageName, s);
  const ORV::ResourceKey uGroupKey = m_pGroup->MakeGroup(szName);
  if (uGroupKey == 0) return false;
  ORV::COrv7ResourceManager* pHeaderGroup =
      static_cast<ORV::COrv7ResourceManager*>(m_pGroup->FindResource(uGroupKey, true));
  if (!pHeaderGroup || pHeaderGroup->GetKind() != ORV::kResourceKindGroup) return false;
  std::snprintf(szName, sizeof(szName), "%s_S%02dH", m_szPackageName, s);
  const ORV::ResourceKey uHeaderKey = pHeaderGroup->RequestDplByName(szName);
  if (uHeaderKey == 0) return false;
  e.uHeaderGroupKey = uGroupKey;
  e.pHeaderGroup = pHeaderGroup;
  e.uHeaderPackageKey = uHeaderKey;
  for (int32_t p = 1; p <= kParts; ++p) {
    SPart& part = e.aParts[p - 1];
    part = {};
    std::snprintf(szName, sizeof(szName), "%s_S%02dP%dm", m_szPackageName, s, p);
    const ORV::ResourceKey uPartGroupKey = m_pGroup->MakeGroup(szName);
    if (uPartGroupKey == 0) return false;
    std::snprintf(szName, sizeof(szName), "%s_S%02dP%d", m_szPackageName, s, p);
    const uint32_t uPackageId = CalcCrc32N(szName, 128);
    if (uPackageId == 0) return false;
    // Absence from the package list is normal for a part and does not fail the segment, unlike a
    // group that cannot be made.
    if (!ORV::GetDplList().ContainsDpl(uPackageId)) {
      // Not shipped: the group stays unused and the record empty.
      m_pGroup->UnloadResource(uPartGroupKey, false);
      continue;
    }
    auto* pPartGroup = static_cast<ORV::COrv7ResourceManager*>(m_pGroup->FindResource(uPartGroupKey, true));
    if (!pPartGroup || pPartGroup->GetKind() != ORV::kResourceKindGroup) return false;
    part.uGroupKey = uPartGroupKey;
    part.pGroup = pPartGroup;
    part.uEngineGroup = GetPartEngineGroup(s, p);
    part.uPackageKey = pPartGroup->RequestDpl(uPackageId);
  }
  return true;
}

// Releases the header of segment a and the parts whose segment and part numbers add up to a + 1.
// For a = 3 these are segment 1 part 3, segment 2 part 2 and segment 3 part 1. Parts of segment a
// above the first therefore stay until a later call. Cleared records make a repeated call
// harmless.
void COrv7CinemaSegmentFileManager::ReleaseParts(int32_t a) {
  if (m_bSingleFile || a < 1 || a > kSegments || !m_pGroup) return;
  SEntry& e = m_aEntries[a - 1];
  if (e.uHeaderGroupKey) m_pGroup->UnloadResource(e.uHeaderGroupKey, false);
  e.uHeaderGroupKey = 0;
  e.pHeaderGroup = nullptr;
  e.uHeaderPackageKey = 0;
  for (int32_t j = 1; j <= a; ++j) {
    const int32_t p = a + 1 - j;
    if (p > kParts) continue;
    SPart& part = m_aEntries[j - 1].aParts[p - 1];
    if (part.uEngineGroup) ReleaseTextureGroup(part.uEngineGroup, 0);
    if (part.uGroupKey) m_pGroup->UnloadResource(part.uGroupKey, false);
    part = {};
  }
}

CDplPackage* COrv7CinemaSegmentFileManager::FindPackage(ORV::ResourceKey uKey) const {
  if (!m_pGroup || uKey == 0) return nullptr;
  ORV::COrv7Resource* r = m_pGroup->FindResource(uKey, true);
  if (!r || r->GetKind() != ORV::kResourceKindDpl || !r->IsLoaded()) return nullptr;
  CDplPackage* p = static_cast<ORV::COrv7ResourceDpl*>(r)->GetPackage();
  return p->IsBegun() ? p : nullptr;
}

// Returns 1 when loaded, 0 while loading and -1 for a failed, unknown or zero key. FindPackage is
// stricter than state 1, as it also wants the package begun.
int32_t COrv7CinemaSegmentFileManager::GetPackageState(ORV::ResourceKey uKey) const {
  if (!m_pGroup || uKey == 0) return -1;
  ORV::COrv7Resource* r = m_pGroup->FindResource(uKey, true);
  if (!r || r->GetKind() != ORV::kResourceKindDpl) return -1;
  if (r->IsLoaded()) return 1;
  // A package whose loader is gone without marking it loaded failed.
  return r->IsLoadRequested() ? 0 : -1;
}

CDplPackage* COrv7CinemaSegmentFileManager::GetPackageItem(ORV::ResourceKey uKey, uint32_t uIndex) const {
  CDplPackage* p = FindPackage(uKey);
  return p && uIndex < p->GetItemCount() ? p->GetSubPackage(uIndex) : nullptr;
}

const void* COrv7CinemaSegmentFileManager::GetPackageItemData(ORV::ResourceKey uKey, uint32_t uIndex,
                                                              uint64_t* puSize) const {
  if (puSize) *puSize = 0;
  CDplPackage* p = FindPackage(uKey);
  // A nested package is refused here; GetPackageItem is the way to reach one.
  if (!p || uIndex >= p->GetItemCount() || p->IsSubPackage(uIndex)) return nullptr;
  if (puSize) *puSize = p->GetItemSize(uIndex);
  return p->GetItemData(uIndex);
}

CDplPackage* COrv7CinemaSegmentFileManager::GetContentList(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= kSegments) return nullptr;
  // The item numbers depend on the layout: the content list is item 3 of a single file but item 1
  // of a segment header, and the part list is item 2 or item 0.
  if (m_bSingleFile) return nIndex == 0 ? GetPackageItem(m_aEntries[0].uHeaderPackageKey, 3) : nullptr;
  return GetPackageItem(m_aEntries[nIndex].uHeaderPackageKey, 1);
}

CDplPackage* COrv7CinemaSegmentFileManager::GetPartList(int32_t nIndex, const void** ppData,
                                                        uint64_t* puSize) const {
  *ppData = nullptr;
  *puSize = 0;
  if (nIndex < 0 || nIndex >= kSegments || (m_bSingleFile && nIndex != 0)) return nullptr;
  const ORV::ResourceKey uKey = m_aEntries[nIndex].uHeaderPackageKey;
  const uint32_t uItem = m_bSingleFile ? 2 : 0;
  *ppData = GetPackageItemData(uKey, uItem, puSize);
  // The package can be returned while *ppData is null, when the item is missing or is itself a
  // package, so callers have to test both.
  return FindPackage(uKey);
}

void COrv7CinemaSegmentFileManager::ReleaseEngineGroups(bool bKeepSegmentGroups, int32_t nUnlink) {
  ReleaseTextureGroup(kSlotGroup0, nUnlink);
  ReleaseTextureGroup(kSlotGroup1, nUnlink);
  // The two slot groups are released in either case; the flag spares only the part groups.
  if (bKeepSegmentGroups) return;
  for (uint32_t g = kFirstPartGroup; g <= kLastPartGroup; ++g) ReleaseTextureGroup(g, nUnlink);
}
