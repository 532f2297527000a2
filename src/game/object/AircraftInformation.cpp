#include "game/object/AircraftInformation.h"

namespace ORV {

namespace {
// Nothing builds the table yet.
COrv7AircraftInformation* s_pInstance = nullptr;
}  // namespace

COrv7AircraftInformation* COrv7AircraftInformation::GetInstance() { return s_pInstance; }
void COrv7AircraftInformation::SetInstance(COrv7AircraftInformation* pInfo) { s_pInstance = pInfo; }
bool COrv7AircraftInformation::Exists(uint32_t) const { return false; }
int32_t COrv7AircraftInformation::GetUnlockType(uint32_t) const { return 0; }

uint32_t COrv7AircraftInformation::GetAssignId(uint32_t) const { return 0; }

uint32_t COrv7AircraftInformation::GetResourceHash(uint32_t, int32_t) const { return 0; }
bool COrv7AircraftInformation::HasAttribute(uint32_t, uint32_t) const { return false; }

}  // namespace ORV
