// The cinema information manager as the game resource loader reads it: the phase index of the
// current check-point (0 when none; no check-point is reached yet).
#pragma once
#include <cstdint>

class COrv7CinemaInfoManager {
public:
  static COrv7CinemaInfoManager& GetInstance();
  int32_t GetCurrentPhase() const { return m_nPhase; }
  int32_t m_nPhase = 0;
};
