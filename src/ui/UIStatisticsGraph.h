// Six horizontal bars whose lengths glide to new values over a set number of movie steps; a
// movie steps it once per movie step and draws it before itself.
#pragma once
#include <cstdint>

class COrv7UIDrawContext;

class COrv7UIStatisticsGraph {
public:
  static constexpr int32_t kBars = 6;
  virtual ~COrv7UIStatisticsGraph() = default;
  // Zeroes both value arrays, restarts the counter and answers the value it was given.
  int32_t Reset(int32_t nPassThrough);
  // A glide from the values shown now to the new ones; repeated values change nothing.
  void SetValues(const float* pValues6);
  void Step();
  void Draw(COrv7UIDrawContext* pContext);
  // The bar's length value at this moment (0 beyond the sixth).
  float GetShownValue(int32_t nBar) const;

  float m_fOriginX = 0.0f;
  float m_fOriginY = 0.0f;
  float m_fLengthScale = 0.0f;
  float m_fThickness = 0.0f;
  float m_fGap = 0.0f;
  uint32_t m_uColour = 0xFFFFFFFFu;
  float m_fDuration = 1.0f;
  int32_t m_nVisible = 0;
  int32_t m_nBarCount = kBars;
  float m_afTarget[kBars] = {};
  float m_afStart[kBars] = {};
  float m_fCounter = 1.0f;

private:
  float Duration() const { return m_fDuration == 0.0f ? 1.0f : m_fDuration; }
};
