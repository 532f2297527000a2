// The player helicopter's manoeuvre prompt: while the manoeuvre can be started, an animated symbol
// at the manoeuvre's screen point and a button prompt.
#pragma once
#include <cstdint>

#include "game/hud/HudButtonInput.h"
#include "game/hud/HudPartCounts.h"

class COrv7HudHeli : public COrv7HudPartCounts {
public:
  static constexpr uint32_t kSymbolObject = 120;
  static constexpr int32_t kSymbolFrames = 5;

  COrv7HudHeli();
  virtual ~COrv7HudHeli();
  void Update(float fDelta);
  void Draw();

  int32_t IsReady() const { return m_bReady; }
  float GetReadyTime() const { return m_fReadyTime; }

  COrv7HudButtonInput m_prompt;

private:
  int32_t m_bReady = 0;
  float m_fReadyTime = 0.0f;
};
