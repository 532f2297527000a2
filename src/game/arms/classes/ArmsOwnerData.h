// What a weapon class's reset rule reads of its shooter.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Arms;
class COrv7ObjBase;
struct SArmsOwnerData;
struct SArmsWeaponRecord;

// The weapon record of the owner's weapon slot in its flight component's weapon list; null
// without a flight component, a list, or for a slot outside it.
const SArmsWeaponRecord* GetOwnerWeaponRecord(const COrv7ObjBase* pOwner, int32_t nSlot);

// Fills the owner data of a launched weapon: owner kind, airframe class, unit and member, shot
// serial, the weapon record of its salvo index, the gunner values, the mission's helicopter-gun
// values and the play's authority.
void GatherArmsOwnerData(const COrv7Arms& weapon, SArmsOwnerData* pOut);

}  // namespace ORV
