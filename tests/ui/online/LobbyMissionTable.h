// A mission table of online missions (id, group, number within the group) installed in the
// mission information for one test and released after it.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "app/info/InfoTables.h"

namespace lobbytest {

struct OnlineMission {
  int32_t nId, nGroup, nNumber, nNext = 0, nPlayType = 0, nDefaultAircraft = 0;
  // One aircraft-list entry when nListAircraft is set: the aircraft number and its weapon.
  int32_t nListAircraft = 0, nListWeapon = 0;
};

class MissionTable {
public:
  explicit MissionTable(const std::vector<OnlineMission>& missions) {
    using ORV::COrv7MissionInformation;
    const size_t uRecords = COrv7MissionInformation::kHeaderSize + missions.size() * COrv7MissionInformation::kRecordSize;
    m_blob.assign(uRecords + missions.size() * COrv7MissionInformation::kAircraftEntrySize, 0);
    Put(8, uint32_t(missions.size()));
    for (size_t i = 0; i < missions.size(); ++i) {
      const size_t r = COrv7MissionInformation::kHeaderSize + i * COrv7MissionInformation::kRecordSize;
      Put(r + 0x20, uint32_t(missions[i].nId));
      Put(r + 0x3C, uint32_t(missions[i].nPlayType));
      Put(r + 0x40, uint32_t(missions[i].nGroup));
      Put(r + 0x4C, uint32_t(missions[i].nDefaultAircraft));
      Put(r + 0x5C, uint32_t(missions[i].nNumber));
      Put(r + 0x64, uint32_t(missions[i].nNext));
      if (missions[i].nListAircraft != 0) {
        // The list word holds the entry's offset in the table.
        const size_t e = uRecords + i * COrv7MissionInformation::kAircraftEntrySize;
        Put(r + 0x50, 1u);
        Put(r + 0x54, uint32_t(e));
        Put(e, uint32_t(missions[i].nListAircraft));
        Put(e + 8, uint32_t(missions[i].nListWeapon));
      }
    }
    COrv7MissionInformation::GetInstance().SetTable(m_blob.data(), m_blob.size());
  }
  ~MissionTable() { ORV::COrv7MissionInformation::GetInstance().ReleaseTable(); }
  MissionTable(const MissionTable&) = delete;
  MissionTable& operator=(const MissionTable&) = delete;

private:
  void Put(size_t at, uint32_t v) { std::memcpy(m_blob.data() + at, &v, 4); }
  std::vector<uint8_t> m_blob;
};

// Two missions of each online group.
inline std::vector<OnlineMission> DefaultMissions() {
  return {{101, 1, 1}, {102, 1, 2}, {201, 2, 1}, {202, 2, 2}, {301, 3, 1, 302}, {302, 3, 2}, {401, 4, 1}};
}

}  // namespace lobbytest
