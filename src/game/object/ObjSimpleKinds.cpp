#include "game/object/ObjSimpleKinds.h"

#include <algorithm>
#include <cmath>

#include "game/object/ConeRadarManager.h"
#include "game/object/ObjFactory.h"
#include "game/object/ObjManager.h"

namespace ORV {

COrv7ObjEffect::COrv7ObjEffect() {
  m_nKind = kObjKindEffect;
  m_nCategory = kObjCategoryEffect;
}

void COrv7ObjEffect::BindComponents() {
  COrv7ObjBase::BindComponents();
  m_model.SetActorMode(2);
}

COrv7ObjRing::COrv7ObjRing() {
  m_nKind = kObjKindRing;
  m_nCategory = kObjCategoryRing;
}

void COrv7ObjRing::UpdateLogic(float /*fDelta*/, int32_t /*nWord*/) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayer) return;
  const zylib::Vector4& a = GetPosition();
  const zylib::Vector4& b = pPlayer->GetPosition();
  const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  const bool bSame = std::fabs(dx) < zylib::kTinyThreshold && std::fabs(dy) < zylib::kTinyThreshold &&
                     std::fabs(dz) < zylib::kTinyThreshold;
  const float fDist2 = bSame ? 0.0f : dx * dx + dy * dy + dz * dz;
  if (fDist2 <= kRadius * kRadius) Destroy(kPassedCause, 0.0f);
}

COrv7ObjBullet::STuning& COrv7ObjBullet::Tuning() {
  static STuning s;
  return s;
}

COrv7ObjBullet::COrv7ObjBullet() {
  m_nKind = kObjKindBullet;
  m_nCategory = kObjCategoryBullet;
}

void COrv7ObjBullet::BindComponents() {
  COrv7ObjBase::BindComponents();
  m_model.SetActorMode(2);
  m_attribute.m_uFlags |= 0x8u;
  m_attribute.m_nDrawClass = 0;
  const COrv7ObjManager* pManager = CurrentObjManager();
  m_pFollowed = pManager ? pManager->FindObjByName(kFollowedName) : nullptr;
}

void COrv7ObjBullet::Activate() {
  COrv7ObjBase::Activate();
  m_fElapsed = 0.0f;
}

void COrv7ObjBullet::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  m_fElapsed += fDelta;
  const COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (!pPlayer || !m_pFollowed) return;
  const zylib::Vector4& a = pPlayer->GetPosition();
  const zylib::Vector4& b = m_pFollowed->GetPosition();
  zylib::Vector4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  if (d.Length3() == 0.0f) return;
  d.Normalize3();
  m_vDirection = d;
  const STuning& t = Tuning();
  const float fDist = (t.fDuration != 0.0f ? 1.0f - m_fElapsed / t.fDuration : 0.0f) * t.fRange + t.fMinimum;
  Rotate({-std::asin(std::clamp(d.y, -1.0f, 1.0f)), std::atan2(d.x, d.z), 0.0f, 0.0f}, true);
  SetNextPosition({b.x - d.x * fDist, b.y - d.y * fDist, b.z - d.z * fDist, 1.0f});
}

COrv7ObjRtdRigid::COrv7ObjRtdRigid() {
  m_nKind = kObjKindRtdRigid;
  m_nCategory = kObjCategoryGround;
}

COrv7ObjConeRadarEffect::COrv7ObjConeRadarEffect() {
  m_nKind = kObjKindConeRadarEffect;
  m_current.m_mtxRotation.SetIdentity();
}

COrv7ObjConeRadarEffect::COrv7ObjConeRadarEffect(const ::COrv7ConeRadar& cone, const zylib::CZyLocator& locator,
                                                 float fCeiling, float fScale)
    : COrv7ObjConeRadarEffect() {
  m_current.m_vPosition = {cone.fX, cone.fBaseAltitude, cone.fZ, 1.0f};
  m_fTopRadius = cone.fRadiusAtHeight;
  m_fBaseRadius = cone.fRadiusAtBase;
  m_coneLocator = locator;
  m_fCeiling = fCeiling;
  m_fScale = fScale;
}

void COrv7ObjDesc::Set(COrv7ObjBase* pObj) {
  m_pObj = pObj;
  m_nSerial = pObj ? pObj->m_nSerial : 0;
  m_bFromHeap = COrv7Obj_Factory::Owns(pObj);
}

COrv7ObjBase* COrv7ObjDesc::Get() const {
  if (!m_pObj) return nullptr;
  // A destroyed object of the heap is not read again.
  if (m_bFromHeap && !COrv7Obj_Factory::Owns(m_pObj)) return nullptr;
  return m_pObj->m_nSerial == m_nSerial ? m_pObj : nullptr;
}

}  // namespace ORV
