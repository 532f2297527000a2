#include "game/mission/MissionData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/MissionMemberRecords.h"

namespace ORV {

namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
float F32(const uint8_t* p) {
  const uint32_t u = U32(p);
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace

// One member as read: its record, formation, route and aircraft number.
struct SOrv7MissionMember {
  bool bRecord = false;
  SOrv7MemberRecord record;
  SOrv7FormationRecord formation;
  int32_t nAircraft = -1;
  char szPathName[kMissionMemberPathBytes + 1] = {};
  bool bRoute = false;
  SOrv7RouteRecord route;
  std::vector<SOrv7RoutePoint> points;
};

struct SOrv7MissionUnit {
  bool bData = false;
  SOrv7UnitDataRecord data;
  std::vector<SOrv7MissionMember> members;
};

struct SOrv7MissionUnits {
  std::vector<SOrv7MissionUnit> units;
};

}  // namespace ORV

using namespace ORV;

COrv7MissionData::~COrv7MissionData() { delete m_pUnits; }

void COrv7MissionData::ClearUnits() {
  delete m_pUnits;
  m_pUnits = nullptr;
}

namespace {

// The member's route from the movement set-up's third child (a leaf): null when the leaf is
// missing or shorter than its header and its points.
void ReadRoute(SOrv7MissionMember& m, const MissionMemberView& v, const void* pCtx,
               COrv7MissionData::BytesFn pfnBytes) {
  const MissionMovementView* pMove = v.pMovement;
  const uint8_t* p = pMove && pMove->pLeaf2 ? pMove->pLeaf2->pValue : nullptr;
  if (!p) return;
  const size_t nBytes = pfnBytes(pCtx, p);
  if (nBytes < kMissionRouteHeaderBytes) return;
  const uint32_t nPoints = U16(p + 2);
  if ((nBytes - kMissionRouteHeaderBytes) / kMissionRoutePointBytes < nPoints) return;
  m.points.resize(nPoints);
  for (uint32_t i = 0; i < nPoints; ++i) {
    const uint8_t* q = p + kMissionRouteHeaderBytes + i * kMissionRoutePointBytes;
    m.points[i].vPosition = {F32(q), F32(q + 4), F32(q + 8), 1.0f};
    m.points[i].uFlags = U32(q + 12);
  }
  SOrv7RouteRecord& r = m.route;
  for (int32_t b = 0; b < 4; ++b) r.abHas[b] = (p[0] & (1u << b)) != 0;
  r.fSpeed = F32(p + 4);
  r.fHeight = F32(p + 8);
  r.uFlags = U32(p + 12);
  r.fFourth = F32(p + 16);
  r.nPoints = static_cast<int32_t>(nPoints);
  m.bRoute = true;
}

void ReadMember(SOrv7MissionMember& m, const MissionMemberView& v, const void* pCtx,
                COrv7MissionData::BytesFn pfnBytes) {
  const uint8_t* p = v.pValue;
  if (p && pfnBytes(pCtx, p) >= kMissionMemberRecordBytes) {
    SOrv7MemberRecord& r = m.record;
    r.uUnitKind = p[0];
    r.uRadarClass = p[1];
    r.uFlagByte = p[2];
    r.uScore = p[3];
    r.uFlags = U32(p + 4);
    r.fHitPoints = F32(p + 8);
    r.fAttributeRate = F32(p + 12);
    r.uValue16 = U16(p + 16);
    r.uDestroyMode = p[18];
    r.uModelMode = p[19];
    r.fDestroyScale = F32(p + 20);
    r.afExtra[0] = F32(p + 24);
    r.afExtra[1] = F32(p + 28);
    r.uExtraByte = p[32];
    const uint16_t uAircraft = U16(p + 34);
    m.nAircraft = uAircraft == 0xFFFF ? -1 : uAircraft;
    r.fRadius = F32(p + 36);
    r.nHoldValue = static_cast<int32_t>(U32(p + 40));
    r.fRange = F32(p + 44);
    r.nPathValue = static_cast<int32_t>(U32(p + 48));
    m.formation.nLeader = U16(p + 52);
    m.formation.nHold = static_cast<int16_t>(U16(p + 54));
    std::memcpy(m.szPathName, p + 56, kMissionMemberPathBytes);
    m.szPathName[kMissionMemberPathBytes] = '\0';
    r.pszPathName = m.szPathName[0] ? m.szPathName : nullptr;
    m.bRecord = true;
  }
  ReadRoute(m, v, pCtx, pfnBytes);
}

}  // namespace

void COrv7MissionData::SetUnitList(const MissionUnitListView* pList, const void* pCtx, BytesFn pfnBytes) {
  ClearUnits();
  if (!pList || !pList->pValue || !pList->pUnits || !pfnBytes || pfnBytes(pCtx, pList->pValue) < 2) return;
  const int32_t nUnits = std::min<int32_t>(U16(pList->pValue), kMissionUnits);
  m_pUnits = new SOrv7MissionUnits();
  m_pUnits->units.resize(static_cast<size_t>(nUnits));
  for (int32_t u = 0; u < nUnits; ++u) {
    const MissionUnitView& v = pList->pUnits[u];
    SOrv7MissionUnit& unit = m_pUnits->units[static_cast<size_t>(u)];
    if (v.pValue && pfnBytes(pCtx, v.pValue) >= kMissionUnitRecordBytes) {
      unit.data.nKind = v.pValue[84];
      unit.data.nModelId = static_cast<int32_t>(U32(v.pValue + 8));
      unit.data.uOption = v.pValue[85];
      unit.data.uFlags = U32(v.pValue + 20);
      unit.bData = true;
    }
    const MissionMemberListView* pMembers = v.pMembers;
    if (!pMembers || !pMembers->pValue || !pMembers->pMembers) continue;
    unit.members.resize(pMembers->pValue[0]);
    for (size_t m = 0; m < unit.members.size(); ++m) ReadMember(unit.members[m], pMembers->pMembers[m], pCtx, pfnBytes);
    // The points are in place now: the routes may point at them.
    for (SOrv7MissionMember& m : unit.members)
      if (m.bRoute) m.route.pPoints = m.points.empty() ? nullptr : m.points.data();
  }
}

void COrv7MissionData::SetHeader(const uint8_t* pHeader, size_t nBytes) {
  m_fCeiling = m_fHeliGunValue = m_fHeliGunSpread = m_fStartClock = 0.0f;
  if (!pHeader || nBytes < kMissionHeaderBytes) return;
  m_fCeiling = F32(pHeader + 516);
  m_fHeliGunValue = F32(pHeader + 520);
  m_fHeliGunSpread = F32(pHeader + 528);
  m_fStartClock = static_cast<float>(U32(pHeader + 532));
}

const SOrv7MissionUnit* COrv7MissionData::FindUnit(int32_t nUnitId) const {
  if (!m_pUnits || nUnitId < 0 || nUnitId >= static_cast<int32_t>(m_pUnits->units.size())) return nullptr;
  return &m_pUnits->units[static_cast<size_t>(nUnitId)];
}

const SOrv7MissionMember* COrv7MissionData::FindMember(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionUnit* pUnit = FindUnit(nUnitId);
  if (!pUnit || nMember < 0 || nMember >= static_cast<int32_t>(pUnit->members.size())) return nullptr;
  return &pUnit->members[static_cast<size_t>(nMember)];
}

int32_t COrv7MissionData::GetUnitCount() const {
  return m_pUnits ? static_cast<int32_t>(m_pUnits->units.size()) : 0;
}

int32_t COrv7MissionData::GetMemberCount(int32_t nUnitId) const {
  const SOrv7MissionUnit* pUnit = FindUnit(nUnitId);
  return pUnit ? static_cast<int32_t>(pUnit->members.size()) : 0;
}

const SOrv7UnitDataRecord* COrv7MissionData::GetUnitData(int32_t nUnitId) const {
  const SOrv7MissionUnit* pUnit = FindUnit(nUnitId);
  return pUnit && pUnit->bData ? &pUnit->data : nullptr;
}

const SOrv7FormationRecord* COrv7MissionData::GetFormation(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bRecord ? &p->formation : nullptr;
}

const SOrv7MemberRecord* COrv7MissionData::GetMemberRecord(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bRecord ? &p->record : nullptr;
}

const SOrv7RouteRecord* COrv7MissionData::GetMemberRoute(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bRoute ? &p->route : nullptr;
}

int32_t COrv7MissionData::GetMemberAircraft(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bRecord ? p->nAircraft : -1;
}
