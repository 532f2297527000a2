/*
 * Finds the object a bail-out starts from, takes its starting pose and speed from there, then
 * steps the fall and the looping motion. Activate reads the source once and fills m_next and
 * m_vFallVelocity; UpdateLogic works from those alone, so the source may vanish during the fall.
 * When no source is found, m_bFalling stays 0 and just the motion plays.
 */
#include "game/object/ObjBailout.h"

#include <cmath>
#include <cstring>

#include "core/Clock.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "game/camera/CameraParameter.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitManager.h"

namespace ORV {

COrv7ObjBailout::COrv7ObjBailout() {
  m_nKind = kObjKindBailout;
  m_nCategory = kObjCategoryBailout;
}

float COrv7ObjBailout::GetDrag() {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->m_fBailoutDrag : 0.0f;
}

float COrv7ObjBailout::GetEjectionSpeed() {
  const COrv7CameraParameter* p = COrv7CameraParameter::GetInstance();
  return p ? p->m_fBailoutEjectionSpeed : 0.0f;
}

void COrv7ObjBailout::BindComponents() {
  COrv7ObjBase::BindComponents();
  m_model.SetActorMode(2);
  // Cleared after the base call, which can apply the category's flags and could set them again.
  // Any one of these bits makes IsFlag10Target return false.
  m_attribute.m_uFlags &= ~(0x400000u | 0x2000u | 0x1000u | 0x800u);
  m_fMotionTime = 0.0f;
}

namespace {
float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof f);
  return f;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

void COrv7ObjBailout::TakeSourceFromUnit() {
  const COrv7Unit* pUnit = COrv7UnitManager::GetInstance().GetUnit(m_nUnitId);
  if (!pUnit) return;
  const COrv7Unit_MainOrder& order = pUnit->m_mainOrder;
  const int32_t nLists = order.GetListCount();
  for (int32_t i = 0; i < nLists; ++i)
    for (int32_t j = 0, n = order.GetStepCount(i); j < n; ++j) {
      if (order.GetStepKind(i, j) != COrv7Unit_OrderBase::kAppear) continue;
      // The first appear step decides: with position kind 1 it names the source and the offset.
      const uint8_t* p = order.GetStepData(i, j, COrv7Unit_OrderBase::kAppearBytes);
      if (p && p[68] == 1) SetSource(ReadU16(p + 62), ReadU16(p + 64), {ReadFloat(p + 4), ReadFloat(p + 8), ReadFloat(p + 12), 0.0f});
      return;
    }
}

void COrv7ObjBailout::Activate() {
  COrv7ObjBase::Activate();
  m_bFalling = 0;
  if (!m_bHasSource) TakeSourceFromUnit();
  const COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pSource =
      m_bHasSource && pManager ? pManager->GetUnitMemberObj(m_nSourceUnit, m_nSourceMember) : nullptr;
  if (pSource) {
    const zylib::Matrix34& r = pSource->m_current.m_mtxRotation;
    const zylib::Vector4& o = m_vSourceOffset;
    const zylib::Vector4& p = pSource->m_current.m_vPosition;
    m_next.m_mtxRotation = r;
    // The offset runs along the source's axes, which are the matrix rows: offset (0, 2, 0) starts
    // the crew member two units along row 1.
    m_next.m_vPosition = {p.x + o.x * r.row[0].x + o.y * r.row[1].x + o.z * r.row[2].x,
                          p.y + o.x * r.row[0].y + o.y * r.row[1].y + o.z * r.row[2].y,
                          p.z + o.x * r.row[0].z + o.y * r.row[1].z + o.z * r.row[2].z, 1.0f};
    const float s = GetEjectionSpeed();
    const zylib::Vector4& v = pSource->m_vVelocity;
    // With s = 20 and a level source flying 100 along z, the fall starts with velocity (0, 20,
    // 100).
    m_vFallVelocity = {r.row[1].x * s + v.x, r.row[1].y * s + v.y, r.row[1].z * s + v.z, 0.0f};
    m_bFalling = 1;
  }
  m_fMotionTime = 0.0f;
}

void COrv7ObjBailout::UpdateLogic(float fDelta, int32_t /*nWord*/) {
  if (m_bFalling) {
    zylib::Vector4& p = m_next.m_vPosition;
    // The position moves with the old velocity before drag and gravity change it. With drag 0.5,
    // fDelta 0.1 and a y speed of 20, y rises by 2 and the speed drops by (10 + 10) * 0.1 to 18.
    p.x += m_vFallVelocity.x * fDelta;
    p.y += m_vFallVelocity.y * fDelta;
    p.z += m_vFallVelocity.z * fDelta;
    const float k = GetDrag();
    m_vFallVelocity.x -= m_vFallVelocity.x * k * fDelta;
    m_vFallVelocity.y -= (m_vFallVelocity.y * k + kGravity) * fDelta;
    m_vFallVelocity.z -= m_vFallVelocity.z * k * fDelta;
  }
  COrv7Actor* pActor = GetActor();
  if (!pActor) return;
  const COrv7ActorModel* pModel = pActor->GetSlot(0);
  const float fLength = pModel ? static_cast<float>(pModel->GetLongestClip()) * 0.033333335f : 0.0f;
  // Wraps the time at 30 frames a second: a 60-frame clip lasts 2 s, so 5 s becomes 1 s. A length
  // of 0 skips the division.
  if (fLength > 0.0f && m_fMotionTime > fLength) m_fMotionTime -= std::floor(m_fMotionTime / fLength) * fLength;
  pActor->SetAllTrackFrames(m_fMotionTime * 29.999998f, 0xC000u, -1);
  m_fMotionTime += CGlobalTimer::GetInstance().m_fFrameDelta;
}

}  // namespace ORV
