// The game library's maker of unit aircraft objects (installed with SetUnitAircraftMaker).
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// Installs the player classes the game library builds in the object factory and the AI aircraft's
// flight engine maker (again is harmless).
void InstallFlightObjClasses();

// kUnitAircraftLocalPlayer: a new player object from the object factory, its class by the
// player's aircraft category (3 helicopter, 4 door-gunner seat, 6 gunship seat, else the
// plane); null for the other kinds (not built here).
COrv7ObjBase* MakeFlightUnitAircraft(int32_t nUnit, int32_t nKind);

}  // namespace ORV
