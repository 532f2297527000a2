// The online game information: one record per session player (0 to 15), as the object layer and
// the game resource read it. No session is built yet: every record is empty and absent until
// something stores one.
#pragma once
#include <cstdint>

// An aircraft change as peers send it: taken whole, 40 bytes.
struct SOrv7AircraftChangeRecord {
  uint32_t uAircraftId;
  int32_t nArmsId;
  uint8_t abColor[28];
  int32_t nSessionPlayer;  // 0 to 15
};
static_assert(sizeof(SOrv7AircraftChangeRecord) == 40, "change records are 40 bytes on the wire");

struct SOrv7OnlinePlayerRecord {
  int32_t nPresent = 0;
  int32_t nState = 0;  // 1 or 3: the member left
  int32_t nBaseAircraft = 0;
  int32_t nTeam = 0;
  int32_t nOnlineKey = 0;
  uint8_t auRemoteStatus[2] = {0, 0};  // max hp, value x 50
  int32_t nBaseNumber = 0;
  int32_t nVariant = 0;
  int32_t nArmsId = 0;
  int32_t nCustomize = 0;  // 1: the colour words below apply
  uint32_t auColor[6] = {};
  uint8_t abColor[28] = {};
  // The member's name as received (UTF-8, zero-terminated unless it fills the field; outside
  // input: read bounded). Nothing stores it yet.
  char acName[32] = {};
  // The call-sign number and its suffix number (the numbered text of the UI).
  int32_t nCallSign = 0;
  int32_t nCallSignIndex = -1;
  // The second team word (squad) and the team skill chosen (-1 none); outside input.
  int32_t nSubTeam = 0;
  int32_t nSkillId = -1;
};
using SOrv7OnlinePlayer = SOrv7OnlinePlayerRecord;

class COrv7OnlineGameInfo {
public:
  static constexpr int32_t kPlayers = 16;
  static COrv7OnlineGameInfo& GetInstance();
  // The present record of a session player, null for an absent one or an index outside 0-15.
  SOrv7OnlinePlayerRecord* GetPlayer(int32_t nSessionPlayer);
  // The record itself, present or not (null outside 0-15).
  SOrv7OnlinePlayerRecord* GetRecord(int32_t nSessionPlayer);
  // Stores the changed aircraft, arms and colours in the session player's record; an index
  // outside 0-15 is ignored.
  void ApplyAircraftChange(const SOrv7AircraftChangeRecord& change);
  void Clear();

  // The member that decides the session (the host); 0 until a session stores it.
  int32_t m_nAuthorityMember = 0;
  // The session's rule: 1 capital battle, 2 battle royal, 4 domination; 0 until a session stores it.
  int32_t m_nRule = 0;

private:
  SOrv7OnlinePlayerRecord m_aPlayer[kPlayers];
};

// The session settings the object layer reads; both 0 until a session stores its settings.
class COrv7OnlineSessionSettings {
public:
  static COrv7OnlineSessionSettings& GetInstance();
  int32_t m_nGameType = 0;       // 2 and 3 ignore team words
  int32_t m_nDamageBalance = 0;  // versus damage balance setting
};
