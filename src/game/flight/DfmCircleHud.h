// What the HUD's special-weapon circles read of the DFM components beyond their members: a
// circle's screen position, its two screen offsets, its display offset and hold check, whether
// the player's circle runs, and an aircraft's DFM tuning reach.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjBase;
class COrv7Obj_Dfm;
class COrv7Obj_DfmCircle;
class COrv7Obj_DfmPlayer;

// The circle's screen position; non-zero while valid (the player circle's drawn point, another
// circle's centre).
int32_t GetDfmCircleRadii(const COrv7Obj_DfmCircle& circle, zylib::Vector2* pOut);
// The two screen offsets added to the circle's position (none are produced yet: zero).
zylib::Vector2 GetDfmCircleOffsets(const COrv7Obj_DfmCircle& circle);
// Added to a lock value shown strictly between 0 and 1 (none yet: zero).
float GetDfmCircleDisplayOffset(const COrv7Obj_DfmCircle& circle);
// The circle's hold check (none yet: false).
bool IsDfmCircleHeld(const COrv7Obj_DfmCircle& circle);
// The DFM player's IsCircleRunning: state bit 0x02 and the circle's timer runs.
bool IsDfmCircleRunning(const COrv7Obj_DfmPlayer& dfm);
// The reach of the aircraft's DFM tuning (its place in the level record is not known yet: 0).
float GetDfmTuningReach(const COrv7ObjBase* pAircraft);

}  // namespace ORV
