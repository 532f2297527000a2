// What the flight models read of the player plane (the plane and the gunner seats on it), the
// plane being an object kind above them. The object core's world gives the game's readings
// (`IOrv7ObjWorld::GetPlayerPlaneReadings`); without them no object reads as a player plane's.
#pragma once

#include <cstdint>

#include "game/mission/ObjHandle.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

struct FlightParameters;

class IOrv7PlayerPlaneReadings {
public:
  virtual ~IOrv7PlayerPlaneReadings() = default;

  // Whether the player plane flies with the standard control (false for any other object).
  virtual bool IsStandardControl(const COrv7ObjBase* /*pPlane*/) const { return false; }
  // The flight parameters the player plane's engine flies with (null for any other object).
  virtual const FlightParameters* GetFlightParameters(const COrv7ObjBase* /*pPlane*/) const { return nullptr; }
  // The player flag word of an object of the player plane class (a class test, not the kind
  // number; 0 for every other object).
  virtual uint32_t GetPlaneClassPlayerFlags(const COrv7ObjBase* /*pObj*/) const { return 0; }
};

// The object when its kind is a player plane's (3, 5 and 6: the plane and the gunner seats on
// it), else null.
inline const COrv7ObjBase* PlayerPlaneByKind(const COrv7ObjBase* p) {
  if (!p) return nullptr;
  const int32_t n = p->GetKind();
  return n == kObjKindPlayerPlane || n == kObjKindPlayerGunner || n == kObjKindGunshipGunner ? p : nullptr;
}

}  // namespace ORV
