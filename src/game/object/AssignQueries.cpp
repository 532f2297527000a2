// The assign file 0 queries that read the game's aircraft and weapons.
#include "file/dpl/AssignTable.h"
#include "game/arms/Arms.h"
#include "game/object/ObjAircraft.h"
#include "game/object/info/AircraftInformation.h"

namespace ORV {

// Section 0 is a row of equal groups, and nSlot names the same place in each. The first group
// whose entry there carries the aircraft's id wins; no aircraft, a bad slot or no match ends in
// Answer with null.
int32_t COrv7AssignFile::FindForAircraft(int32_t nSlot, const COrv7ObjAircraft* pAircraft, int32_t* pSubKind,
                                         int32_t* pIndex) const {
  if (pAircraft && nSlot >= 0 && nSlot < static_cast<int32_t>(kAssignGroupSize)) {
    uint32_t uId = pAircraft->GetTypeId();
    // Other players' and bots' aircraft are looked up by assignment id, if a table is installed.
    if (IsGameObjKind(pAircraft) && (pAircraft->IsOtherPlayer() || pAircraft->IsBot())) {
      if (const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance()) uId = pInfo->GetAssignId(uId);
    }
    const uint32_t uGroups = GetSectionCount(0) / kAssignGroupSize;
    for (uint32_t g = 0; g < uGroups; ++g) {
      // With groups of 8, slot 2 would visit entries 2, 10 and 18.
      const uint8_t* e = SectionEntry(0, nSlot + static_cast<int64_t>(kAssignGroupSize) * g);
      if (e && Key(e) == uId) return Answer(e, pSubKind, pIndex);
    }
  }
  return Answer(nullptr, pSubKind, pIndex);
}

int32_t COrv7AssignFile::GetForWeapon(int32_t nSlot, const COrv7Arms* pWeapon, int32_t* pSubKind,
                                      int32_t* pIndex) const {
  if (!pWeapon) return Answer(nullptr, pSubKind, pIndex);
  return GetForWeaponType(nSlot, pWeapon->GetType(), pSubKind, pIndex);
}

// Section 1 needs no search, as the type itself is the group number: with groups of 8, type 3 and
// slot 2 mean entry 26.
int32_t COrv7AssignFile::GetForWeaponType(int32_t nSlot, uint32_t uType, int32_t* pSubKind, int32_t* pIndex) const {
  const uint8_t* e = nullptr;
  if (nSlot >= 0 && nSlot < static_cast<int32_t>(kAssignGroupSize))
    e = SectionEntry(1, static_cast<int64_t>(kAssignGroupSize) * uType + nSlot);
  return Answer(e, pSubKind, pIndex);
}

}  // namespace ORV
