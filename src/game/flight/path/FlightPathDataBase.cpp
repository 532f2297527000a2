/*
 * Keeps the global set of flight-path groups parsed from a mission's descriptor stream and answers
 * lookups by id, by hashed name, by phase or at random. Loading reads all groups first, then
 * builds an ASM course from each group that qualifies. The courses hold pointers into the groups'
 * path arrays, so the two are built and freed together. A per-group index table links a group to
 * its course, letting a lookup return the course in place of the single path. Without loaded data
 * the counts are zero and the lookups by id find nothing loaded.
 */
#include "game/flight/path/FlightPathDataBase.h"

#include "core/NameHash.h"
#include "core/math/MemoryStream.h"
#include "core/math/Random.h"
#include "game/object/core/ObjBase.h"
#include "game/unit/UnitManager.h"

namespace {
COrv7FlightPathDataBase* s_pInstance = nullptr;
// The smallest group record (empty name, no paths).
constexpr uint32_t kMinGroupRecordBytes = 12;

// A null or empty name gives id 0 without hashing, so the lookups by name then search for id 0.
int32_t HashOf(const char* psz, int32_t nLength) {
  return psz && nLength > 0 ? static_cast<int32_t>(CalcCrc32N(psz, static_cast<uint32_t>(nLength))) : 0;
}
}  // namespace

void COrv7FlightPathDataBase::Create() {
  // A second call keeps the existing instance and its loaded data.
  if (!s_pInstance) s_pInstance = new COrv7FlightPathDataBase();
}
COrv7FlightPathDataBase* COrv7FlightPathDataBase::GetInstance() { return s_pInstance; }
void COrv7FlightPathDataBase::Release() {
  delete s_pInstance;
  s_pInstance = nullptr;
}

COrv7FlightPathDataBase::~COrv7FlightPathDataBase() { Unload(); }

// Frees only what Load built. Courses and paths registered through AddAsmPath, AddNamedPath and
// AddPath stay until Clear, and the courses among them are not deleted here because the caller
// owns them.
void COrv7FlightPathDataBase::Unload() {
  delete[] m_pAsmPaths;  // before the groups: the courses point at their paths
  m_pAsmPaths = nullptr;
  m_nAsmPaths = 0;
  m_anGroupAsm.clear();
  delete[] m_pGroups;
  m_pGroups = nullptr;
  m_nGroups = 0;
  m_pKeyData = nullptr;
}

void COrv7FlightPathDataBase::Load(const void* pData, uint32_t uSize, const void* pKeys, uint32_t uKeySize) {
  // Rejected arguments return before Unload, so data from an earlier load stays in place.
  if (!pData || !uSize || !pKeys || !uKeySize) return;
  Unload();
  // A failure can come after some groups were already read; the second Unload drops that partial
  // array.
  if (!ReadGroups(static_cast<const uint8_t*>(pData), uSize, static_cast<const uint8_t*>(pKeys), uKeySize)) {
    Unload();
    return;
  }
  BuildAsmPaths();
  // Only the pointer is kept, and it is set last because Unload clears it.
  m_pKeyData = pKeys;
}

bool COrv7FlightPathDataBase::ReadGroups(const uint8_t* pData, uint32_t uSize, const uint8_t* pKeys,
                                         uint32_t uKeySize) {
  ORV::MemoryStream s(const_cast<uint8_t*>(pData), uSize);
  if (s.Remaining() < 8) return false;
  if (s.ReadS32() != 4) return false;
  const int32_t nGroups = s.ReadS32();
  // Bounds the count by what the stream can hold before allocating: with 120 bytes left after the
  // header, at most 10 groups pass.
  if (nGroups < 0 || static_cast<uint32_t>(nGroups) > s.Remaining() / kMinGroupRecordBytes) return false;
  // A stream with no groups is valid and leaves the array null; the loops over m_nGroups then do
  // nothing.
  if (nGroups == 0) return true;
  m_pGroups = new COrv7FlightPathGroup[static_cast<size_t>(nGroups)];
  m_nGroups = nGroups;
  for (int32_t i = 0; i < nGroups; ++i)
    if (!m_pGroups[i].Load(s, pKeys, uKeySize)) return false;
  return true;
}

void COrv7FlightPathDataBase::BuildAsmPaths() {
  // Decides whether a group becomes a course. Only the first path's kind is tested, but each path
  // must have keys. If any path has flag 0x2, the limit is one leg below kMaxLegs.
  const auto forms = [](const COrv7FlightPathGroup& g) {
    if (g.m_nPathCount <= 0 || g.m_pPaths[0].m_nKind != 1) return false;
    bool bLoops = false;
    for (int32_t i = 0; i < g.m_nPathCount; ++i) {
      if (g.m_pPaths[i].GetKeyCount() <= 0) return false;  // a leg needs keys
      bLoops = bLoops || (g.m_pPaths[i].m_uFlags & 0x2u) != 0;
    }
    return g.m_nPathCount <= (bLoops ? COrv7AsmPath::kMaxLegs - 1 : COrv7AsmPath::kMaxLegs);
  };
  delete[] m_pAsmPaths;
  m_pAsmPaths = nullptr;
  m_nAsmPaths = 0;
  m_anGroupAsm.assign(static_cast<size_t>(m_nGroups), -1);
  int32_t n = 0;
  // The first pass counts and the second fills, both with the same test, so the array has exactly
  // one slot per qualifying group.
  for (int32_t i = 0; i < m_nGroups; ++i) n += forms(m_pGroups[i]) ? 1 : 0;
  if (n == 0) return;
  m_pAsmPaths = new COrv7AsmPath[static_cast<size_t>(n)];
  m_nAsmPaths = n;
  int32_t a = 0;
  for (int32_t i = 0; i < m_nGroups; ++i) {
    COrv7FlightPathGroup& g = m_pGroups[i];
    if (!forms(g)) continue;
    m_anGroupAsm[static_cast<size_t>(i)] = a;
    COrv7AsmPath& asmPath = m_pAsmPaths[a++];
    asmPath.SetGroupId(g.m_pPaths[0].GetGroupId());
    asmPath.SetGroupName(g.m_szName, g.m_nNameLength);
    for (int32_t k = 0; k < g.m_nPathCount; ++k) {
      COrv7FlightPath& p = g.m_pPaths[k];
      // Assigned anew for each path, so these assignments leave the values of the group's last
      // path.
      asmPath.m_fTubeWidth = p.m_fTubeWidth;
      asmPath.m_fSize2 = p.m_fSize2;
      asmPath.m_fSize3 = p.m_fSize3;
      asmPath.m_nDfmBlendLevel = p.m_nDfmBlendLevel;
      asmPath.m_uPhaseMask = p.m_uPhaseMask;
      p.BuildTube();
      asmPath.AddLeg(&p);
    }
    // Runs once all legs are in, since the loop closes over the complete chain.
    if (asmPath.IsLooping()) asmPath.CloseLoop();
    asmPath.RebuildActiveLegs();
  }
}

void COrv7FlightPathDataBase::ResolveAnchors() {
  for (int32_t i = 0; i < m_nGroups; ++i) m_pGroups[i].ResolveAnchors();
  for (int32_t i = 0; i < m_nAsmPaths; ++i) m_pAsmPaths[i].ResolveAnchor();
}

void COrv7FlightPathDataBase::ResetAsmPaths() {
  for (int32_t i = 0; i < m_nAsmPaths; ++i) m_pAsmPaths[i].Reset();
}

void COrv7FlightPathDataBase::RebuildAsmTubes() {
  for (int32_t i = 0; i < m_nGroups; ++i) {
    COrv7FlightPathGroup& g = m_pGroups[i];
    // Looser than the test in BuildAsmPaths: a kind 1 group that formed no course, for instance
    // one with too many legs, gets its tubes rebuilt too.
    if (g.m_nPathCount <= 0 || g.m_pPaths[0].m_nKind != 1) continue;
    for (int32_t k = 0; k < g.m_nPathCount; ++k) g.m_pPaths[k].BuildTube();
  }
}

// Both output pointers must be valid, as they are written before the search begins.
bool COrv7FlightPathDataBase::FindPathEntry(const void** ppPath, int32_t* pnEntry, int32_t nGroupKey,
                                            int32_t nEntryKey) const {
  *ppPath = nullptr;
  *pnEntry = -1;
  for (int32_t i = 0; i < m_nGroups; ++i) {
    const COrv7FlightPathGroup& g = m_pGroups[i];
    if (g.m_nGroupId != nGroupKey) continue;
    for (int32_t k = 0; k < g.m_nPathCount; ++k) {
      if (g.m_pPaths[k].GetPathId() != nEntryKey) continue;
      const int32_t a = static_cast<size_t>(i) < m_anGroupAsm.size() ? m_anGroupAsm[static_cast<size_t>(i)] : -1;
      // Both cases become a base pointer before the type is lost in the void pointer, so the
      // receiver can cast back to COrv7FlightPathBase whichever one it got.
      const COrv7FlightPathBase* pPath = a >= 0 ? static_cast<const COrv7FlightPathBase*>(&m_pAsmPaths[a]) : &g.m_pPaths[k];
      *ppPath = pPath;
      *pnEntry = k;
      return true;
    }
    // The first group with the id settles the result; a later group with the same id is not
    // searched.
    return false;
  }
  return false;
}

COrv7FlightPath* COrv7FlightPathDataBase::FindPath(int32_t nGroupId, int32_t nPathId) const {
  for (int32_t i = 0; i < m_nGroups; ++i) {
    const COrv7FlightPathGroup& g = m_pGroups[i];
    for (int32_t k = 0; k < g.m_nPathCount; ++k)
      if (g.m_pPaths[k].GetGroupId() == nGroupId && g.m_pPaths[k].GetPathId() == nPathId) return &g.m_pPaths[k];
  }
  return nullptr;
}

COrv7FlightPath* COrv7FlightPathDataBase::FindPathByName(const char* pszGroup, int32_t nGroupLength,
                                                         const char* pszPath, int32_t nPathLength) const {
  return FindPath(HashOf(pszGroup, nGroupLength), HashOf(pszPath, nPathLength));
}

// Like FindPath, but a path with matching ids is passed over when its phase bit is clear, so a
// later duplicate can be chosen. A mask of 0x5 accepts selectors 0 and 2.
COrv7FlightPath* COrv7FlightPathDataBase::FindPathForPhase(uint32_t uSelector, int32_t nGroupId,
                                                           int32_t nPathId) const {
  if (uSelector > 15) return nullptr;
  for (int32_t i = 0; i < m_nGroups; ++i) {
    const COrv7FlightPathGroup& g = m_pGroups[i];
    for (int32_t k = 0; k < g.m_nPathCount; ++k) {
      const COrv7FlightPath& p = g.m_pPaths[k];
      if (p.GetGroupId() == nGroupId && p.GetPathId() == nPathId && (p.m_uPhaseMask >> uSelector) & 1u)
        return &g.m_pPaths[k];
    }
  }
  return nullptr;
}

COrv7FlightPath* COrv7FlightPathDataBase::FindPathForPhaseByName(uint32_t uSelector, const char* pszGroup,
                                                                 int32_t nGroupLength, const char* pszPath,
                                                                 int32_t nPathLength) const {
  return FindPathForPhase(uSelector, HashOf(pszGroup, nGroupLength), HashOf(pszPath, nPathLength));
}

COrv7FlightPath* COrv7FlightPathDataBase::GetRandomPathOfGroup(int32_t nGroupId) const {
  // Empty groups are skipped, so a later group with the same id can still supply the path.
  for (int32_t i = 0; i < m_nGroups; ++i)
    if (m_pGroups[i].m_nPathCount > 0 && m_pGroups[i].m_nGroupId == nGroupId) return m_pGroups[i].GetRandomPath();
  return nullptr;
}

// Gathers candidates from all groups sharing the id, up to kMaxCandidates, then picks one.
COrv7FlightPath* COrv7FlightPathDataBase::GetRandomPathForPhase(uint32_t uSelector, int32_t nGroupId) const {
  if (uSelector > 15) return nullptr;
  COrv7FlightPath* apFound[kMaxCandidates];
  int32_t n = 0;
  for (int32_t i = 0; i < m_nGroups && n < kMaxCandidates; ++i) {
    const COrv7FlightPathGroup& g = m_pGroups[i];
    if (g.m_nGroupId != nGroupId) continue;
    for (int32_t k = 0; k < g.m_nPathCount && n < kMaxCandidates; ++k)
      if ((g.m_pPaths[k].m_uPhaseMask >> uSelector) & 1u) apFound[n++] = &g.m_pPaths[k];
  }
  if (n == 0) return nullptr;
  // The unsigned cast keeps the index in range for negative numbers: with n = 4, -1 becomes
  // 4294967295 and selects index 3.
  return apFound[static_cast<uint32_t>(ORV::RandomInt()) % static_cast<uint32_t>(n)];
}

COrv7AsmPath* COrv7FlightPathDataBase::FindAsmPath(int32_t nId) const {
  // Loaded courses are searched first and win when an added one has the same id.
  for (int32_t i = 0; i < m_nAsmPaths; ++i)
    if (m_pAsmPaths[i].GetGroupId() == nId) return &m_pAsmPaths[i];
  for (int32_t i = 0; i < m_nAddedAsmPaths; ++i)
    if (m_apAddedAsmPaths[i]->m_nKey == nId) return m_apAddedAsmPaths[i];
  return nullptr;
}

bool COrv7FlightPathDataBase::FindAsmStart(COrv7AsmPath** ppPath, int32_t* pnPosition, int32_t nAsmId,
                                           int32_t nPathId) const {
  for (int32_t i = 0; i < m_nAsmPaths; ++i) {
    COrv7AsmPath& a = m_pAsmPaths[i];
    if (a.GetGroupId() != nAsmId) continue;
    // Only legs that begin a section are compared; the position returned is that section's start
    // among the active legs.
    for (int32_t j = 0; j < a.GetSectionCount(); ++j) {
      const int32_t nPos = a.GetSectionStart(j);
      const COrv7FlightPath* pLeg = a.GetLeg(a.GetLegOfActive(nPos));
      if (pLeg && pLeg->GetPathId() == nPathId) {
        *ppPath = &a;
        *pnPosition = nPos;
        return true;
      }
    }
  }
  *ppPath = nullptr;
  *pnPosition = -1;
  return false;
}

ORV::COrv7ObjBase* COrv7FlightPathDataBase::FindAsmContainer(int32_t nGroupId, int32_t nPathId) {
  const ORV::COrv7UnitManager& units = ORV::COrv7UnitManager::GetInstance();
  for (int32_t u = 0; u < ORV::COrv7UnitManager::kUnits; ++u) {
    const ORV::COrv7Unit* pUnit = units.GetUnit(u);
    if (!pUnit) continue;
    bool bListed = false;
    // The pair (0, 0) never matches, so unused entries do not count as listed.
    for (const ORV::COrv7Unit::SPathPair& pair : pUnit->m_aPathPairs)
      bListed |= pair.nGroupId == nGroupId && pair.nPathId == nPathId && (nGroupId != 0 || nPathId != 0);
    if (!bListed) continue;
    // A listing unit without a container does not end the search; the next units are still tried.
    for (int32_t m = 0; m < pUnit->GetMemberCount(); ++m) {
      ORV::COrv7ObjBase* p = pUnit->GetMemberObj(m);
      if (p && p->m_nKind == ORV::kObjKindAsmContainer) return p;
    }
  }
  return nullptr;
}
