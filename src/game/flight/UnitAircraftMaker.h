// The flight library's maker of unit aircraft objects (installed with SetUnitAircraftMaker).
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// kUnitAircraftLocalPlayer: a new player plane; null for the other kinds (not built here).
COrv7ObjBase* MakeFlightUnitAircraft(int32_t nKind);

}  // namespace ORV
