// What a weapon class's reset rule reads of its shooter.
#pragma once

namespace ORV {

class COrv7Arms;
struct SArmsOwnerData;

// Fills the owner data of a launched weapon: owner kind, unit and member, shot serial and the
// play's authority. The owner's airframe class, weapon record and gunner values stay unset
// until the flight and gunner components provide them.
void GatherArmsOwnerData(const COrv7Arms& weapon, SArmsOwnerData* pOut);

}  // namespace ORV
