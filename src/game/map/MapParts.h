// The map's placed objects. Not loaded yet: the map never sets them loaded.
#pragma once
#include <cstdint>

class COrv7MapParts {
public:
  void Release() {}
  // Zeroes the query counter and the four query-list counts.
  void BeginStep() {
    m_nQueries = 0;
    for (int32_t& n : m_anQueryCounts) n = 0;
  }
  void UpdateCollision() {}
  float m_fFade = 1.0f;
  int32_t m_nQueries = 0;
  int32_t m_anQueryCounts[4] = {};
};
