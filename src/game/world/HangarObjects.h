// The aircraft the aircraft-select screens show in the hangar: made from a player's hangar
// packages in the current object manager, put on the hangar's stand and coloured from a
// 60-byte colour block.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Actor;
class COrv7ObjBase;

struct SHangarStandInput {
  int32_t nSelectMode;  // the aircraft-select mode (2: the viewer)
  int32_t nViewKind;    // 6: colour customisation
  int32_t nHangarKind;  // of the current play's mission
  int32_t nMissionKey;
  int32_t nCategory;  // aircraft parameter 0
};

// The hangar locator the aircraft stands on: 367, or 368 and 369 for some aircraft in some
// missions' hangars.
int32_t HangarStandLocator(const SHangarStandInput& in);

// The player's hangar resource group, "HangarPlayer1" or "HangarPlayer2" under the user
// interface group; made when absent.
class COrv7ResourceManager* HangarPlayerGroup(int32_t nPlayer);

// The hangar aircraft of a player: the aircraft record's packages A, B and C from the player's
// hangar group, registered in the current object manager, its mesh groups and part tracks set
// for the hangar, the stock of its two equipment objects (missile and special) 0 of 0. Null
// without a current manager or with a full one.
COrv7ObjBase* CreateHangarAircraft(int32_t nPlayer, uint32_t uAircraftId);

// The stock of the aircraft's two equipment objects (missile and special) becomes 0 of 0, their
// launchers reset; the number of equipment objects it had.
int32_t EmptyHangarEquipment(COrv7ObjBase* pAircraft);

// Puts the aircraft on the stand matrix (its attach point 390 undone when the model has one,
// else raised by 2 units) and shows it.
void PlaceHangarAircraft(COrv7ObjBase* pAircraft, const COrv7ObjBase* pHangar, int32_t nLocator);

// Colour slot k whose channels are not all 0 takes colour word k of the block (bits 24..31,
// 16..23 and 8..15 as its channels); the preview slot (0..5, -1 none) takes uPreview instead
// when that is not 0.
void ColourHangarAircraft(COrv7Actor* pActor, const uint8_t* pBlock60, int32_t nPreviewSlot, uint32_t uPreview);

// Takes the aircraft out of the current object manager and destroys it, then releases the
// model textures of the player's member resource group. False when there was none.
bool RemoveHangarAircraft(int32_t nPlayer, int32_t nObjId);

}  // namespace ORV
