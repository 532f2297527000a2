// Timed screen effects of the mission: timers linked into a list that the frame composition's
// post-process state keeps and steps, the fade timer that drives one of its two fade colour
// words, the screen-fade starts and cancel, and the point table of the gunship failure timer.
// The post-process state here holds the list and the two words; the frame composition installs
// the one it draws with (none is installed yet, so fades do nothing in the game).
#pragma once
#include <cstdint>

class COrv7PostProcessTimer {
public:
  // Durations of 0 or below become the float nearest to 1e-8.
  explicit COrv7PostProcessTimer(float fDuration);
  virtual ~COrv7PostProcessTimer() = default;
  virtual void Update(float fDelta) = 0;
  // Whether the timer wants to be linked.
  virtual bool Start() { return true; }
  // Fade timers (the mission's and the game UI's) go on a cancel of the screen fades.
  virtual bool IsFade() const { return false; }

  float m_fDuration;
  COrv7PostProcessTimer* m_pNext = nullptr;
};

class COrv7FadeTimer : public COrv7PostProcessTimer {
public:
  // Writes colour | start byte alpha to the target at once.
  COrv7FadeTimer(uint32_t* pTarget, uint32_t uColour, float fDuration, float fStartAlpha, float fEndAlpha);
  void Update(float fDelta) override;
  bool IsFade() const override { return true; }

  // Float alpha x 255, truncated toward zero, masked to 8 bits.
  static int32_t ByteAlpha(float fAlpha);

  uint32_t* m_pTarget;
  uint32_t m_uColour;
  float m_fRate;
  float m_fAlpha;
  int32_t m_nMinAlpha;
  int32_t m_nMaxAlpha;
};

// The point table of the gunship failure timer (the timer's drawing is the frame composition's).
class COrv7GunshipFailureTimer : public COrv7PostProcessTimer {
public:
  struct Point {
    int32_t nTimeUs;
    float afValue[3];
  };
  static constexpr int32_t kMaxPoints = 33;
  COrv7GunshipFailureTimer(int32_t nPoints, float fRate);
  void Update(float fDelta) override { m_fElapsed += fDelta; }
  // Ignored for an index at or past the count.
  void SetPoint(int32_t nIndex, float fTime, float fValue1, float fValue2, float fValue3);

  int32_t m_nCount;
  float m_fRate;
  float m_fElapsed = 0.0f;
  Point m_aPoints[kMaxPoints] = {};
};

class COrv7PostProcessState {
public:
  COrv7PostProcessState() = default;
  ~COrv7PostProcessState();
  COrv7PostProcessState(const COrv7PostProcessState&) = delete;
  COrv7PostProcessState& operator=(const COrv7PostProcessState&) = delete;

  // Null while the frame composition has none.
  static COrv7PostProcessState* Get();
  static void SetInstance(COrv7PostProcessState* pState);

  // Takes ownership; links at the head when the timer's Start accepts, else deletes it.
  void Add(COrv7PostProcessTimer* pTimer);
  // Unlinks and deletes every timer the predicate selects.
  template <class F>
  void RemoveIf(F f) {
    COrv7PostProcessTimer** pp = &m_pHead;
    while (*pp) {
      COrv7PostProcessTimer* p = *pp;
      if (f(*p)) {
        *pp = p->m_pNext;
        delete p;
      } else {
        pp = &p->m_pNext;
      }
    }
  }
  void Clear() {
    RemoveIf([](const COrv7PostProcessTimer&) { return true; });
  }
  // Steps every timer.
  void Update(float fDelta);
  int32_t GetCount() const;

  uint32_t m_auFadeColour[2] = {};
  // Two values of the state the gunship failure sequence reads.
  float m_fNoiseBase = 0.0f;
  float m_fNoiseSecond = 0.0f;
  COrv7PostProcessTimer* m_pHead = nullptr;
};

// A fade timer on the first (second) fade colour word; nothing without a post-process state.
void StartScreenFade(uint32_t uColour, float fStartAlpha, float fEndAlpha, float fDuration);
void StartSecondScreenFade(uint32_t uColour, float fStartAlpha, float fEndAlpha, float fDuration);
// Removes every fade timer, leaving the others.
void CancelScreenFades();
// The 33-point video-noise sequence of a gunship failure on the timer list.
void StartGunshipFailureNoise();
