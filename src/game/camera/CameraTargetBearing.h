// View maths that read the player object: its view locator, the turn of that locator toward a
// point, the bearing of a point and the pursuit views' look point and off-axis weight.
#pragma once

#include "core/math/Locator.h"

namespace ORV {
class COrv7ObjBase;
}

// The rows of engine locator B when bFlag is set and camera option 110 is 0, else of locator A;
// the object's own rows when it is not a player.
zylib::Matrix34 GetViewLocatorRows(const ORV::COrv7ObjBase* pPlayer, bool bFlag);
// GetViewLocatorRows (player, 1) followed by the shortest-arc turn of its forward axis onto the
// direction from the player to the target (no turn when either is tiny).
zylib::Matrix34 TurnViewLocatorToward(const ORV::COrv7ObjBase* pPlayer, const zylib::Vector4& target);

// A pursuit look set: k, then pitch start, yaw start, pitch end, yaw end in degrees.
struct TargetLookSet {
  float afValue[5];
};
// The pursuit views' look sets and control dampings from the camera parameter record (the
// defaults without one).
TargetLookSet GetDfmTpLookSet();
TargetLookSet GetDfmCockpitLookSet();
float GetDfmTpControlDamping();
float GetDfmCockpitControlDamping();

// b + (a - b) k - origin, w from a.
zylib::Vector4 InterpolatedTargetOffset(const ORV::COrv7ObjBase* pA, const ORV::COrv7ObjBase* pB,
                                        const zylib::Vector4& origin, const TargetLookSet& set);
// 0 without either object or while camera option 110 is non-zero or absent; else the larger
// ramp of the look point's yaw and pitch in the frame between their start and end angles.
float TargetOffAxisRamp(const ORV::COrv7ObjBase* pA, const ORV::COrv7ObjBase* pB, const zylib::Matrix34& frame,
                        const TargetLookSet& set, const zylib::Vector4& origin);
// w (1 - m + m (1 - (c8 + 1) / 2)) for a player plane, c8 its control element 8 and m the
// damping clamped to [0, 1]; w unchanged for other objects.
float DampByControl(const ORV::COrv7ObjBase* pPlayer, float w, float fDamping);

// Translation of the player model's attach point 220; false with (0, 0, 0) when there is none.
bool GetCockpitAttachPosition(const ORV::COrv7ObjBase* pPlayer, zylib::Vector4* pOut, bool bWhich);
