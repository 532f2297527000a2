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
  // input: read bounded); "CPU" for a computer player.
  char acName[128] = {};
  // 0 empty, 1 human player, 2 computer player, 3 left the battle (a present record is 1 or 2).
  int32_t nKind = 0;
  int32_t nNumber = 0;    // within the team
  int32_t nSquad = 0;
  int32_t nPosition = 0;  // within the squad
  int32_t nLevel = 0;
  int32_t nSquadColour = 0;
  int32_t nSkillsWord = 0;     // -1: no skills
  int16_t nSkillsHalf = 0;     // -1: no skills
  int32_t anTuning[6] = {};
  uint8_t nExtra = 0;
  uint8_t abyAirframe[24] = {};
  // The call-sign number and its suffix number (the numbered text of the UI).
  int32_t nCallSign = 0;
  int32_t nCallSignIndex = -1;
  // The team skill chosen (-1 none); outside input.
  int32_t nSkillId = -1;
};
using SOrv7OnlinePlayer = SOrv7OnlinePlayerRecord;

class COrv7OnlineGameInfo {
public:
  static constexpr int32_t kPlayers = 16;
  static COrv7OnlineGameInfo& GetInstance();
  // Clears the battle information: the room settings' defaults (rule 1, mission 0, time limit 60),
  // every record empty, host flag 1, own member number 0.
  void Initialize();
  // The record of player n; player 0's for n outside 0-15.
  SOrv7OnlinePlayerRecord& GetPlayerRecord(int32_t n);
  SOrv7OnlinePlayerRecord* GetPlayerOrNull(int32_t n) { return GetRecord(n); }
  // Setters of player n; n outside 0-15 changes nothing.
  void SetPlayer(int32_t n, const SOrv7OnlinePlayerRecord& record);
  void SetKind(int32_t n, int32_t nKind);
  void MarkEmpty(int32_t n) { SetKind(n, 0); }
  void MarkLeft(int32_t n) { SetKind(n, 3); }
  void SetAircraft(int32_t n, int32_t nBase, int32_t nVariant, int32_t nWeapon, const int32_t* anTuning6, uint8_t nExtra);
  void SetSpecialWeapon(int32_t n, int32_t nArmsId);
  void SetAirframeRecord(int32_t n, const uint8_t* p24);
  // A computer player flying the aircraft (base number in bits 16-23, variant in bits 0-7): its
  // slot, level, colour and airframe record stay.
  void SetComputerPlayer(int32_t n, uint32_t nAircraftId, int32_t nWeapon, const int32_t* anTuning6);

  // The room settings the battle runs under (the 84 bytes of the room block).
  int32_t m_anRoomSettings[21] = {};
  int32_t m_nHost = 1;
  int32_t m_nOwnMember = 0;
  // The mirrored objects' forecast tuning (the tenth is an integer 0): the forecast reads the
  // turn rate that stands for a used-up interval (second), the speed decay a frame once its
  // time to the target is used up (fourth) and the ninth.
  static constexpr float kDefaultForecastTuning[13] = {1.0f, 5.0f,  20.0f, 0.98f, 0.98f, 1.5f, 1.1f,
                                                       5000.0f, 50.0f, 0.0f, 5.0f, 1.0f, 0.9f};
  float m_afForecastTuning[13] = {1.0f, 5.0f, 20.0f, 0.98f, 0.98f, 1.5f, 1.1f, 5000.0f, 50.0f, 0.0f, 5.0f, 1.0f, 0.9f};
  float GetForecastTurnRate() const { return m_afForecastTuning[1]; }
  float GetForecastSpeedDecay() const { return m_afForecastTuning[3]; }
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
