#include "game/object/ManeuverDataBase.h"

namespace ORV {

// Nothing creates the database yet, and it would hold no table.
COrv7MayaManeuverDataBase* COrv7MayaManeuverDataBase::GetInstance() { return nullptr; }

int32_t COrv7MayaManeuverDataBase::FindManeuver(uint32_t) const { return -1; }

}  // namespace ORV
