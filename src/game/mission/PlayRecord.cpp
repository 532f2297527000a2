/*
 * Each call goes to the save data singleton afresh, so no copy can go stale; the mission is
 * written straight into the record.
 */
#include "game/mission/PlayRecord.h"

#include "save/Property.h"

int32_t COrv7PlayRecord::GetDifficulty() { return COrv7Property::GetInstance().GetCurrentPlay().nLevel; }

void COrv7PlayRecord::SetDifficulty(int32_t n) { COrv7Property::GetInstance().SetPlayLevel(n); }

int32_t COrv7PlayRecord::GetMissionValue() { return COrv7Property::GetInstance().GetCurrentPlay().nMissionId; }

void COrv7PlayRecord::SetMissionValue(int32_t n) { COrv7Property::GetInstance().GetCurrentPlay().nMissionId = n; }
