/*
 * Carries the mission's records over to a live object. Apply turns the member and attachment
 * records into attribute flags, draw class, hit points and model mode, and ends by placing the
 * object at a node of its parent. The member record and the route have to be set before it, since
 * it does nothing without the first and reads the first two points of the second. The records are
 * only pointed to, never freed here. The weapon entries take no part in Apply; the two ground
 * weapon queries scan them.
 */
#include "game/object/core/ObjMissionData.h"

#include <cmath>

#include "engine/model/Actor.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayRecord.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjWorld.h"

namespace ORV {

void COrv7Obj_MissionData::Clear() {
  m_pRoute = nullptr;
  m_pMember = nullptr;
  m_pAttach = nullptr;
  m_pFirstPoint = nullptr;
  m_fRouteSpeed = m_fRouteHeight = 0.0f;
  m_uRouteFlags = 0;
  for (SFlightWeaponEntry& e : m_aWeaponEntries) e = SFlightWeaponEntry{};
}

// A route without points is still stored, but the first point, speed, height and flags keep their
// earlier values, which are null and zero after Clear.
void COrv7Obj_MissionData::SetRoute(const SOrv7RouteRecord* pRoute) {
  m_pRoute = pRoute;
  if (!pRoute || pRoute->nPoints <= 0 || !pRoute->pPoints) return;
  m_pFirstPoint = &pRoute->pPoints[0];
  m_fRouteSpeed = pRoute->abHas[0] ? pRoute->fSpeed : 0.0f;
  m_fRouteHeight = pRoute->abHas[1] ? pRoute->fHeight : 0.0f;
  m_uRouteFlags = pRoute->abHas[2] ? pRoute->uFlags : 0u;
}

bool COrv7Obj_MissionData::HasGroundWeapon() const {
  for (const SFlightWeaponEntry& e : m_aWeaponEntries)
    if (e.bPresent && (e.nWeaponClass == 6 || e.nWeaponClass == 10)) return true;
  return false;
}

// Speed of the first present entry of class 6 or 10, the same test as HasGroundWeapon, converted
// from km/h to m/s: 3600 gives 1000. Without such an entry it is 0.
float COrv7Obj_MissionData::GetGroundWeaponSpeed() const {
  for (const SFlightWeaponEntry& e : m_aWeaponEntries)
    if (e.bPresent && (e.nWeaponClass == 6 || e.nWeaponClass == 10)) return e.fProjectileSpeed * 0.2777778f;
  return 0.0f;
}

void COrv7Obj_MissionData::Apply(COrv7ObjBase* pObj) {
  const SOrv7MemberRecord* m = m_pMember;
  if (!pObj || !m) return;
  COrv7Obj_Attribute& a = pObj->m_attribute;
  // Comes first because the steps below only add flag bits, and some of them test bits that they
  // do not set themselves.
  a.ApplyCategoryFlags(pObj);
  const COrv7MissionData* pData = COrv7MissionData::GetInstance();
  // Looked up once and kept; an attachment already set wins. Without one uAttach is 0, so its flag
  // tests all fail.
  if (!m_pAttach && pData) m_pAttach = pData->GetMemberAttach(pObj->m_nUnitId, pObj->m_nMemberIndex);
  const SOrv7AttachRecord* pAttach = m_pAttach;
  const uint32_t uAttach = pAttach ? pAttach->uFlags : 0u;
  if (m_pFirstPoint && (m_pFirstPoint->uFlags & 0x1u) != 0) a.m_uFlags |= 0x20u;
  if ((m->uFlags & 0x1u) != 0) a.m_uFlags |= 0x100u;
  if (m_pRoute && m_pRoute->nPoints > 1 && m_pRoute->pPoints && (m_pRoute->pPoints[1].uFlags & 0x2u) != 0)
    a.m_uFlags |= 0x10u;
  if (pObj->m_nCategory == 11 || (uAttach & 0x1u) != 0) a.m_uFlags |= 0x200u;
  if ((m->uFlags & 0x100u) != 0) {
    a.m_nHoldWord = m->nHoldValue;
    a.m_uFlags |= 0x8000000u;
  }
  if ((uAttach & 0x20u) != 0) a.m_uFlags |= 0x1000000u;
  if ((uAttach & 0x8u) != 0) a.m_uFlags |= 0x20000000u;
  if ((uAttach & 0x10u) != 0) a.m_uFlags |= 0x40000000u;
  if ((uAttach & 0x40u) != 0) a.m_uFlags |= 0x400000u;

  if (pObj->GetActor()) {
    const int32_t c = pObj->m_nCategory;
    // Needs the 0x20 bit from the first route point above. The order decides: a category 5 object
    // with that bit gets class 0, not 1.
    if (pObj->IsPlayer() || (a.m_uFlags & 0x20u) != 0 || c == 2 || c == 11) a.m_nDrawClass = 0;
    else if (c == 4 || c == 5 || c == 6 || c == 8) a.m_nDrawClass = 1;
    else a.m_nDrawClass = (a.m_uFlags & 0x8u) != 0 ? 2 : 3;
  }

  // Radar class: 3 is not on radar; 1 (or 0 with member flag 0x1) is also listed.
  if (m->uRadarClass != 3) {
    a.m_uFlags |= 0x40u;
    if (m->uRadarClass == 1 || (m->uRadarClass == 0 && (m->uFlags & 0x1u) != 0)) a.m_uFlags |= 0x80u;
  }

  // From the unit's data. The unit keeps no alert state yet, so its two alert tests (0x2000,
  // 0x1000) never hold.
  if (int32_t nUnit = 0; ObjWorld().GetUnitId(pObj->m_nUnitId, &nUnit)) {
    if (const SOrv7UnitDataRecord* u = pData ? pData->GetUnitData(nUnit) : nullptr) {
      if (pData->GetUnitTeam(nUnit) == 0) a.m_uFlags |= 0x2000000u;
      if ((u->uFlags & 0x20u) != 0) a.m_uFlags |= 0x8000u;
      if (u->nKind == 4) a.m_uFlags |= 0x10000u;
    }
    if (m->uUnitKind == 6 && (a.m_uFlags & 0x2000u) == 0) a.m_uFlags |= 0x400u;
  }

  if ((m->uFlagByte & 0x40u) != 0) a.m_auExtra[0] |= 0x1u;
  if ((uAttach & 0x80000000u) != 0) a.m_auExtra[0] |= 0x2u;
  if ((m->uFlagByte & 0x4u) != 0) a.m_auExtra[1] |= 0x4u;
  a.m_nWorking = a.m_nWorkingReset = m->uScore;
  a.m_fRate = m->fAttributeRate;
  a.m_anWords[2] = m->uValue16;
  if (m->uDestroyMode == 1) a.SetDestroyEffectScale(m->fDestroyScale);
  else if (m->uDestroyMode == 2) a.m_uFlags |= 0x100000u;
  a.m_afMember[2] = m->afExtra[0];
  a.m_afMember[3] = m->afExtra[1];
  a.m_anWords[0] = m->uExtraByte;

  float fHp = m->fHitPoints;
  // Only objects with this control bit scale with difficulty, and before SetMaxHp takes the value:
  // 1000 becomes 500 at difficulty 0, 1500 at 2 and stays 1000 otherwise.
  if ((a.m_uControl & 0x10u) != 0) {
    const int32_t nDifficulty = COrv7PlayRecord::GetDifficulty();
    if (nDifficulty == 0) fHp *= 0.5f;
    else if (nDifficulty == 2) fHp *= 1.5f;
  }
  pObj->m_life.SetMaxHp(fHp);

  // The record's mode numbers are not the actor's: 0 and 1 both give actor mode 0, 1 with a fixed
  // radius as well, and 2 gives actor mode 1. A player gets mode 1 whatever the record says.
  if (pObj->IsPlayer()) {
    pObj->m_model.SetActorMode(1);
  } else if (m->uModelMode == 0) {
    pObj->m_model.SetActorMode(0);
  } else if (m->uModelMode == 1) {
    pObj->m_model.SetRadius(m->fRadius);
    pObj->m_model.SetActorMode(0);
  } else if (m->uModelMode == 2) {
    pObj->m_model.SetActorMode(1);
  }

  // Reads m_pAttach and the 0x400000 bit, so it has to follow the steps that set them.
  PlaceAtParentNode(pObj);
  if (pAttach) a.m_uNameKey = pAttach->uNameKey;
  if (pObj->m_pFlight && !pObj->IsPlayer() && !pObj->IsBot()) {
    a.m_pszPathName = m->pszPathName;
    a.m_nPathValue = m->nPathValue;
  }
}

void COrv7Obj_MissionData::PlaceAtParentNode(COrv7ObjBase* pObj) {
  if (!pObj || !m_pAttach || m_pAttach->nNode == -1) return;
  COrv7ObjBase* pParent = pObj->m_pParent;
  // With this bit the unit's leader replaces the parent. An object without a flight component then
  // has no parent and is not placed.
  if ((pObj->m_attribute.m_uFlags & 0x400000u) != 0) {
    pParent = nullptr;
    if (pObj->m_pFlight) {
      // The leader: member 0 of the owner's unit.
      pParent = ObjWorld().GetUnitMemberObj(pObj->m_nUnitId, 0);
    }
  }
  const COrv7Actor* pActor = pParent ? pParent->GetActor() : nullptr;
  if (!pActor) return;
  zylib::Matrix44* pNode = nullptr;
  if (pActor->GetAttachPointMatrices(0, &pNode, m_pAttach->nNode, 1, -1, 0, 1) < 1 || !pNode) return;
  const zylib::Vector4& f = pNode->row[2];
  // Only the heading is taken from the node, so the object stands upright even on a tilted one. A
  // node facing +x gives c = 0, s = 1 and a forward row of (1, 0, 0). The result goes into the
  // next pose, not the current one.
  const float fYaw = std::atan2(f.x, f.z);
  const float c = std::cos(fYaw), s = std::sin(fYaw);
  pObj->m_next.m_vPosition = {pNode->row[3].x, pNode->row[3].y, pNode->row[3].z, 1.0f};
  zylib::Matrix34& r = pObj->m_next.m_mtxRotation;
  r.row[0] = {c, 0.0f, -s, 0.0f};
  r.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
  r.row[2] = {s, 0.0f, c, 0.0f};
}

}  // namespace ORV
