/*
 * Looks up the current play record's mission key, finds that mission's category and maps it to a
 * list number through one shared switch.
 */
#include "game/mission/MissionCategory.h"

#include "app/info/InfoTables.h"
#include "save/Property.h"

int32_t GetCategoryDplNumber(int32_t nCategory) {
  switch (nCategory) {
    case 2: return 31;
    case 3: return 24;
    case 4: return 38;
    default: return 19;
  }
}

int32_t GetMissionCategoryDplNumber() {
  const int32_t nKey = GetCurrentMissionKey(COrv7Property::GetInstance());
  return GetCategoryDplNumber(ORV::COrv7MissionInformation::GetInstance().GetCategory(nKey));
}
