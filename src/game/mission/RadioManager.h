// The radio manager as the HUD's text converter reads it: two name text ids that texts insert.
// No radio is built yet: both ids stay 0 (no text) until something stores one.
#pragma once
#include <cstdint>

class COrv7RadioManager {
public:
  static COrv7RadioManager& GetInstance() {
    static COrv7RadioManager s_manager;
    return s_manager;
  }
  uint32_t m_auNameTextId[2] = {0, 0};
};
