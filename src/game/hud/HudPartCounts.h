// Entry-point counts every flight HUD member keeps (the flight part's fan-out is tested on them).
#pragma once
#include <cstdint>

struct COrv7HudPartCounts {
  int32_t m_nResets = 0;
  int32_t m_nUpdates = 0;
  int32_t m_nDraws = 0;
};
