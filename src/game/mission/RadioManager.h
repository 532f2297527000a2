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

  uint32_t m_auNameTextId[2] = {0, 0};
  int32_t m_nRequests = 0;
  uint32_t m_uLastName = 0;
  int32_t m_nLastSet = -1;
};
