// A smoothing filter over the last N float samples, pushed into a ring (mode 0 average,
// 1 median). Zero-filled; only the filled samples count.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7SampleFilter {
public:
  static constexpr int32_t kMaxSamples = 32;
  enum : int32_t { kAverage = 0, kMedian = 1 };

  COrv7SampleFilter(int32_t nSamples, int32_t nMode)
      : m_nSamples(nSamples < 1 ? 1 : nSamples > kMaxSamples ? kMaxSamples : nSamples), m_nMode(nMode) {}

  void Push(float f) {
    m_afSamples[m_nNext] = f;
    m_nNext = (m_nNext + 1) % m_nSamples;
    if (m_nFilled < m_nSamples) ++m_nFilled;
  }
  void Clear() {
    for (float& f : m_afSamples) f = 0.0f;
    m_nNext = m_nFilled = 0;
  }
  int32_t GetFilled() const { return m_nFilled; }
  int32_t GetMode() const { return m_nMode; }

  // The middle one of the filled samples in order (the upper middle for an even count); 0 when empty.
  float GetMedian() const {
    if (m_nFilled == 0) return 0.0f;
    float a[kMaxSamples];
    for (int32_t i = 0; i < m_nFilled; ++i) {
      float f = m_afSamples[i];
      int32_t j = i;
      for (; j > 0 && a[j - 1] > f; --j) a[j] = a[j - 1];
      a[j] = f;
    }
    return a[m_nFilled / 2];
  }
  float GetAverage() const {
    if (m_nFilled == 0) return 0.0f;
    float s = 0.0f;
    for (int32_t i = 0; i < m_nFilled; ++i) s += m_afSamples[i];
    return s / static_cast<float>(m_nFilled);
  }
  float GetValue() const { return m_nMode == kMedian ? GetMedian() : GetAverage(); }

private:
  float m_afSamples[kMaxSamples] = {};
  int32_t m_nSamples;
  int32_t m_nMode;
  int32_t m_nNext = 0;
  int32_t m_nFilled = 0;
};

}  // namespace ORV
