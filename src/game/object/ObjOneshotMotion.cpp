#include "game/object/ObjOneshotMotion.h"

#include <cmath>
#include <initializer_list>

#include "engine/motion/MotionSet.h"
#include "engine/motion/MotionSetHandles.h"
#include "engine/motion/tree/MotionNode_Oneshot.h"
#include "engine/motion/tree/MotionPlayer.h"
#include "engine/motion/tree/QuatMath.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

// Motion 0 of the handle's set on the one-shot, driven by frames: the set joins the library only
// while the clip is looked up (the node keeps the clip). The handle played, or 0.
uint32_t PlayHandleSet(COrv7MotionPlayer* pPlayer, COrv7MotionNode_Oneshot* pNode, int32_t nSet, int32_t nKeepRoot) {
  const uint32_t uHandle = static_cast<uint32_t>(nSet);
  MotionSet* pSet = MotionSetHandles::Resolve(uHandle);
  if (!pPlayer || !pNode || !pSet) return 0;
  const int32_t nIndex = pPlayer->m_library.AddSet(pSet);
  if (nIndex < 0) return 0;
  pNode->PlayByIndex(nIndex, 0, false, 0.0f, 1.0f, 0);
  pNode->m_bFrameOverride = 1;
  pNode->m_bKeepRoot = nKeepRoot != 0 ? 1 : 0;
  pNode->SetOverrideFrame(0.0f);
  pPlayer->m_library.RemoveLastSet();
  return pNode->m_pClip ? uHandle : 0;
}

// The one-shot lets go of a clip whose set was released.
void DropStale(COrv7MotionNode_Oneshot* pNode, uint32_t* puHandle) {
  if (*puHandle == 0 || MotionSetHandles::Resolve(*puHandle)) return;
  *puHandle = 0;
  if (pNode) pNode->Play(nullptr, false, 0.0f, 1.0f, 0);
}

bool FiniteTransform(const LocalTransform& t) {
  for (float v : {t.qRotation.x, t.qRotation.y, t.qRotation.z, t.qRotation.w, t.vTranslation.x, t.vTranslation.y,
                  t.vTranslation.z})
    if (!std::isfinite(v)) return false;
  return true;
}

// Rotation rows of a quaternion (x, y, z, w), normalised first; identity for a zero one.
void RowsFromQuaternion(zylib::Matrix34* pOut, const zylib::Vector4& q0) {
  const float n = std::sqrt(q0.x * q0.x + q0.y * q0.y + q0.z * q0.z + q0.w * q0.w);
  const zylib::Vector4 q = n > 0.0f ? zylib::Vector4{q0.x / n, q0.y / n, q0.z / n, q0.w / n}
                                    : zylib::Vector4{0.0f, 0.0f, 0.0f, 1.0f};
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  pOut->row[0] = {1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f};
  pOut->row[1] = {2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f};
  pOut->row[2] = {2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f};
}

// The one-shot at the frame; its root pose becomes the object's locator. False without a clip.
bool FollowOneshot(COrv7ObjBase* pObj, COrv7MotionNode_Oneshot* pNode, float fFrame) {
  if (!pNode || !pNode->m_pClip || !std::isfinite(fFrame)) return false;
  pNode->SetOverrideFrame(fFrame);
  LocalTransform root = motion::Identity();
  pNode->GetRootTransform(&root);
  if (!FiniteTransform(root)) return false;
  RowsFromQuaternion(&pObj->m_next.m_mtxRotation, root.qRotation);
  pObj->m_next.m_vPosition = {root.vTranslation.x, root.vTranslation.y, root.vTranslation.z, 1.0f};
  pObj->m_current.Assign(pObj->m_next);
  return true;
}


}  // namespace ORV
