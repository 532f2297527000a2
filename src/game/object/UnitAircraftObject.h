// Creation of a unit's aircraft object, as the aircraft change control asks for it. No unit
// exists yet, so nothing is created.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// Object kinds of CreateUnitAircraftObject.
constexpr int32_t kUnitAircraftLocalPlayer = 0;
constexpr int32_t kUnitAircraftOtherPlayer = 1;

// Creates the aircraft object of the unit, registers it in the current object manager in the
// slot and returns it; null when the unit does not exist.
COrv7ObjBase* CreateUnitAircraftObject(int32_t nUnit, int32_t nKind, int32_t nSlot);

// The member resource group of a player index: 32 + index for 0 to 15, the local player's for
// -1, 32 above 15.
inline int32_t GetMemberResourceGroup(int32_t nPlayer, int32_t nLocalPlayer) {
  if (nPlayer == -1) nPlayer = nLocalPlayer;
  return (nPlayer >= 0 && nPlayer <= 15) ? 32 + nPlayer : 32;
}

}  // namespace ORV
