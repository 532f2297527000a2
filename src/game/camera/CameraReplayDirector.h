// The replay director as the camera manager reads it: the screen-effect test on its own flag
// word and timer (both 0 until its shots are built, so it refuses) and the game-replay camera
// number (-1: no game-replay director yet).
#pragma once
#include <cstdint>

#include "game/camera/CameraDirector.h"

class COrv7CameraReplayDirector : public COrv7CameraDirector {
public:
  ~COrv7CameraReplayDirector() override;
  void Finalize() override;
  void Update(float) override {}
  // True when the flag word is set or the timer is above 0.
  bool AllowsScreenEffects() const { return m_uScreenEffectFlags != 0 || m_fScreenEffectTimer > 0.0f; }

  uint32_t m_uScreenEffectFlags = 0;
  float m_fScreenEffectTimer = 0.0f;
};
