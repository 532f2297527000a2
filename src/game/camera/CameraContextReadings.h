// Readings of other subsystems that the camera event context and the line-of-sight correction
// take. Where the owner does not offer the value yet the reading is a least form (see the
// pending-services list); tests replace the settable ones.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {
class COrv7ObjBase;

// The pass label of the object's target entry (0 without one). Target entries carry no label
// yet: 0.
inline int32_t GetTargetPassLabel(const COrv7ObjBase* /*pObj*/) { return 0; }
// The player's special aim point. Not offered yet: none.
inline bool GetPlayerSpecialAimPoint(const COrv7ObjBase* /*pPlayer*/, zylib::Vector4* /*pOut*/) { return false; }
// The player's DFM component holds a first target. The component keeps no target yet: its
// presence counts.
bool PlayerDfmHoldsFirstTarget(COrv7ObjBase* pPlayer);

// The HUD's point index, 9999 for none (settable until the HUD keeps one).
int32_t GetHudPointIndex();
void SetHudPointIndex(int32_t nIndex);
// The mission's game type and point list. No mission offers them yet: type 0, no points.
inline int32_t GetMissionGameType() { return 0; }
inline bool GetFirstPointObjectPosition(zylib::Vector4* /*pOut*/) { return false; }
inline int32_t GetMissionPointCount() { return 0; }
inline bool GetMissionPoint(int32_t /*nIndex*/, float* /*pX*/, float* /*pZ*/) { return false; }

// Terrain height at (x, z) from the collision world's ground queries, -65536 for none.
float GetCameraTerrainHeight(float x, float z);

}  // namespace ORV
