// Timed screen effects that ease values of a post-process scene along key frames: the gunship
// failure (two composition values) and the video noise (two channel masks and a value, with the
// selected channels shuffled per key).
#pragma once
#include <cstdint>

#include "render/PostProcessTimer.h"

class PostProcessScene;

namespace postfx {
// The ease of a segment at fraction u with the segment's curve: s = curve + 0.1,
// (1 - 1 / (u (s - 1) + 1)) / (1 - 1 / s); u itself where that has no finite value.
float EaseOut(float fCurve, float u);
// Entries 1 to n - 1 swapped with a random earlier-or-same entry (the project's 15-bit generator).
void Shuffle(int32_t* pEntries, int32_t nCount);
}  // namespace postfx

class COrv7GunshipFailureTimer : public COrv7PostProcessTimer {
public:
  struct Key {
    uint32_t uTimeUs;
    float fCurve;
    float fValueA;
    float fValueB;
  };
  static constexpr int32_t kMaxKeys = 4096;
  // Keys at 0, 0.5 s, 1 s, ... with curve 3 and zero values; the creator fills the values.
  COrv7GunshipFailureTimer(PostProcessScene* pScene, int32_t nKeys, float fDuration);
  ~COrv7GunshipFailureTimer() override;
  COrv7GunshipFailureTimer(const COrv7GunshipFailureTimer&) = delete;
  COrv7GunshipFailureTimer& operator=(const COrv7GunshipFailureTimer&) = delete;
  bool Update(float fDelta) override;
  // Time in seconds (truncated to microseconds), curve and the two values; ignored for an index
  // outside the keys.
  void SetPoint(int32_t nIndex, float fTime, float fCurve, float fValueA, float fValueB);

  PostProcessScene* m_pScene;
  Key* m_pKeys = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nCursor = 0;
  float m_fElapsed = 0.0f;
};

class COrv7VideoNoiseTimer : public COrv7PostProcessTimer {
public:
  struct Key {
    uint32_t uTimeUs;
    float fCurve;
    float fValue;
  };
  static constexpr int32_t kMaxKeys = 4096;
  COrv7VideoNoiseTimer(PostProcessScene* pScene, int32_t nKeys, float fDuration);
  // Both masks (0, 0, 0, 1) and composition value 4 the last key's value.
  ~COrv7VideoNoiseTimer() override;
  COrv7VideoNoiseTimer(const COrv7VideoNoiseTimer&) = delete;
  COrv7VideoNoiseTimer& operator=(const COrv7VideoNoiseTimer&) = delete;
  bool Update(float fDelta) override;

  PostProcessScene* m_pScene;
  Key* m_pKeys = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nCursor = 0;
  float m_fElapsed = 0.0f;
  int32_t m_anChannel[4] = {0, 1, 2, 3};
};
