// The online game information: one record per session player. Nothing fills it yet (no session
// exists), so every record is absent until something stores one.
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
  int32_t nBaseNumber = 0;
  int32_t nVariant = 0;
  int32_t nArmsId = 0;
  int32_t nCustomize = 0;  // 1: the colour words below apply
  uint32_t auColor[6] = {};
  uint8_t abColor[28] = {};
};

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

private:
  SOrv7OnlinePlayerRecord m_aPlayer[kPlayers];
};
