/*
 * Holds a mission's unit data in two forms. SetUnitList decodes little-endian records of the
 * mission image into SOrv7MissionUnits, with sizes taken from the caller's byte callback, and the
 * lookups by unit id and member index answer from those copies. SetTree keeps a pointer to the
 * loaded tree, and the group, phase and list queries read through it. The two are set separately
 * and neither updates the other. ApplyOnlineUnitAdjustments stands apart: it picks fixed changes
 * by the current mission id and writes them through the target it is given.
 */
#include "game/mission/MissionData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "file/param/MissionData.h"
#include "game/mission/MissionMemberRecords.h"
#include "game/mission/PlayMode.h"

namespace ORV {

namespace {

// Reads byte by byte, so the address needs no alignment and the host's byte order does not matter:
// bytes 34 12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  // Each byte is widened before its shift; p[3] << 24 in plain int could run into the sign bit.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
float F32(const uint8_t* p) {
  const uint32_t u = U32(p);
  float f;
  // Copies the bit pattern; a pointer cast would break the aliasing rules.
  std::memcpy(&f, &u, 4);
  return f;
}

}  // namespace

// One member as read: its record, formation, route and aircraft number.
struct SOrv7MissionMember {
  // The b flags tell whether a part was read in full, and the getters answer null while theirs is
  // false. This one covers the record, the formation and the aircraft number together.
  bool bRecord = false;
  SOrv7MemberRecord record;
  SOrv7FormationRecord formation;
  int32_t nAircraft = -1;
  // One byte more than the field in the image, which may be filled to its end without a zero.
  char szPathName[kMissionMemberPathBytes + 1] = {};
  bool bRoute = false;
  SOrv7RouteRecord route;
  // Owns the points that route.pPoints refers to, so resizing this vector later would leave the
  // route dangling.
  std::vector<SOrv7RoutePoint> points;
  int32_t nWeapons = 0;
  SOrv7MemberWeapon aWeapons[kMemberWeaponsMax];
  bool bPilot = false;
  SOrv7MemberPilot pilot;
  bool bFormationOffset = false;
  SOrv7MemberFormationOffset formationOffset;
  bool bGroundMove = false;
  SGroundMoveParam groundMove;
  bool bHeli = false;
  SHeliNpcParams heli = {};
  bool bBand = false;
  SOrv7AltitudeBand band;
};

// bData covers the unit's own record alone; the members can be present without it.
struct SOrv7MissionUnit {
  bool bData = false;
  SOrv7UnitDataRecord data;
  std::vector<SOrv7MissionMember> members;
};

// The index in this vector is the unit id, so units are never skipped or reordered, even when
// their record is unusable.
struct SOrv7MissionUnits {
  std::vector<SOrv7MissionUnit> units;
};

}  // namespace ORV

using namespace ORV;

// Defined here because the header just declares SOrv7MissionUnits, and delete needs the complete
// type.
COrv7MissionData::~COrv7MissionData() { delete m_pUnits; }

// Every record pointer handed out by the getters into these copies dies here. The null makes later
// lookups answer nothing and a second delete harmless.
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
  // Dividing the bytes after the header gives the number of whole points that fit. With 2 points,
  // 52 bytes pass, as (52 - 20) / 16 = 2; 51 bytes give 1 and the whole route is dropped, not
  // shortened.
  if ((nBytes - kMissionRouteHeaderBytes) / kMissionRoutePointBytes < nPoints) return;
  m.points.resize(nPoints);
  for (uint32_t i = 0; i < nPoints; ++i) {
    const uint8_t* q = p + kMissionRouteHeaderBytes + i * kMissionRoutePointBytes;
    // w is 1 as this is a position; the formation offset below uses 0.
    m.points[i].vPosition = {F32(q), F32(q + 4), F32(q + 8), 1.0f};
    m.points[i].uFlags = U32(q + 12);
  }
  SOrv7RouteRecord& r = m.route;
  // The low four bits of the first byte become four flags: 5 sets abHas[0] and abHas[2].
  for (int32_t b = 0; b < 4; ++b) r.abHas[b] = (p[0] & (1u << b)) != 0;
  r.fSpeed = F32(p + 4);
  r.fHeight = F32(p + 8);
  r.uFlags = U32(p + 12);
  r.fFourth = F32(p + 16);
  r.nPoints = static_cast<int32_t>(nPoints);
  // Set last, after every check has passed. route.pPoints is still unset here; SetUnitList fills
  // it in once all members of the unit are read.
  m.bRoute = true;
}

// The member's weapons (movement set-up child 3) and pilot data (child 4): a leaf shorter than
// its count says, or than the pilot record, gives none.
void ReadWeaponsAndPilot(SOrv7MissionMember& m, const MissionMemberView& v, const void* pCtx,
                         COrv7MissionData::BytesFn pfnBytes) {
  const MissionMovementView* pMove = v.pMovement;
  if (!pMove) return;
  const uint8_t* p = pMove->apLeaves[0] ? pMove->apLeaves[0]->pValue : nullptr;
  // A missing leaf counts as 0 bytes, which skips the weapons but still lets the pilot data and
  // formation offset below be read.
  const size_t nBytes = p ? pfnBytes(pCtx, p) : 0;
  if (nBytes >= 4) {
    const size_t nCount = p[0];
    // The count is tested against the array size before anything is written to aWeapons. A count
    // above the maximum drops all the weapons; it is not cut down to the maximum.
    if (nCount <= kMemberWeaponsMax && (nBytes - 4) / kMemberWeaponBytes >= nCount) {
      for (size_t i = 0; i < nCount; ++i) {
        const uint8_t* q = p + 4 + i * kMemberWeaponBytes;
        SOrv7MemberWeapon& w = m.aWeapons[i];
        w.uWeaponClass = q[0];
        w.uEquipKind = q[1];
        w.uKind = q[2];
        w.uLaunchers = q[3];
        w.fRange = F32(q + 4);
        w.fCone = F32(q + 8);
        w.fAimTime = F32(q + 12);
        w.fReloadTime = F32(q + 16);
        w.fShotInterval = F32(q + 20);
        w.fWindow = F32(q + 24);
        w.fLaunchSpeed = F32(q + 28);
        w.fSpeed = F32(q + 32);
        w.fAcceleration = F32(q + 36);
        w.fTurnValue = F32(q + 40);
        w.fTurnAngle = F32(q + 44);
        w.fRadius = F32(q + 48);
        w.fDuration = F32(q + 52);
        w.uDamage = q[56];
      }
      // Stays 0 unless the entries were copied, and GetMemberWeapons relies on that to tell
      // whether there are any.
      m.nWeapons = static_cast<int32_t>(nCount);
    }
  }
  p = pMove->apLeaves[1] ? pMove->apLeaves[1]->pValue : nullptr;
  if (p && pfnBytes(pCtx, p) >= kMemberPilotBytes) {
    // Ten floats fill bytes 0 to 39, so the flags follow at 40. Bytes 49 to 51, between the chance
    // byte and the interval, are not read.
    for (int32_t i = 0; i < 10; ++i) m.pilot.afPerformance[i] = F32(p + 4 * i);
    m.pilot.uPerformanceFlags = U32(p + 40);
    m.pilot.nCountermeasures = static_cast<int32_t>(U32(p + 44));
    m.pilot.uCountermeasureChance = p[48];
    m.pilot.fCountermeasureInterval = F32(p + 52);
    m.bPilot = true;
  }
  // Leaf 5: the formation offset; a short leaf or a value that is not a number gives none.
  p = pMove->apLeaves[2] ? pMove->apLeaves[2]->pValue : nullptr;
  if (p && pfnBytes(pCtx, p) >= kMemberFormationBytes) {
    // Filled as a local first, so a rejected leaf leaves the member's own offset at its defaults.
    SOrv7MemberFormationOffset f;
    f.vOffset = {F32(p), F32(p + 4), F32(p + 8), 0.0f};
    f.fHeadingOffset = F32(p + 12);
    f.uType = p[16];
    if (std::isfinite(f.vOffset.x) && std::isfinite(f.vOffset.y) && std::isfinite(f.vOffset.z) &&
        std::isfinite(f.fHeadingOffset)) {
      m.formationOffset = f;
      m.bFormationOffset = true;
    }
  }
}

// Infinities fail as well as NaN. An empty range passes.
bool AllFinite(const float* pf, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!std::isfinite(pf[i])) return false;
  return true;
}

// The movement set-up's variant: a ground member's movement record (tag 1) or a helicopter
// member's parameter record and its unit's altitude band (tag 2). A short payload, or one with a
// value that is not a number, gives none.
void ReadMoveVariant(SOrv7MissionMember& m, const MissionMemberView& v, const void* pCtx,
                     COrv7MissionData::BytesFn pfnBytes) {
  const MissionMoveVariantView* pVariant = v.pMovement ? v.pMovement->pVariant : nullptr;
  if (!pVariant) return;
  // The payload slots are indexed by tag. Both are tried independently, and a null slot just skips
  // its part.
  const MissionLeafView* pGround = pVariant->apPayload[1];
  const uint8_t* p = pGround ? pGround->pValue : nullptr;
  if (p && pfnBytes(pCtx, p) >= kMemberGroundMoveBytes) {
    float af[9];
    for (int32_t i = 0; i < 9; ++i) af[i] = F32(p + 4 * i);
    // The maximum speed and acceleration must not be negative; the rates and angle limits may be,
    // as a minimum yaw of -30 would need.
    if (AllFinite(af, 9) && af[0] >= 0.0f && af[1] >= 0.0f) {
      SGroundMoveParam& g = m.groundMove;
      g.fMaxSpeed = af[0];
      g.fAccel = af[1];
      g.fTurnRate = af[2];
      g.fTurretRate = af[3];
      g.fYawMax = af[4];
      g.fYawMin = af[5];
      g.fPitchMax = af[6];
      g.fPitchMin = af[7];
      g.fLeadAngle = af[8];
      // The flag byte comes straight after the nine floats: 9 * 4 = 36.
      g.uFlags = p[36];
      m.bGroundMove = true;
    }
  }
  const MissionLeafView* pHeli = pVariant->apPayload[2];
  p = pHeli ? pHeli->pValue : nullptr;
  if (p && pfnBytes(pCtx, p) >= kMemberHeliBytes) {
    float af[11];
    for (int32_t i = 0; i < 11; ++i) af[i] = F32(p + 4 * i);
    if (AllFinite(af, 11) && af[1] >= 0.0f && af[2] >= 0.0f && af[3] >= 0.0f) {
      // Filled by position, so these nine values must stay in the field order of SHeliNpcParams.
      m.heli = {af[0], af[1], af[2], af[3], af[4], af[5], af[6], af[7], af[8]};
      m.bHeli = true;
      // Two zeros mean that no band is given, and a reversed pair is ignored; the helicopter
      // parameters are kept either way. 200 and 800 give a band, as do 0 and 500, but 800 and 200
      // do not.
      if ((af[9] != 0.0f || af[10] != 0.0f) && af[9] <= af[10]) {
        m.band.fMin = af[9];
        m.band.fMax = af[10];
        m.bBand = true;
      }
    }
  }
}

// A short or missing record does not stop the rest: the route, weapons, pilot and movement data
// come from other leaves and are still read, each with its own flag.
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
    // 0xFFFF becomes -1, the same answer GetMemberAircraft gives for a member without a record.
    m.nAircraft = uAircraft == 0xFFFF ? -1 : uAircraft;
    r.fRadius = F32(p + 36);
    r.nHoldValue = static_cast<int32_t>(U32(p + 40));
    r.fRange = F32(p + 44);
    r.nPathValue = static_cast<int32_t>(U32(p + 48));
    // The leader stays unsigned, so 0xFFFF remains 65535 and matches the "none" value of the
    // formation record. The hold value beside it is signed: there 0xFFFF reads as -1.
    m.formation.nLeader = U16(p + 52);
    m.formation.nHold = static_cast<int16_t>(U16(p + 54));
    std::memcpy(m.szPathName, p + 56, kMissionMemberPathBytes);
    m.szPathName[kMissionMemberPathBytes] = '\0';
    // Points into this same member, so the member must not be moved or copied afterwards. An empty
    // name is given as null.
    r.pszPathName = m.szPathName[0] ? m.szPathName : nullptr;
    m.bRecord = true;
  }
  ReadRoute(m, v, pCtx, pfnBytes);
  ReadWeaponsAndPilot(m, v, pCtx, pfnBytes);
  ReadMoveVariant(m, v, pCtx, pfnBytes);
}

}  // namespace

void COrv7MissionData::SetUnitList(const MissionUnitListView* pList, const void* pCtx, BytesFn pfnBytes) {
  // Comes before the checks, so a list that is refused leaves no units of the previous mission
  // behind.
  ClearUnits();
  if (!pList || !pList->pValue || !pList->pUnits || !pfnBytes || pfnBytes(pCtx, pList->pValue) < 2) return;
  // The count is the first two bytes. A count of 400 is cut to 310, and ids from 310 on are then
  // not found.
  const int32_t nUnits = std::min<int32_t>(U16(pList->pValue), kMissionUnits);
  m_pUnits = new SOrv7MissionUnits();
  m_pUnits->units.resize(static_cast<size_t>(nUnits));
  for (int32_t u = 0; u < nUnits; ++u) {
    const MissionUnitView& v = pList->pUnits[u];
    SOrv7MissionUnit& unit = m_pUnits->units[static_cast<size_t>(u)];
    // A unit with a short record keeps its slot and its members; GetUnitData answers null for it.
    if (v.pValue && pfnBytes(pCtx, v.pValue) >= kMissionUnitRecordBytes) {
      unit.data.nKind = v.pValue[84];
      unit.data.nModelId = static_cast<int32_t>(U32(v.pValue + 8));
      unit.data.uOption = v.pValue[85];
      unit.data.uFlags = U32(v.pValue + 20);
      unit.bData = true;
    }
    const MissionMemberListView* pMembers = v.pMembers;
    if (!pMembers || !pMembers->pValue || !pMembers->pMembers) continue;
    // Sized once before any member is read: growing the vector later would move the members and
    // break their path name pointers.
    unit.members.resize(pMembers->pValue[0]);
    for (size_t m = 0; m < unit.members.size(); ++m) ReadMember(unit.members[m], pMembers->pMembers[m], pCtx, pfnBytes);
    // The points are in place now: the routes may point at them.
    for (SOrv7MissionMember& m : unit.members)
      if (m.bRoute) m.route.pPoints = m.points.empty() ? nullptr : m.points.data();
  }
}

void COrv7MissionData::SetHeader(const uint8_t* pHeader, size_t nBytes) {
  // Cleared first, so a short header does not leave the values of an earlier one in place.
  m_fCeiling = m_fHeliGunValue = m_fHeliGunSpread = m_fStartClock = 0.0f;
  if (!pHeader || nBytes < kMissionHeaderBytes) return;
  m_fCeiling = F32(pHeader + 516);
  m_fHeliGunValue = F32(pHeader + 520);
  m_fHeliGunSpread = F32(pHeader + 528);
  // Stored as an unsigned integer, unlike the three floats above, and therefore converted, not
  // reinterpreted.
  m_fStartClock = static_cast<float>(U32(pHeader + 532));
}

// The common range check for lookups in the copied units. Before SetUnitList, or after a refused
// list, every id gives null.
const SOrv7MissionUnit* COrv7MissionData::FindUnit(int32_t nUnitId) const {
  if (!m_pUnits || nUnitId < 0 || nUnitId >= static_cast<int32_t>(m_pUnits->units.size())) return nullptr;
  return &m_pUnits->units[static_cast<size_t>(nUnitId)];
}

// Builds on FindUnit, so a bad unit id and a bad member index both end as null and the getters
// need a single test.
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

int32_t COrv7MissionData::GetMemberWeapons(int32_t nUnitId, int32_t nMember, const SOrv7MemberWeapon** ppOut) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  // Written even when the member is not found, so the caller's pointer never keeps an old value.
  if (ppOut) *ppOut = p && p->nWeapons > 0 ? p->aWeapons : nullptr;
  return p ? p->nWeapons : 0;
}

const SOrv7MemberFormationOffset* COrv7MissionData::GetMemberFormationOffset(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bFormationOffset ? &p->formationOffset : nullptr;
}

const SGroundMoveParam* COrv7MissionData::GetGroundMove(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bGroundMove ? &p->groundMove : nullptr;
}

const SHeliNpcParams* COrv7MissionData::GetHeliParams(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bHeli ? &p->heli : nullptr;
}

const SOrv7AltitudeBand* COrv7MissionData::GetUnitAltitudeBand(int32_t nUnitId) const {
  const SOrv7MissionUnit* pUnit = FindUnit(nUnitId);
  if (!pUnit) return nullptr;
  // The band is stored per member but asked per unit: the first in list order wins, and differing
  // bands of later members have no effect.
  for (const SOrv7MissionMember& m : pUnit->members)
    if (m.bBand) return &m.band;
  return nullptr;
}

const SOrv7MemberPilot* COrv7MissionData::GetMemberPilot(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bPilot ? &p->pilot : nullptr;
}

int32_t COrv7MissionData::GetMemberAircraft(int32_t nUnitId, int32_t nMember) const {
  const SOrv7MissionMember* p = FindMember(nUnitId, nMember);
  return p && p->bRecord ? p->nAircraft : -1;
}

namespace {

// Copies sizeof(T) bytes to an offset that need not be aligned. The type of v sets the width, so
// an argument of another type could overwrite neighbouring fields.
template <typename T>
void Put(uint8_t* p, size_t at, T v) {
  std::memcpy(p + at, &v, sizeof(T));
}

}  // namespace

// Reads the count from the list itself on each call, so the limit of 310 units for the copies does
// not apply here.
const ORV::MissionMemberListView* COrv7MissionUnitData::GetMemberList(int32_t nUnit) const {
  if (!m_pUnits || !m_pUnits->pValue || !m_pUnits->pUnits || nUnit < 0) return nullptr;
  const int32_t nCount = m_pUnits->pValue[0] | (m_pUnits->pValue[1] << 8);
  return nUnit < nCount ? m_pUnits->pUnits[nUnit].pMembers : nullptr;
}

// The first byte of the list is the member count: with 4, indices 0 to 3 are accepted. The result
// can still be null for a member without a value.
const uint8_t* COrv7MissionUnitData::GetMemberData(int32_t nUnit, int32_t nMember) const {
  const ORV::MissionMemberListView* pList = GetMemberList(nUnit);
  if (!pList || !pList->pValue || !pList->pMembers || nMember < 0 || nMember >= pList->pValue[0]) return nullptr;
  return pList->pMembers[nMember].pValue;
}

// Stores pointers and copies nothing. The member lookup is switched along with the tree so that
// both refer to the same mission; the records read by SetUnitList stay as they are.
void COrv7MissionData::SetTree(const ORV::COrv7MissionDataTree* pTree) {
  m_pTree = pTree;
  m_unitData.SetUnitList(pTree ? pTree->GetUnitList() : nullptr);
}

const uint8_t* COrv7MissionData::GetRoot() const { return m_pTree ? m_pTree->GetHeader() : nullptr; }
const ORV::MissionGroupListView* COrv7MissionData::GetGroupList() const {
  return m_pTree ? m_pTree->GetRoot().pGroups : nullptr;
}
int32_t COrv7MissionData::GetGroupCount() const { return m_pTree ? static_cast<int32_t>(m_pTree->GetGroupCount()) : 0; }
const uint8_t* COrv7MissionData::GetGroupHeader(int32_t nIndex) const {
  // The count is 0 without a tree, so this range check also guards the use of m_pTree below.
  // GetPhase works the same way.
  if (nIndex < 0 || nIndex >= GetGroupCount()) return nullptr;
  const ORV::MissionGroupView* p = m_pTree->GetGroup(static_cast<uint32_t>(nIndex));
  return p ? p->pValue : nullptr;
}
const ORV::MissionUnitListView* COrv7MissionData::GetUnitList() const { return m_pTree ? m_pTree->GetUnitList() : nullptr; }
const ORV::MissionFlagListView* COrv7MissionData::GetFlagList() const { return m_pTree ? m_pTree->GetFlagList() : nullptr; }
int32_t COrv7MissionData::GetPhaseCount() const { return m_pTree ? static_cast<int32_t>(m_pTree->GetPhaseCount()) : 0; }
const ORV::MissionPhaseView* COrv7MissionData::GetPhase(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= GetPhaseCount()) return nullptr;
  return m_pTree->GetPhase(static_cast<uint32_t>(nIndex));
}

// Changes nothing offline or in a mission not listed. The order entry edits set fixed values or
// clear bits, so running them twice leaves the same bytes. This object itself is not modified.
void COrv7MissionData::ApplyOnlineUnitAdjustments(IOrv7UnitAdjustTarget& target) const {
  if (!COrv7PlayMode::IsOnline()) return;
  constexpr float kDegrees = 0.017453292f;
  // A move entry (kind 0): the point, offset 36 cleared, the heading, byte 68 cleared and bit 0
  // of byte 69 cleared.
  auto move = [&](int32_t nUnit, int32_t nList, int32_t nEntry, float x, float y, float z, float fHeading) {
    size_t n = 0;
    uint8_t* p = target.GetOrderEntry(nUnit, nList, nEntry, 0, &n);
    // Byte 69 is the last one touched, hence 70. As n starts at 0, an entry whose size is not
    // reported is left alone.
    if (!p || n < 70) return;
    // The heading is given in degrees and stored in radians: 140 becomes about 2.443.
    Put(p, 4, x), Put(p, 8, y), Put(p, 12, z), Put(p, 36, 0.0f), Put(p, 40, fHeading * kDegrees);
    p[68] = 0;
    p[69] = static_cast<uint8_t>(p[69] & ~0x1u);
  };
  auto kind4 = [&](int32_t nUnit, int32_t nList, int32_t nEntry) {
    size_t n = 0;
    uint8_t* p = target.GetOrderEntry(nUnit, nList, nEntry, 4, &n);
    // Byte 8 is the last one written, so 9 bytes are enough.
    if (!p || n < 9) return;
    Put<int32_t>(p, 0, 65591);
    p[4] = 1;
    p[8] = 0;
  };
  switch (COrv7PlayMode::GetCurrentMissionId()) {
    case 100: target.SetMembersValueAndRadius(34, 0.0f); break;
    case 108:
      for (int32_t u : {24, 28, 32}) target.SetMembersValueAndRadius(u, 3.0f);
      break;
    case 109:
      for (int32_t u : {24, 27, 30}) target.SetMembersValueAndRadius(u, 3.0f);
      target.SetMembersSecondValue(22, 0.0f);
      break;
    case 200: {
      size_t n = 0;
      uint8_t* p = target.GetOrderEntry(177, 3, 1, 7, &n);
      // The flags are a 4-byte word at offset 16, so the entry must reach 20 bytes. Clearing 0x80
      // keeps the other bits: 0xC1 becomes 0x41.
      if (p && n >= 20) {
        uint32_t u;
        std::memcpy(&u, p + 16, 4);
        u &= ~0x80u;
        std::memcpy(p + 16, &u, 4);
      }
      break;
    }
    case 202:
      // Three units get points close together at the same height of 600, with headings within a
      // degree of each other.
      move(81, 3, 0, -12543.0f, 600.0f, 16123.0f, 140.0f);
      move(82, 3, 0, -12621.0f, 600.0f, 16173.0f, 139.0f);
      move(83, 3, 0, -12559.0f, 600.0f, 16191.0f, 141.0f);
      kind4(29, 6, 4);
      kind4(30, 6, 4);
      kind4(51, 0, 19);
      break;
    case 208: move(116, 3, 0, 7136.27f, 1760.0f, -2936.25f, -16.31f); break;
    case 300: target.SetMembersValueAndRadius(30, 0.0f); break;
    default: break;
  }
}
