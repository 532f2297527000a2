// The player's flare equipment as the tutorial functions reach it: the flare count, its maximum
// (-1 unlimited) and the recharge counter. Least form: no weapon step uses or recharges it.
#pragma once
#include <cstdint>

class COrv7ObjEquipment {
public:
  // One more flare up to the maximum; an unlimited equipment stays unlimited.
  void AddFlare() {
    if (m_nMaxFlares < 0 || m_nFlares >= m_nMaxFlares) return;
    ++m_nFlares;
  }
  void ClearRecharge() { m_nRecharge = 0; }

  int32_t m_nFlares = 0;
  int32_t m_nMaxFlares = -1;
  int32_t m_nRecharge = 0;
};
