/*
 * Reads two binary tables in place and answers lookups about skills by id. Load checks the blobs,
 * builds an array from id to entry index, and keeps pointers into the caller's memory, so both
 * blobs must outlive the loaded state. The per-id getters go through GetEntry, which yields null
 * for an unknown id, and they turn that into 0 or false. The two usability tests share UsableEntry
 * for the mask, level and category checks and then add their own weapon check.
 */
#include "save/progression/SkillDataBase.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "win32/misc.h"

namespace {
void Complain(const char* pszWhat, uint32_t uSize) {
  char sz[128];
  std::snprintf(sz, sizeof(sz), "COrv7SkillDataBase: %s (%u bytes) not loaded\n", pszWhat, uSize);
  OutputDebugStringA(sz);
}

bool Aligned(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 3) == 0; }
}  // namespace

COrv7SkillDataBase& COrv7SkillDataBase::GetInstance() {
  static COrv7SkillDataBase s_db;
  return s_db;
}

COrv7SkillDataBase::~COrv7SkillDataBase() { Unload(); }

// Restores the empty state, where lowest 0xFFFF lies above highest -1. Load also relies on it, so
// a load that fails after this call leaves no stale pointers.
void COrv7SkillDataBase::Unload() {
  delete[] m_pnMap;
  m_pnMap = nullptr;
  m_pEntries = nullptr;
  m_nCount = 0;
  m_pKinds = nullptr;
  m_nKinds = 0;
  m_nHighest = -1;
  m_nLowest = 0xFFFF;
}

bool COrv7SkillDataBase::Load(const void* pSkills, uint32_t uSkillsSize, const void* pKinds, uint32_t uKindsSize) {
  if (!pSkills || !pKinds) return false;
  Unload();
  if (!Aligned(pSkills) || !Aligned(pKinds) || uSkillsSize < kHeaderSize || uKindsSize < kHeaderSize) {
    Complain("skill tables", uSkillsSize);
    return false;
  }
  int32_t nCount;
  std::memcpy(&nCount, static_cast<const uint8_t*>(pSkills) + 8, 4);
  // The product is widened to 64 bits because a count of 40,000,000 times 108 would wrap in 32
  // bits to 25,032,704 and could pass. The subtraction cannot underflow, as the header size was
  // checked above.
  if (nCount < 0 || static_cast<uint64_t>(nCount) * sizeof(Entry) > uSkillsSize - kHeaderSize) {
    Complain("skill list", uSkillsSize);
    return false;
  }
  const Entry* pEntries = reinterpret_cast<const Entry*>(static_cast<const uint8_t*>(pSkills) + kHeaderSize);
  int32_t nLowest = 0xFFFF, nHighest = -1;
  for (int32_t i = 0; i < nCount; ++i) {
    const int32_t nId = pEntries[i].nId;
    if (nId < 0 || nId > kMaxId) continue;
    if (nId < nLowest) nLowest = nId;
    if (nId > nHighest) nHighest = nId;
  }
  // With no acceptable id the map stays null and Load still succeeds; every id lookup then misses.
  if (nHighest >= 0) {
    m_pnMap = new (std::nothrow) int32_t[nHighest + 1];
    if (!m_pnMap) return false;
    for (int32_t i = 0; i <= nHighest; ++i) m_pnMap[i] = -1;
    for (int32_t i = 0; i < nCount; ++i) {
      const int32_t nId = pEntries[i].nId;
      // The filter must match the first pass, which sized the map; a looser one would write past
      // its end.
      if (nId >= 0 && nId <= kMaxId) m_pnMap[nId] = i;
    }
  }
  m_pEntries = pEntries;
  m_nCount = nCount;
  m_nLowest = nLowest;
  m_nHighest = nHighest;
  m_pKinds = reinterpret_cast<const EffectKind*>(static_cast<const uint8_t*>(pKinds) + kHeaderSize);
  // Division drops a partial last record: 100 bytes give (100 - 12) / 24 = 3 kinds.
  m_nKinds = static_cast<int32_t>((uKindsSize - kHeaderSize) / sizeof(EffectKind));
  return true;
}

bool COrv7SkillDataBase::IsValidId(int32_t nId) const {
  // The range tests must precede the map read; -1 marks a gap between used ids.
  return m_pnMap && nId >= m_nLowest && nId <= m_nHighest && m_pnMap[nId] != -1;
}

const COrv7SkillDataBase::Entry* COrv7SkillDataBase::GetEntry(int32_t nId) const {
  return IsValidId(nId) ? &m_pEntries[m_pnMap[nId]] : nullptr;
}

int32_t COrv7SkillDataBase::GetPrice(int32_t nId) const {
  const Entry* p = GetEntry(nId);
  return p ? p->nPrice : 0;
}

int32_t COrv7SkillDataBase::GetConditionOf(int32_t nId) const {
  const Entry* p = GetEntry(nId);
  return p ? p->nCondition : 0;
}

bool COrv7SkillDataBase::IsShared(int32_t nId) const {
  const Entry* p = GetEntry(nId);
  return p && p->nShared == 1;
}

bool COrv7SkillDataBase::GetCategoryBit(int32_t nId, int32_t nBit) const {
  const Entry* p = GetEntry(nId);
  return p && nBit >= 0 && nBit <= 3 && ((p->uCategoryMask >> nBit) & 1) != 0;
}

int32_t COrv7SkillDataBase::GetWeaponRequirementClass(int32_t nId) const {
  const Entry* p = GetEntry(nId);
  if (!p || p->nWeaponRequirement == 0) return 0;
  return p->nWeaponRequirement == 1 ? 2 : 1;
}

const COrv7SkillDataBase::EffectKind* COrv7SkillDataBase::GetEffectKind(int32_t nKind) const {
  return m_pKinds && nKind >= 0 && nKind < m_nKinds ? &m_pKinds[nKind] : nullptr;
}

const COrv7SkillDataBase::Entry* COrv7SkillDataBase::UsableEntry(uint32_t uPlayMask, int32_t nId, int32_t nLevel,
                                                                 int32_t nAircraftCategory) const {
  const Entry* p = GetEntry(nId);
  if (!p || (p->uPlayMask & uPlayMask) == 0) return nullptr;
  if (p->nCondition == 3 && nLevel >= 4) return nullptr;
  // The range test also keeps the shift valid, so an unknown category of -1 is refused.
  if (nAircraftCategory < 0 || nAircraftCategory > 3 || ((p->uCategoryMask >> nAircraftCategory) & 1) == 0)
    return nullptr;
  return p;
}

bool COrv7SkillDataBase::IsUsable(uint32_t uPlayMask, int32_t nId, int32_t nLevel, int32_t nAircraftCategory,
                                  bool bHelicopter, const int32_t* anSpecialWeaponKinds) const {
  const Entry* p = UsableEntry(uPlayMask, nId, nLevel, nAircraftCategory);
  if (!p) return false;
  const int32_t r = p->nWeaponRequirement;
  // These requirements pass without looking at weapons: for helicopters anything below 3 and also
  // 5, for other aircraft anything below 4. Requirement 3 therefore needs a matching weapon only
  // on a helicopter.
  if (bHelicopter ? (r < 3 || r == 5) : r < 4) return true;
  if (!anSpecialWeaponKinds) return false;
  // The array must hold four kinds, and one match is enough: requirement 4 is met by kind 15 or
  // 17.
  for (int32_t i = 0; i < 4; ++i)
    if (GetWeaponCategory(anSpecialWeaponKinds[i]) == r) return true;
  return false;
}

bool COrv7SkillDataBase::IsUsableForWeapon(uint32_t uPlayMask, int32_t nId, int32_t nLevel, int32_t nAircraftCategory,
                                           bool bHelicopter, int32_t nWeaponKind) const {
  const Entry* p = UsableEntry(uPlayMask, nId, nLevel, nAircraftCategory);
  if (!p) return false;
  // Passing null makes IsUsable true only when no weapon is needed; otherwise this single weapon's
  // category decides.
  return IsUsable(uPlayMask, nId, nLevel, nAircraftCategory, bHelicopter, nullptr) ||
         GetWeaponCategory(nWeaponKind) == p->nWeaponRequirement;
}

int32_t COrv7SkillDataBase::GetValue(int32_t, int32_t nSkill, int32_t, int32_t) {
  const Entry* p = GetInstance().GetEntry(nSkill);
  return p ? p->aEffect[0].nExtra : 0;
}
