// Timed screen effects of the mission: timers linked into a list that the frame composition's
// post-process state keeps and steps, the fade timer that drives one of its two fade colour
// words, the screen-fade starts and cancel, and the gunship failure's video-noise sequence.
// The post-process state here holds the list and the two words; the frame composition installs
// the one it draws with (none is installed yet, so fades do nothing in the game).
#pragma once
#include <cstdint>

#include "render/PostProcessTimer.h"
#include "render/ScreenEffectTimers.h"

class PostProcessScene;

class COrv7FadeTimer : public COrv7PostProcessTimer {
public:
  // Writes colour | start byte alpha to the target at once.
  COrv7FadeTimer(uint32_t* pTarget, uint32_t uColour, float fDuration, float fStartAlpha, float fEndAlpha);
  // Never done by itself: the fade holds its end alpha until it is removed.
  bool Update(float fDelta) override;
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
  // The colour word the screen shows: the fade word with the larger alpha (the second on a tie).
  uint32_t GetFadeColour() const;
  int32_t GetCount() const;

  uint32_t m_auFadeColour[2] = {};
  // Two values of the state the gunship failure sequence reads.
  float m_fNoiseBase = 0.0f;
  float m_fNoiseSecond = 0.0f;
  // The scene whose composition values the gunship failure timer eases (none: it eases nothing).
  PostProcessScene* m_pScene = nullptr;
  COrv7PostProcessTimer* m_pHead = nullptr;
};

// A fade timer on the first (second) fade colour word; nothing without a post-process state.
void StartScreenFade(uint32_t uColour, float fStartAlpha, float fEndAlpha, float fDuration);
void StartSecondScreenFade(uint32_t uColour, float fStartAlpha, float fEndAlpha, float fDuration);
// Removes every fade timer, leaving the others.
void CancelScreenFades();
// The 33-point video-noise sequence of a gunship failure on the timer list.
void StartGunshipFailureNoise();
