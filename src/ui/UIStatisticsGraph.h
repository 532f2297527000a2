// The statistics graph a result movie may carry. Its drawing is not built: it is stepped,
// shown and hidden with its movie and draws nothing.
#pragma once
#include <cstdint>

class COrv7UIDrawContext;

class COrv7UIStatisticsGraph {
public:
  virtual ~COrv7UIStatisticsGraph() = default;
  virtual void Step() { ++m_nSteps; }
  virtual void Draw(COrv7UIDrawContext*) { ++m_nDraws; }
  uint8_t m_bVisible = 1;
  int32_t m_nSteps = 0;
  int32_t m_nDraws = 0;
};
