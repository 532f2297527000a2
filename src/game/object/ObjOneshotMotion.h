// One-shot motions played from a registered motion-set handle and driven by frames: the door
// gunner's figure and gun and the soldier use them for scripted actions.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "engine/motion/LocalTransform.h"

namespace ORV {

class COrv7MotionNode_Oneshot;
class COrv7MotionPlayer;
class COrv7ObjBase;

// Motion 0 of the handle's set on the one-shot, driven by frames: the set joins the library only
// while the clip is looked up (the node keeps the clip). The handle played, or 0.
uint32_t PlayHandleSet(COrv7MotionPlayer* pPlayer, COrv7MotionNode_Oneshot* pNode, int32_t nSet, int32_t nKeepRoot);
// The one-shot lets go of a clip whose set was released (the handle becomes 0).
void DropStale(COrv7MotionNode_Oneshot* pNode, uint32_t* puHandle);
bool FiniteTransform(const LocalTransform& t);
// Rotation rows of a quaternion (x, y, z, w), normalised first; identity for a zero one.
void RowsFromQuaternion(zylib::Matrix34* pOut, const zylib::Vector4& q0);
// The one-shot at the frame; its root pose becomes the object's locator (committed). False
// without a clip or with a frame or pose that is not finite.
bool FollowOneshot(COrv7ObjBase* pObj, COrv7MotionNode_Oneshot* pNode, float fFrame);

}  // namespace ORV
