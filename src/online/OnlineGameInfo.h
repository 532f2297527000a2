// The online game information as the object layer reads it: the 16 session members' player
// records. No session is built yet: every record is empty (state 0, base aircraft 0, no remote
// status) until something stores one.
#pragma once
#include <cstdint>

struct SOrv7OnlinePlayer {
  int32_t nState = 0;  // 1 or 3: the member left
  int32_t nBaseAircraft = 0;
  int32_t nTeam = 0;
  int32_t nOnlineKey = 0;
  uint8_t auRemoteStatus[2] = {0, 0};  // max hp, value x 50
};

class COrv7OnlineGameInfo {
public:
  static constexpr int32_t kPlayers = 16;
  static COrv7OnlineGameInfo& GetInstance();
  // The record of member 0..15, null otherwise.
  SOrv7OnlinePlayer* GetPlayer(int32_t nSlot) {
    return nSlot >= 0 && nSlot < kPlayers ? &m_aPlayers[nSlot] : nullptr;
  }

  SOrv7OnlinePlayer m_aPlayers[kPlayers];
  // The member that decides the session (the host); 0 until a session stores it.
  int32_t m_nAuthorityMember = 0;
};

// The session settings the object layer reads; both 0 until a session stores its settings.
class COrv7OnlineSessionSettings {
public:
  static COrv7OnlineSessionSettings& GetInstance();
  int32_t m_nGameType = 0;       // 2 and 3 ignore team words
  int32_t m_nDamageBalance = 0;  // versus damage balance setting
};
