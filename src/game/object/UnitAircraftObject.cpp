/*
 * Ignores all arguments and returns null, which callers must handle.
 */
#include "game/object/UnitAircraftObject.h"

namespace ORV {

COrv7ObjBase* CreateUnitAircraftObject(int32_t, int32_t, int32_t) { return nullptr; }

}  // namespace ORV
