// The statistics report: one JSON body of eleven sections (campaign, settings, collections,
// unlocks, lifetime statistics, the last mission's results and the online battle's session),
// every key in its fixed order. Built from the save record, the property's current play and what
// the online layer installs.
#pragma once
#include <cstdint>
#include <string>

class COrv7SaveProperty;

// The online battle's facts the report reads above the save library; the game installs them.
// Without them the own member number is 0 and the battle and session values are 0.
struct SOrv7StatsReportWorld {
  // The local machine's member number in the online game information.
  int32_t (*pfnOwnMember)() = nullptr;
  // The network game's battle result record.
  struct BattleResult {
    int32_t nStartKind = 0;
    int32_t nPlayerCount = 0;
    int32_t nPresenceExtra = 0;
    uint8_t bPlayerJoined = 0;
    int32_t nMemberLimit = 0;
    int32_t nSecondRoomValue = 0;
  };
  bool (*pfnBattleResult)(BattleResult* pOut) = nullptr;
  // The room game-parameter block (100 bytes) of the online game information.
  bool (*pfnRoomBlock)(uint8_t* pOut100) = nullptr;
  // The mission of the room's rule and mission number (0 when none).
  int32_t (*pfnSessionMission)() = nullptr;
};
const SOrv7StatsReportWorld& GetStatsReportWorld();
void SetStatsReportWorld(const SOrv7StatsReportWorld& world);

namespace ORV::StatsReport {
// Each appends its section to the body (a "," first when the body is not empty).
void WriteCampaign(std::string& body, const COrv7SaveProperty& save);
void WriteSetting(std::string& body, const COrv7SaveProperty& save);
void WriteAircraft(std::string& body, const COrv7SaveProperty& save);
void WriteSkill(std::string& body, const COrv7SaveProperty& save);
void WriteCallSign(std::string& body, const COrv7SaveProperty& save);
void WriteUnlock(std::string& body, const COrv7SaveProperty& save);
void WriteStatsKind(std::string& body, const COrv7SaveProperty& save);
void WriteResultDetails(std::string& body, const COrv7SaveProperty& save);
void WriteResultAirframe(std::string& body, const COrv7SaveProperty& save);
void WriteResultOnline(std::string& body, const COrv7SaveProperty& save);
void WriteSession(std::string& body);
// The whole report of an uploader kind: the sections for kinds 0 to 2, wrapped in braces;
// "{}" for any other kind.
std::string Build(uint32_t uKind, const COrv7SaveProperty& save);
}  // namespace ORV::StatsReport
