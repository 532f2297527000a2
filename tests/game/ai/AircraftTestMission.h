// What the aircraft tests share: the game's frame step, two sides, and a current mission of a
// chosen mission group.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"
#include "game/mission/PlayMode.h"

namespace ORV::test {

inline constexpr float kDt = 1.0f / 60.0f;
inline constexpr int32_t kSideA = 0x20000000;
inline constexpr int32_t kSideB = 0x40000000;

// Makes the current mission one record of the mission group (id 9).
inline void SetMissionGroup(int32_t nGroup) {
  static std::vector<uint8_t> s_blob;
  const size_t h = COrv7MissionInformation::kHeaderSize;
  s_blob.assign(h + COrv7MissionInformation::kRecordSize, 0);
  auto put = [&](size_t at, int32_t v) { std::memcpy(&s_blob[at], &v, 4); };
  put(8, 1);
  put(h + 0x20, 9);
  put(h + 0x40, nGroup);
  COrv7MissionInformation::GetInstance().SetTable(s_blob.data(), s_blob.size());
  COrv7PlayMode::SetCurrentMissionId(9);
}

}  // namespace ORV::test
