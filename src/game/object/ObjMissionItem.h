// Data items of the current mission's package, as the objects that take motion data from it
// find them.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ORV {

// The bytes and size of item uItem of the current mission's package (searched in the mission
// resource group and its child groups); null and size 0 when the package or item is absent.
void* FindCurrentMissionItem(uint32_t uItem, size_t* pnSize);

// Where the objects look items up; the lookup above unless a test installs its own.
using MissionItemFinder = void* (*)(uint32_t uItem, size_t* pnSize);
MissionItemFinder& MissionItemLookup();

// Item uItem of the current play's hangar package (the second package, in the hangar resource
// group); null and size 0 when absent. Objects outside missions take their motion data from it.
void* FindCurrentHangarItem(uint32_t uItem, size_t* pnSize);
MissionItemFinder& HangarItemLookup();

}  // namespace ORV
