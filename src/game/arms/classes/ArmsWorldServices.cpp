// The default forms of the arms world's calls into the HUD, the debris physics, the map and the
// mission data.
#include <cstdint>

#include "game/arms/classes/ArmsBehavior_Missile.h"
#include "game/object/core/HudRequests.h"
#include "game/map/MapGroundArea.h"
#include "game/mission/MissionData.h"
#include "physics/manager/DebrisManager.h"

namespace ORV {

using zylib::Vector4;

void COrv7ArmsMissileWorld::AddDamageDirection(const COrv7ObjBase* pOwner, const Vector4& direction, int32_t nKind) {
  // The kind rides in the marker's ageing flag: both kinds age.
  AddHudDamageDirection(pOwner, direction, nKind);
}

void COrv7ArmsMissileWorld::ApplyDebrisImpulse(const Vector4& position, const Vector4& direction, float fStrength,
                                               float fRadius, float fTorque) {
  // With no debris manager the impulse is dropped silently, so callers need no check of their own
  // before debris exists or after it is gone.
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance())
    pDebris->SpawnDirectedBlast(position, direction, fStrength, fRadius, fTorque);
}

float COrv7ArmsMissileWorld::GetDebrisBlastThreshold() {
  const COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
  // Without a manager the answer is 0, which a caller cannot tell apart from a real threshold of
  // 0.
  return pDebris ? pDebris->GetBlastThreshold() : 0.0f;
}

float COrv7ArmsMissileWorld::GetDebrisBlastStrength() {
  const COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
  return pDebris ? pDebris->GetBlastStrength() : 0.0f;
}

void COrv7ArmsMissileWorld::SpawnDebrisBlast(const Vector4& position, float fStrength, float fRadius, float fDuration,
                                             uint32_t uFlags, float fTorque) {
  if (COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance())
    pDebris->SpawnBlast(nullptr, &position, nullptr, fStrength, fRadius, fDuration, uFlags, fTorque);
}

// The leading :: selects the global function. Without it, name lookup would stop at this
// two-parameter member and the four-argument call would not compile.
void COrv7ArmsMissileWorld::PrepareGroundCollision(const Vector4& position, float fRadius) {
  ::PrepareGroundCollision(position.x, position.y, position.z, fRadius);
}

int32_t COrv7ArmsMissileWorld::GetDfmLevelIndex(const COrv7ObjBase* pObj) {
  const COrv7MissionData* pData = COrv7MissionData::GetInstance();
  // The && is evaluated before the ?:, so a missing mission data instance or a null object both
  // give level index 26, and GetDfmLevelIndex is reached only with both present.
  return pData && pObj ? pData->GetDfmLevelIndex(pObj) : 26;
}

}  // namespace ORV
