#include "game/object/AircraftInformation.h"

namespace ORV {

// Nothing builds the table yet.
COrv7AircraftInformation* COrv7AircraftInformation::GetInstance() { return nullptr; }

uint32_t COrv7AircraftInformation::GetAssignId(uint32_t) const { return 0; }

bool COrv7AircraftInformation::HasAttribute(uint32_t, uint32_t) const { return false; }

}  // namespace ORV
