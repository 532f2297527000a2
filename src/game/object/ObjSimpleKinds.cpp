/*
 * Gives the thin object kinds their kind and category codes and the small per-update work they add
 * to COrv7ObjBase. The ring and the bullet fetch the player from the current object manager on
 * each logic update and place or destroy nothing without one. The skinned cut-scene object owns a
 * motion player and a cross-fade: ReturnToIdleMotion has to build them before PlayOneshotMotion
 * and SetMotionProgress take effect, and ApplyPose evaluates them as the model's pose hook.
 * COrv7ObjDesc pairs a pointer with a serial number, so a holder can tell whether the object is
 * still the one it stored.
 */
#include "game/object/ObjSimpleKinds.h"

#include <algorithm>
#include <cmath>

#include "core/math/Rotation.h"
#include "engine/model/Actor.h"
#include "engine/model/ActorModel.h"
#include "engine/motion/tree/MotionNode_Crossfade.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/QuatMath.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjManager.h"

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
  // Squares are compared, so no root is needed: the limit is 110 * 110 = 12100, and a player 100
  // off in x and 40 in z gives 11600, which is inside.
  if (fDist2 <= kRadius * kRadius) Destroy(kPassedCause, 0.0f);
}

// One record serves every bullet; a change made through the returned reference reaches all of them
// at their next update.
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
  // The clock has already moved on, so time without a player or a followed object still counts
  // toward the approach.
  if (!pPlayer || !m_pFollowed) return;
  const zylib::Vector4& a = pPlayer->GetPosition();
  const zylib::Vector4& b = m_pFollowed->GetPosition();
  zylib::Vector4 d = {b.x - a.x, b.y - a.y, b.z - a.z, 0.0f};
  // With both at one point there is no direction to normalize; the last direction and pose stay.
  if (d.Length3() == 0.0f) return;
  d.Normalize3();
  m_vDirection = d;
  const STuning& t = Tuning();
  // With duration 2, range 300 and minimum 50, an elapsed time of 0.5 gives 0.75 * 300 + 50 = 275,
  // and 2 gives 50. A zero duration gives the minimum at once instead of dividing by it.
  const float fDist = (t.fDuration != 0.0f ? 1.0f - m_fElapsed / t.fDuration : 0.0f) * t.fRange + t.fMinimum;
  // The pitch is negative when the followed object is above the player. The clamp keeps a rounded
  // 1.0000001 out of asin, which would return NaN.
  Rotate({-std::asin(std::clamp(d.y, -1.0f, 1.0f)), std::atan2(d.x, d.z), 0.0f, 0.0f}, true);
  // The direction runs from the player to the followed object, so subtracting it moves the shell
  // back toward the player.
  SetNextPosition({b.x - d.x * fDist, b.y - d.y * fDist, b.z - d.z * fDist, 1.0f});
}

COrv7ObjRtdRigid::COrv7ObjRtdRigid() {
  m_nKind = kObjKindRtdRigid;
  m_nCategory = kObjCategoryGround;
}

COrv7ObjRtdSkin::COrv7ObjRtdSkin() {
  m_nKind = kObjKindRtdSkin;
  m_nCategory = kObjCategoryGround;
}

COrv7ObjRtdSkin::~COrv7ObjRtdSkin() { FreeMotion(); }

void COrv7ObjRtdSkin::FreeMotion() {
  // The hook is cleared only while it is still this object, so one set by somebody else stays in
  // place.
  if (m_model.m_pPoseHook == this) m_model.m_pPoseHook = nullptr;
  delete m_pCrossfade;  // and its two one-shots
  m_pCrossfade = nullptr;
  // The nodes were built over this player, so it goes after them. Nulling the pointers lets the
  // destructor run this again after Release.
  delete m_pPlayer;
  m_pPlayer = nullptr;
  m_bPlaying = 0;
}

void COrv7ObjRtdSkin::Release() {
  COrv7ObjBase::Release();
  FreeMotion();
}

void COrv7ObjRtdSkin::ReturnToIdleMotion() {
  COrv7Actor* pActor = GetActor();
  if (!pActor) return;
  if (!m_pCrossfade) {
    m_pPlayer = new COrv7MotionPlayer();
    m_pPlayer->Bind(pActor);
    // The library takes the active set of the first existing slot. Without that slot or its state
    // the nodes are still built, with no set added.
    const COrv7ActorModel* pSlot = pActor->GetSlot(pActor->FirstExistingSlot());
    if (pSlot && pSlot->m_pState) m_pPlayer->m_library.AddSet(pSlot->m_pState->GetActiveSet());
    m_pCrossfade = new COrv7MotionNode_Crossfade(m_pPlayer, new COrv7MotionNode_Oneshot(m_pPlayer, false),
                                                 new COrv7MotionNode_Oneshot(m_pPlayer, false));
  }
  m_model.m_pPoseHook = this;
}

COrv7MotionNode_Oneshot* COrv7ObjRtdSkin::GetCurrentOneshot() const {
  // The downcast relies on ReturnToIdleMotion, which gives the cross-fade two one-shots and no
  // other kind of node.
  return m_pCrossfade ? static_cast<COrv7MotionNode_Oneshot*>(m_pCrossfade->GetNextNode()) : nullptr;
}

bool COrv7ObjRtdSkin::PlayOneshotMotion(const char* pName, float fBlendTime, bool bFollow) {
  if (!m_pCrossfade || !pName) return false;
  // This comes before the node is fetched, so the motion goes to the node that is next once the
  // fade has started. A zero, negative or NaN blend time starts no fade.
  if (std::isfinite(fBlendTime) && fBlendTime > 0.0f) m_pCrossfade->StartCrossfade(fBlendTime, false);
  COrv7MotionNode_Oneshot* pNode = GetCurrentOneshot();
  if (!pNode) return false;
  pNode->PlayByName(pName, false, 0.0f, 1.0f, 0);
  m_bFollow = bFollow ? 1 : 0;
  m_bPlaying = pNode->m_pClip ? 1 : 0;
  return m_bPlaying != 0;
}

void COrv7ObjRtdSkin::SetMotionProgress(float fTime, const zylib::Vector4& vOffset, const zylib::Matrix34* pRotation) {
  COrv7MotionNode_Oneshot* pNode = GetCurrentOneshot();
  if (!pNode || !std::isfinite(fTime)) return;
  pNode->SetTime(fTime);
  const COrv7ObjManager* pManager = CurrentObjManager();
  const COrv7ObjBase* pPlayer = pManager ? pManager->GetPlayerObj() : nullptr;
  if (m_bFollow) {
    // While following, the offset and the matrix are ignored.
    if (pPlayer) m_next.Assign(pPlayer->m_current);
  } else {
    LocalTransform root = motion::Identity();
    pNode->GetRootTransform(&root);
    const zylib::Vector4& t = root.vTranslation;
    if (std::isfinite(t.x) && std::isfinite(t.y) && std::isfinite(t.z))
      m_next.m_vPosition = {t.x + vOffset.x, t.y + vOffset.y, t.z + vOffset.z, 1.0f};
    if (pRotation) {
      m_next.m_mtxRotation = *pRotation;
    } else {
      const zylib::Vector4& q = root.qRotation;
      // The root rotation is brought to unit length first: (0, 0, 0, 2) becomes (0, 0, 0, 1). A
      // zero or non-finite length leaves the next rotation as it was.
      const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
      if (std::isfinite(n) && n > 0.0f) zylib::QuaternionToMatrix34(&m_next.m_mtxRotation, {q.x / n, q.y / n, q.z / n, q.w / n});
    }
  }
  UpdateTransform(false);
  // The step is fixed, so the fade's progress depends on the number of calls and not on how far
  // fTime moved.
  m_pCrossfade->Advance(kProgressStep);
}

void COrv7ObjRtdSkin::ApplyPose(COrv7PoseBuffer& pose) {
  if (m_pCrossfade) m_pCrossfade->Evaluate(pose);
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
  // Remembered because Get may ask the factory again only about objects that were its own; for
  // others the serial is the sole test.
  m_bFromHeap = COrv7Obj_FactoryBase::Owns(pObj);
}

COrv7ObjBase* COrv7ObjDesc::Get() const {
  if (!m_pObj) return nullptr;
  // A destroyed object of the heap is not read again.
  if (m_bFromHeap && !COrv7Obj_FactoryBase::Owns(m_pObj)) return nullptr;
  return m_pObj->m_nSerial == m_nSerial ? m_pObj : nullptr;
}

}  // namespace ORV
