// The radio manager as the mission script and the HUD's text converter call it. Least form: no
// radio script set is loaded, so nothing is played; the requests are counted and the last one
// kept. The two name text ids that texts insert stay 0 (no text) until something stores one.
#pragma once
#include <cstdint>

class COrv7RadioManager {
public:
  static COrv7RadioManager& GetInstance();
  // Script set 0: the common lines; 1: the mission's own.
  void PlayLineByName(uint32_t uNameHash, int32_t nScriptSet);

  static constexpr int32_t kPlayerTalkers = 3;
  static constexpr int32_t kExtraTalkers = 12;
  static constexpr int32_t kTalkerObjects = 2048;  // the object slots a talker binding searches
  // Offline the player talker is entry 0; online a name not yet listed is added while there is
  // room for it (false when the list is full).
  bool SetPlayerTalkerName(uint32_t uName, bool bOnline);
  void ClearPlayerTalkers();
  // A known extra talker gets the new belonging (1 friend, 0 enemy); a new one is added while the
  // table has room (false when it is full).
  bool SetExtraTalker(uint32_t uName, uint8_t uBelong);
  // The first object container binds the talker to its n-th object; n outside the object slots
  // is refused. No container is loaded: the last binding is kept.
  bool ShiftTalker(uint32_t uName, int32_t n);
  // No radio player runs: the requests are counted and the last name kept.
  void StopTalker(uint32_t uName) {
    ++m_nStopRequests;
    m_uLastStopped = uName;
  }
  void ClearLineState(uint32_t uName) {
    ++m_nClearRequests;
    m_uLastCleared = uName;
  }

  uint32_t m_auPlayerTalker[kPlayerTalkers] = {};
  uint8_t m_uPlayerTalkerCount = 0;
  uint32_t m_auExtraTalker[kExtraTalkers] = {};
  uint8_t m_auExtraBelong[kExtraTalkers] = {};
  uint8_t m_uExtraTalkerCount = 0;
  uint32_t m_uShiftedTalker = 0;
  int32_t m_nShiftedIndex = -1;
  int32_t m_nStopRequests = 0;
  uint32_t m_uLastStopped = 0;
  int32_t m_nClearRequests = 0;
  uint32_t m_uLastCleared = 0;
  uint32_t m_auNameTextId[2] = {0, 0};
  // A help request raised by a game member (nothing raises one yet).
  int32_t m_bHelpRequest = 0;
  int32_t m_nHelpMember = -1;
  int32_t m_nRequests = 0;
  uint32_t m_uLastName = 0;
  int32_t m_nLastSet = -1;
};
