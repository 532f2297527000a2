/*
 * Moves values of a post-process scene along key frames for two timed effects. Both timers build
 * evenly spaced keys in MakeKeys, and their Update hands cursor and elapsed time to Step, which
 * finds the segment and its ease before the timer blends the two neighbouring keys into the scene.
 * The update that passes the last key still returns false; the next one returns true. Step
 * searches the keys by time, so their times must rise with the index.
 */
#include "render/ScreenEffectTimers.h"

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"
#include "render/PostProcessScene.h"

namespace postfx {

// With curve 3, s is 3.1 and u = 0.5 gives (1 - 1/2.05) / (1 - 1/3.1), about 0.756: fast first,
// slow later. A curve of 0.9 makes s about 1 and the divisor vanish, hence the finite test.
float EaseOut(float fCurve, float u) {
  const float s = fCurve + 0.1f;
  const float h = (1.0f - 1.0f / (u * (s - 1.0f) + 1.0f)) / (1.0f - 1.0f / s);
  return std::isfinite(h) ? h : u;
}

// A count of 0 or 1 changes nothing and draws no random number.
void Shuffle(int32_t* p, int32_t n) {
  for (int32_t i = 1; i < n; ++i) {
    const int32_t j = ORV::CrtRand() % (i + 1);
    std::swap(p[i], p[j]);
  }
}

}  // namespace postfx

namespace {

int32_t ClampKeys(int32_t n, int32_t nMost) { return std::clamp(n, 0, nMost); }

template <class K>
K* MakeKeys(int32_t n) {
  if (n <= 0) return nullptr;
  K* p = new K[static_cast<size_t>(n)]();
  for (int32_t i = 0; i < n; ++i) {
    // The largest index, 4095, gives 2,047,500,000 microseconds, which still fits 32 bits; a
    // higher kMaxKeys could wrap.
    p[i].uTimeUs = static_cast<uint32_t>(i) * 500000u;
    p[i].fCurve = 3.0f;
  }
  return p;
}

// Rounds to the nearest microsecond. Negative times and NaN give 0, and times too long for 32 bits
// stay at the largest value.
uint32_t Microseconds(float fSeconds) {
  const double d = std::nearbyint(static_cast<double>(fSeconds) * 1000000.0);
  if (!(d > 0.0)) return 0;
  return d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

// One step of a keyed timer: -1 when done (the cursor had reached the end), else the new cursor
// (the count when no key lies ahead) and the ease of its segment.
template <class K>
int32_t Step(const K* pKeys, int32_t nCount, int32_t* pCursor, float* pElapsed, float fDelta, uint32_t* pNow,
             float* pEase) {
  if (*pCursor >= nCount) return -1;
  *pElapsed += fDelta;
  const uint32_t uNow = Microseconds(*pElapsed);
  *pNow = uNow;
  // The first key is never taken: an elapsed time of 0 uses the first segment.
  const K* pFirst = pKeys + std::max(*pCursor, 1);
  const K* pEnd = pKeys + nCount;
  // Finds the first key at or after now. With keys at 0, 0.5 and 1 s and 0.7 s elapsed that is key
  // 2, and u is 200000 / 500000 = 0.4.
  const K* pFound = pFirst < pEnd ? std::lower_bound(pFirst, pEnd, uNow,
                                                     [](const K& k, uint32_t t) { return k.uTimeUs < t; })
                                  : pEnd;
  *pCursor = static_cast<int32_t>(pFound - pKeys);
  if (pFound == pEnd) return *pCursor;
  const K& prev = pFound[-1];
  const uint32_t uSpan = pFound->uTimeUs - prev.uTimeUs;
  // The min keeps the unsigned difference from wrapping when now lies before the previous key. Two
  // keys at one time have no span and count as finished.
  const float u = uSpan ? static_cast<float>(static_cast<double>(uNow - std::min(uNow, prev.uTimeUs)) / uSpan) : 1.0f;
  *pEase = postfx::EaseOut(prev.fCurve, u);
  return *pCursor;
}

void ClearMasks(PostProcessScene* p) {
  for (auto& v : p->m_afCompositionVector) {
    v[0] = v[1] = v[2] = 0.0f;
    v[3] = 1.0f;
  }
}

}  // namespace

COrv7GunshipFailureTimer::COrv7GunshipFailureTimer(PostProcessScene* pScene, int32_t nKeys, float fDuration)
    : COrv7PostProcessTimer(fDuration), m_pScene(pScene), m_nCount(ClampKeys(nKeys, kMaxKeys)) {
  m_pKeys = MakeKeys<Key>(m_nCount);
}

COrv7GunshipFailureTimer::~COrv7GunshipFailureTimer() { delete[] m_pKeys; }

void COrv7GunshipFailureTimer::SetPoint(int32_t nIndex, float fTime, float fCurve, float fValueA, float fValueB) {
  if (nIndex < 0 || nIndex >= m_nCount) return;
  Key& k = m_pKeys[nIndex];
  // Truncates, where Microseconds rounds the elapsed time.
  const double d = std::trunc(static_cast<double>(fTime) * 1000000.0);
  k.uTimeUs = d > 0.0 ? (d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d)) : 0u;
  k.fCurve = fCurve;
  k.fValueA = fValueA;
  k.fValueB = fValueB;
}

bool COrv7GunshipFailureTimer::Update(float fDelta) {
  uint32_t uNow = 0;
  float h = 0.0f;
  const int32_t n = Step(m_pKeys, m_nCount, &m_nCursor, &m_fElapsed, fDelta, &uNow, &h);
  if (n < 0) return true;
  if (n < m_nCount && m_pScene) {
    // Step returns at least 1 here, so n - 1 is a valid index.
    const Key& prev = m_pKeys[n - 1];
    const Key& key = m_pKeys[n];
    m_pScene->m_afCompositionValue[3] = prev.fValueA * (1.0f - h) + key.fValueA * h;
    m_pScene->m_afCompositionValue[1] = prev.fValueB * (1.0f - h) + key.fValueB * h;
  }
  return false;
}

COrv7VideoNoiseTimer::COrv7VideoNoiseTimer(PostProcessScene* pScene, int32_t nKeys, float fDuration)
    : COrv7PostProcessTimer(fDuration), m_pScene(pScene), m_nCount(ClampKeys(nKeys, kMaxKeys)) {
  m_pKeys = MakeKeys<Key>(m_nCount);
  postfx::Shuffle(m_anChannel, 4);
}

COrv7VideoNoiseTimer::~COrv7VideoNoiseTimer() {
  // Writes the end state into the scene, so the scene must outlive the timer. The last key is read
  // before the keys are freed.
  if (m_pScene) {
    ClearMasks(m_pScene);
    if (m_nCount > 0) m_pScene->m_afCompositionValue[3] = m_pKeys[m_nCount - 1].fValue;
  }
  delete[] m_pKeys;
}

bool COrv7VideoNoiseTimer::Update(float fDelta) {
  const int32_t nBefore = m_nCursor;
  uint32_t uNow = 0;
  float h = 0.0f;
  const int32_t n = Step(m_pKeys, m_nCount, &m_nCursor, &m_fElapsed, fDelta, &uNow, &h);
  if (n < 0) return true;
  if (n != nBefore) {
    if (n < m_nCount - 1) {
      postfx::Shuffle(m_anChannel, 4);
    } else {
      // The last segment fades two different channels of 0 to 2 into channel 3, so both masks
      // arrive at (0, 0, 0, 1), the state ClearMasks sets.
      int32_t ab[3] = {0, 1, 2};
      postfx::Shuffle(ab, 3);
      m_anChannel[0] = ab[0];
      m_anChannel[1] = 3;
      m_anChannel[2] = ab[1];
      m_anChannel[3] = 3;
    }
  }
  if (!m_pScene) return false;
  if (n >= m_nCount) {
    ClearMasks(m_pScene);
    return false;
  }
  const float w = 1.0f - h;
  for (int32_t m = 0; m < 2; ++m) {
    float* v = m_pScene->m_afCompositionVector[m];
    v[0] = v[1] = v[2] = v[3] = 0.0f;
    // Where both entries name one channel, w wins.
    v[m_anChannel[2 * m + 1] & 3] = h;
    v[m_anChannel[2 * m] & 3] = w;
  }
  m_pScene->m_afCompositionValue[3] = w * m_pKeys[n - 1].fValue + h * m_pKeys[n].fValue;
  return false;
}
