// Makes the current mission one record of the given play type (id 9); EndPlayType leaves no
// current mission.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"
#include "game/mission/PlayMode.h"

namespace objtest {

inline void SetCurrentPlayType(int32_t nPlayType) {
  using ORV::COrv7MissionInformation;
  static std::vector<uint8_t> s_blob;
  const size_t h = COrv7MissionInformation::kHeaderSize;
  s_blob.assign(h + COrv7MissionInformation::kRecordSize, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&s_blob[at], &v, 4); };
  put(8, 1);
  put(h + 0x20, 9);  // mission id
  put(h + 0x3C, nPlayType);
  COrv7MissionInformation::GetInstance().SetTable(s_blob.data(), s_blob.size());
  COrv7PlayMode::SetCurrentMissionId(9);
}

inline void EndPlayType() { COrv7PlayMode::SetCurrentMissionId(-1); }

}  // namespace objtest
