// Timed screen effects of a post-process scene: the base of every timer linked into a scene's
// list (the mission's fades, the gunship-failure and video-noise effects).
#pragma once
#include <cstdint>

class COrv7PostProcessTimer {
public:
  // Durations of 0 or below become the float nearest to 1e-8.
  explicit COrv7PostProcessTimer(float fDuration);
  virtual ~COrv7PostProcessTimer() = default;
  // True when the timer is done (the list deletes it).
  virtual bool Update(float fDelta) = 0;
  // Whether the timer wants to be linked.
  virtual bool Start() { return true; }
  // Fade timers (the mission's and the game UI's) go on a cancel of the screen fades.
  virtual bool IsFade() const { return false; }

  float m_fDuration;
  COrv7PostProcessTimer* m_pNext = nullptr;
};
