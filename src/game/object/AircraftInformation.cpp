/*
 * Keeps a plain pointer to the installed table without owning it, and gives the base class's
 * answers for a table without records: no aircraft exists and ids and hashes are 0.
 */
#include "game/object/AircraftInformation.h"

namespace ORV {

namespace {
// Nothing builds the table yet.
COrv7AircraftInformation* g_pInfo = nullptr;
}  // namespace

COrv7AircraftInformation* COrv7AircraftInformation::GetInstance() { return g_pInfo; }
void COrv7AircraftInformation::SetInstance(COrv7AircraftInformation* pInfo) { g_pInfo = pInfo; }

uint32_t COrv7AircraftInformation::GetAssignId(uint32_t) const { return 0; }

bool COrv7AircraftInformation::Exists(uint32_t) const { return false; }

uint32_t COrv7AircraftInformation::GetResourceHash(uint32_t, int32_t) const { return 0; }

}  // namespace ORV
