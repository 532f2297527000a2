// Creation of a unit's aircraft object: the player's plane at mission set-up, and what the
// aircraft change control asks for. The units do not build the aircraft classes that
// live in the flight library; whoever links that library installs the maker.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// Object kinds of CreateUnitAircraftObject.
constexpr int32_t kUnitAircraftLocalPlayer = 0;
constexpr int32_t kUnitAircraftOtherPlayer = 1;

// Makes a new, unregistered aircraft object of an object kind for the unit (its index in the unit
// manager); null for a kind it does not make.
using UnitAircraftMaker = COrv7ObjBase* (*)(int32_t nUnit, int32_t nKind);
// Installs the maker (null: none, so nothing is created).
void SetUnitAircraftMaker(UnitAircraftMaker pfnMaker);

// Creates the aircraft object of the unit, gives it the unit's id as member 0, registers it in
// the current object manager in the slot (kObjIdAnyFree: the first free one) and returns it; null
// when the unit does not exist, no maker makes the kind, or the slot is taken.
COrv7ObjBase* CreateUnitAircraftObject(int32_t nUnit, int32_t nKind, int32_t nSlot);

// The member resource group of a player index: 32 + index for 0 to 15, the local player's for
// -1, 32 above 15.
inline int32_t GetMemberResourceGroup(int32_t nPlayer, int32_t nLocalPlayer) {
  if (nPlayer == -1) nPlayer = nLocalPlayer;
  return (nPlayer >= 0 && nPlayer <= 15) ? 32 + nPlayer : 32;
}

}  // namespace ORV
