// The lock-on seeker of the flight HUD: turns the player's lock-on state into the lock-on tone
// (one request per change) and draws the markers of the lock-on candidates.
#pragma once
#include <cstdint>

#include "game/hud/HudPartCounts.h"

class COrv7HudLockonSeeker : public COrv7HudPartCounts {
public:
  // 0 none, 1 locking, 2 all locked, 3 and 4 the same with a special weapon.
  enum : int32_t { kIdle = 0, kLocking = 1, kLocked = 2, kSpecialLocking = 3, kSpecialLocked = 4 };

  virtual ~COrv7HudLockonSeeker();
  void Reset();
  void StopTone();
  void Update(float fDelta);
  void Draw();
  int32_t GetState() const { return m_nState; }

private:
  int32_t m_nState = kIdle;
};
