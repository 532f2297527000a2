#include "game/flight/UnitAircraftMaker.h"

#include "game/object/ObjPlayerPlane.h"
#include "game/object/UnitAircraftObject.h"

namespace ORV {

COrv7ObjBase* MakeFlightUnitAircraft(int32_t nKind) {
  if (nKind != kUnitAircraftLocalPlayer) return nullptr;
  return new COrv7ObjPlayerPlane();
}

}  // namespace ORV
