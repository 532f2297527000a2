#include "game/flight/path/AsmPath.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "game/flight/path/FlightPathDataBase.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace {

constexpr float kTiny = 1.0f / 65536.0f;

float Length3(const zylib::Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Flight time across the gap from key l to key f at the mean of their speeds.
float GapTime(const SFlightPathKey& l, const SFlightPathKey& f) {
  const float s = Length3(l.vVelocity) + Length3(f.vVelocity);
  if (s < kTiny) return 0.0f;
  const zylib::Vector4 d = {f.vPosition.x - l.vPosition.x, f.vPosition.y - l.vPosition.y,
                            f.vPosition.z - l.vPosition.z, 0.0f};
  return 2.0f * Length3(d) / s;
}

float LegDuration(const COrv7FlightPath& leg) {
  const int32_t n = leg.GetKeyCount();
  return n > 0 ? leg.GetKeyTime(n - 1) - leg.GetKeyTime(0) : 0.0f;
}

}  // namespace

COrv7AsmPath::COrv7AsmPath() = default;

void COrv7AsmPath::ResolveAnchor() {
  if (m_nAnchorUnit >= 0) m_pAnchorUnit = ORV::COrv7UnitManager::GetInstance().GetUnit(m_nAnchorUnit);
}

int32_t COrv7AsmPath::GetKeyCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nLegCount; ++i) n += m_apLegs[i]->GetKeyCount();
  return n;
}

const SFlightPathKey* COrv7AsmPath::GetKey(int32_t nIndex) const {
  if (nIndex < 0) return nullptr;
  int32_t c = 0;
  for (int32_t i = 0; i < m_nLegCount; ++i) {
    const int32_t k = m_apLegs[i]->GetKeyCount();
    if (nIndex < c + k) return m_apLegs[i]->GetKey(nIndex - c);
    c += k;
  }
  return nullptr;
}

SFlightPathKey* COrv7AsmPath::GetKeyAnchored(SFlightPathKey* pOut, int32_t nIndex) const {
  ClearFlightPathKey(pOut);
  if (const SFlightPathKey* pKey = GetKey(nIndex)) TransformKey(*pKey, pOut);
  return pOut;
}

bool COrv7AsmPath::CopyKeyAnchored(int32_t nIndex, SFlightPathKey* pOut) const {
  const SFlightPathKey* pKey = GetKey(nIndex);
  if (!pKey) return false;
  TransformKey(*pKey, pOut);
  return true;
}

float COrv7AsmPath::GetKeyTime(int32_t nIndex) const {
  const int32_t n = GetKeyCount();
  if (n <= 0 || nIndex < 0) return 0.0f;
  float fRepeat = 0.0f;
  if (nIndex >= n) {
    // The course repeats after its closing gap.
    const int32_t q = nIndex / n;
    nIndex %= n;
    fRepeat = static_cast<float>(q) * (GetKeyTime(n - 1) + GapBefore(m_nLegCount));
  }
  float s = 0.0f;
  int32_t c = 0;
  for (int32_t i = 0; i < m_nLegCount; ++i) {
    const COrv7FlightPath& leg = *m_apLegs[i];
    const int32_t k = leg.GetKeyCount();
    if (nIndex < c + k) return leg.GetKeyTime(nIndex - c) - leg.GetKeyTime(0) + m_afGaps[i] + s + fRepeat;
    s += LegDuration(leg) + m_afGaps[i];
    c += k;
  }
  return fRepeat;
}

bool COrv7AsmPath::Evaluate(float fTime, int32_t nHint, zylib::Vector4* pPosition, zylib::Vector4* pRotation, bool,
                            float) const {
  const int32_t n = GetKeyCount();
  const int32_t k = FindKeyIndex(fTime, nHint);
  if (k < 0 || k + 1 >= n) return false;
  SFlightPathKey a, b;
  ClearFlightPathKey(&a);
  ClearFlightPathKey(&b);
  CopyKeyAnchored(k, &a);
  CopyKeyAnchored(k + 1, &b);
  const float t0 = GetKeyTime(k), t1 = GetKeyTime(k + 1);
  if (!(t0 <= fTime && fTime <= t1)) return false;
  InterpolateFlightPathKeys(a, b, t0, t1, fTime, pPosition, pRotation);
  return true;
}

bool COrv7AsmPath::EvaluateDirection(float, int32_t, zylib::Vector4* pOut) const {
  *pOut = {0.0f, 0.0f, 0.0f, 0.0f};
  return false;
}

bool COrv7AsmPath::AddLeg(COrv7FlightPath* pPath) {
  if (!pPath || pPath->GetKeyCount() <= 0 || !pPath->GetKey(0) || m_nLegCount >= kMaxLegs) return false;
  const int32_t n = m_nLegCount;
  m_apLegs[n] = pPath;
  if (n == 0) {
    m_uPhaseMask = pPath->m_uPhaseMask;
    m_nFurther = pPath->m_nFurther;
    m_nAnchorUnit = pPath->m_nAnchorUnit;
  }
  if (pPath->m_uFlags & 0x2u) m_nLoop = 1;
  m_afGaps[n] = 0.0f;
  if (n > 0) {
    const COrv7FlightPath& prev = *m_apLegs[n - 1];
    m_afGaps[n] = GapTime(*prev.GetKey(prev.GetKeyCount() - 1), *pPath->GetKey(0));
  }
  m_nLegCount = n + 1;
  const SFlightPathKey& last = *pPath->GetKey(pPath->GetKeyCount() - 1);
  const SFlightPathKey& first = *m_apLegs[0]->GetKey(0);
  m_vAsmCentre = {(last.vPosition.x + first.vPosition.x) * 0.5f, (last.vPosition.y + first.vPosition.y) * 0.5f,
                  (last.vPosition.z + first.vPosition.z) * 0.5f, 1.0f};
  // The leg's entry of the route: its marks (special attack, landing, alert) and its key points.
  Entry e;
  e.uFlags = static_cast<uint8_t>(pPath->m_uFlags & kEntryMarks);
  e.keys.reserve(static_cast<size_t>(pPath->GetKeyCount()));
  for (int32_t k = 0; k < pPath->GetKeyCount(); ++k) {
    const zylib::Vector4& v = pPath->GetKey(k)->vPosition;
    e.keys.push_back({v.x, v.y, v.z, 1.0f});
  }
  m_entries.push_back(std::move(e));
  return true;
}

void COrv7AsmPath::CloseLoop() {
  if (m_nLegCount >= kMaxLegs) return;  // no slot for the closing gap
  m_afGaps[m_nLegCount] = 0.0f;
  if (m_nLegCount == 0) return;
  const COrv7FlightPath& last = *m_apLegs[m_nLegCount - 1];
  m_afGaps[m_nLegCount] = GapTime(*last.GetKey(last.GetKeyCount() - 1), *m_apLegs[0]->GetKey(0));
}

void COrv7AsmPath::SetAllCleared() {
  for (int32_t i = 0; i < m_nLegCount; ++i) m_abCleared[i] = 1;
}

void COrv7AsmPath::MarkLegCleared(int32_t nPathId) {
  for (int32_t i = 0; i < m_nLegCount; ++i)
    if (m_apLegs[i]->GetPathId() == nPathId) m_abCleared[i] = 1;
}

bool COrv7AsmPath::IsLegClearedById(int32_t nPathId) const {
  for (int32_t i = 0; i < m_nLegCount; ++i)
    if (m_apLegs[i]->GetPathId() == nPathId && m_abCleared[i] == 1) return true;
  return false;
}

bool COrv7AsmPath::IsAllFlagged() const {
  if (m_bAllFlagged != 0) return true;
  if (m_nLegCount == 0) return m_entries.empty() && m_uCurrentNodeFlags == 0;
  for (int32_t i = 0; i < m_nLegCount; ++i)
    if (m_abCleared[i] == 0) return false;
  return true;
}

void COrv7AsmPath::RebuildActiveLegs() {
  m_nActiveCount = 0;
  m_nSectionCount = 0;
  bool bAfterGap = true;
  for (int32_t i = 0; i < m_nLegCount; ++i) {
    if (m_abCleared[i] == 1) {
      bAfterGap = true;
      continue;
    }
    if ((m_apLegs[i]->m_uFlags & 0x1u) || bAfterGap) m_anSectionStarts[m_nSectionCount++] = m_nActiveCount;
    m_anActiveLegs[m_nActiveCount++] = i;
    bAfterGap = false;
  }
  // The entries still to fly, in order: the first is the course's current entry.
  m_anProgress.clear();
  for (int32_t k = 0; k < m_nActiveCount; ++k)
    if (m_anActiveLegs[k] < GetEntryCount()) m_anProgress.push_back(m_anActiveLegs[k]);
  NotifyContainers();
}

namespace {

constexpr uint32_t kTargetStatus = 0x100u;  // attribute status bit 8

// None of the life flags 0x80007F (destroyed).
bool InPlay(const ORV::COrv7ObjBase* p) { return p->m_life.IsAlive(); }
bool IsLiveTarget(const ORV::COrv7ObjBase* p) { return InPlay(p) && (p->m_attribute.m_uStatus & kTargetStatus) != 0; }

// Calls f (unit, path id) for each pair of each unit whose group is the course, units in slot order,
// each unit's pairs up to its first empty one.
template <class F>
void ForEachTie(int32_t nAsmId, F f) {
  const ORV::COrv7UnitManager& units = ORV::COrv7UnitManager::GetInstance();
  for (int32_t u = 0; u < ORV::COrv7UnitManager::kUnits; ++u) {
    const ORV::COrv7Unit* pUnit = units.GetUnit(u);
    if (!pUnit) continue;
    for (const ORV::COrv7Unit::SPathPair& pair : pUnit->m_aPathPairs) {
      if (pair.nGroupId == 0 && pair.nPathId == 0) break;
      if (pair.nGroupId == nAsmId) f(*pUnit, pair.nPathId);
    }
  }
}

void Count(int32_t nAsmId, bool bLeg, int32_t nPathId, int32_t* pnAlive, int32_t* pnTargets, int32_t* pnTotal) {
  int32_t nAlive = 0, nTargets = 0, nTotal = 0;
  ForEachTie(nAsmId, [&](const ORV::COrv7Unit& unit, int32_t nPair) {
    if (bLeg && nPair != nPathId) return;
    for (int32_t m = 0; m < unit.GetMemberCount(); ++m) {
      const ORV::COrv7ObjBase* p = unit.GetMemberObj(m);
      if (!p) continue;
      ++nTotal;
      if (!InPlay(p)) continue;
      ++nAlive;
      if ((p->m_attribute.m_uStatus & kTargetStatus) != 0) ++nTargets;
    }
  });
  if (pnAlive) *pnAlive = nAlive;
  if (pnTargets) *pnTargets = nTargets;
  if (pnTotal) *pnTotal = nTotal;
}

}  // namespace

void COrv7AsmPath::UpdateClearedFlags() {
  for (int32_t i = 0; i < m_nLegCount; ++i) {
    if (m_abCleared[i] != 0) continue;
    const int32_t nPathId = m_apLegs[i]->GetPathId();
    bool bTarget = false;
    ForEachTie(m_nAsmId, [&](const ORV::COrv7Unit& unit, int32_t nPair) {
      if (bTarget || nPair != nPathId) return;
      for (int32_t m = 0; m < unit.GetMemberCount() && !bTarget; ++m) {
        const ORV::COrv7ObjBase* p = unit.GetMemberObj(m);
        bTarget = p && IsLiveTarget(p);
      }
    });
    if (!bTarget) m_abCleared[i] = 1;
  }
}

void COrv7AsmPath::MarkLegClearedIfEmpty(int32_t nPathId) {
  int32_t nTargets = 0;
  CountLegObjects(nPathId, nullptr, &nTargets, nullptr);
  if (nTargets != 0) return;
  for (int32_t i = 0; i < m_nLegCount; ++i)
    if (m_apLegs[i]->GetPathId() == nPathId) {
      m_abCleared[i] = 1;
      return;
    }
}

void COrv7AsmPath::CountUnitObjects(int32_t* pnAlive, int32_t* pnTargets, int32_t* pnTotal) const {
  Count(m_nAsmId, false, 0, pnAlive, pnTargets, pnTotal);
}

void COrv7AsmPath::CountLegObjects(int32_t nPathId, int32_t* pnAlive, int32_t* pnTargets, int32_t* pnTotal) const {
  Count(m_nAsmId, true, nPathId, pnAlive, pnTargets, pnTotal);
}

void COrv7AsmPath::NotifyContainers() const {
  if (m_nAsmId == 0) return;
  const ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  const ORV::COrv7ObjBase* pPlayer = pObjects ? pObjects->GetPlayerObj() : nullptr;
  const bool bHideAll = pPlayer && (pPlayer->m_nAircraftClass < 2 || pPlayer->m_nAircraftClass > 4);
  const ORV::COrv7UnitManager& units = ORV::COrv7UnitManager::GetInstance();
  for (int32_t u = 0; u < ORV::COrv7UnitManager::kUnits; ++u) {
    const ORV::COrv7Unit* pUnit = units.GetUnit(u);
    if (!pUnit) continue;
    for (int32_t m = 0; m < pUnit->GetMemberCount(); ++m) {
      ORV::COrv7ObjBase* p = pUnit->GetMemberObj(m);
      if (!p || p->m_nKind != ORV::kObjKindAsmContainer) continue;
      if (bHideAll) {
        p->Deactivate();
        continue;
      }
      for (const ORV::COrv7Unit::SPathPair& pair : pUnit->m_aPathPairs) {
        if (pair.nGroupId != m_nAsmId) continue;
        for (int32_t j = 0; j < m_nLegCount; ++j) {
          if (m_apLegs[j]->GetPathId() != pair.nPathId) continue;
          if (IsSectionStart(j)) {
            p->Activate();
          } else {
            p->Deactivate();
          }
        }
      }
    }
  }
}

void COrv7AsmPath::Reset() {
  std::memset(m_abCleared, 0, sizeof(m_abCleared));
  RebuildActiveLegs();
}

bool COrv7AsmPath::IsSectionStart(int32_t nLeg) const {
  if (nLeg < 0 || nLeg >= m_nLegCount) return false;
  if (nLeg == 0) return m_abCleared[0] != 1;
  const bool bCleared = m_abCleared[nLeg] != 0;
  return ((m_apLegs[nLeg]->m_uFlags & 0x1u) && !bCleared) || (m_abCleared[nLeg - 1] != 0 && !bCleared);
}

int32_t COrv7AsmPath::GetLegOfActive(int32_t nActive) const {
  return nActive >= 0 && nActive < m_nActiveCount ? m_anActiveLegs[nActive] : -1;
}

int32_t COrv7AsmPath::GetLegOfKey(int32_t nKey) const {
  if (m_nLegCount == 0) return 0;
  int32_t c = 0;
  for (int32_t i = 0; i < m_nLegCount; ++i) {
    c += m_apLegs[i]->GetKeyCount();
    if (nKey < c) return i;
  }
  return m_nLegCount - 1;
}

int32_t COrv7AsmPath::GetActiveKeyCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nActiveCount; ++i) n += m_apLegs[m_anActiveLegs[i]]->GetKeyCount();
  return n;
}

bool COrv7AsmPath::GetActiveLegEnds(int32_t nCode, zylib::Vector4* pFirst, zylib::Vector4* pLast) const {
  if (nCode < 0 || (nCode & 1) != 0 || nCode / 2 >= m_nActiveCount) return false;
  const COrv7FlightPath& leg = *m_apLegs[m_anActiveLegs[nCode / 2]];
  SFlightPathKey k;
  leg.GetKeyAnchored(&k, 0);
  *pFirst = k.vPosition;
  leg.GetKeyAnchored(&k, leg.GetKeyCount() - 1);
  *pLast = k.vPosition;
  return true;
}

int32_t COrv7AsmPath::ClassifyTime(float fTime) const {
  if (!(fTime >= 0.0f)) return -1;
  float s = 0.0f;
  for (int32_t i = 0; i < m_nActiveCount; ++i) {
    const float d = LegDuration(*m_apLegs[m_anActiveLegs[i]]);
    if (fTime >= s && fTime <= s + d) return 2 * i;
    s += d;
    const float g = GapBefore(i + 1);
    if (fTime > s && fTime <= s + g) return 2 * i + 1;
    s += g;
  }
  return -1;
}

const COrv7AsmPath* COrv7AsmPath::FindLinkedAsmPath() const {
  if (m_nLegCount == 0 || m_apLegs[0]->m_nLinkGroupId == 0) return nullptr;
  const COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance();
  return pDb ? pDb->FindAsmPath(m_apLegs[0]->m_nLinkGroupId) : nullptr;
}

const COrv7FlightPath* COrv7AsmPath::GetLinkedPathAfter(int32_t nPathId) const {
  bool bHas = false;
  for (int32_t i = 0; i < m_nLegCount; ++i) bHas = bHas || m_apLegs[i]->GetPathId() == nPathId;
  if (!bHas) return nullptr;
  int32_t j = m_nLegCount - 1;
  for (int32_t i = 0; i + 1 < m_nLegCount; ++i)
    if (m_abCleared[i + 1] != 0) {
      j = i;
      break;
    }
  const COrv7FlightPathDataBase* pDb = COrv7FlightPathDataBase::GetInstance();
  return pDb ? pDb->FindPath(m_apLegs[j]->m_nLinkGroupId, m_apLegs[j]->m_nLinkPathId) : nullptr;
}

// Cursor.

void COrv7AsmPathCursor::Clear() { *this = COrv7AsmPathCursor(); }

void COrv7AsmPathCursor::Init(const COrv7AsmPath* pPath, int32_t nStart, float fTime) {
  Clear();
  m_pPath = pPath;
  m_nStart = nStart;
  if (!pPath || pPath->GetLegCount() == 0) return;
  const int32_t nLegs = pPath->GetLegCount();
  const int32_t nActive = pPath->GetLegOfActive(nStart);
  const int32_t nFirst = (nActive < 0 ? 0 : nActive) % nLegs;
  for (int32_t i = 0; i < nLegs; ++i) {
    const int32_t leg = nFirst + i;
    if (leg >= nLegs && !pPath->IsLooping()) break;
    if (pPath->IsLegCleared(leg % nLegs)) break;
    m_anRunLegs[m_nRunLength++] = leg % nLegs;
  }
  for (int32_t i = 0; i < nFirst; ++i) m_nKeyOffset += pPath->GetLeg(i)->GetKeyCount();
  m_fTimeOffset = fTime > 0.0f ? fTime : pPath->GetKeyTime(m_nKeyOffset);
}

int32_t COrv7AsmPathCursor::GetKeyCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < m_nRunLength; ++i) n += m_pPath->GetLeg(m_anRunLegs[i])->GetKeyCount();
  return n;
}

bool COrv7AsmPathCursor::CopyKey(int32_t i, SFlightPathKey* pOut) const {
  const int32_t n = m_pPath ? m_pPath->GetKeyCount() : 0;
  if (n <= 0 || i < 0) return false;
  return m_pPath->CopyKeyAnchored((m_nKeyOffset + i) % n, pOut);
}

SFlightPathKey* COrv7AsmPathCursor::GetKey(SFlightPathKey* pOut, int32_t i) const {
  const int32_t n = m_pPath ? m_pPath->GetKeyCount() : 0;
  if (n <= 0 || i < 0) {
    ClearFlightPathKey(pOut);
    return pOut;
  }
  return m_pPath->GetKeyAnchored(pOut, (m_nKeyOffset + i) % n);
}

float COrv7AsmPathCursor::GetTime(int32_t i) const {
  return m_pPath ? m_pPath->GetKeyTime(m_nKeyOffset + i) - m_fTimeOffset : 0.0f;
}
