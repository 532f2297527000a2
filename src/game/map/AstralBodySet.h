// The sun and the moon: their body records and the index of the current command buffer.
#pragma once
#include <cstdint>

struct SAstralBody {
  float afDirection[4] = {0.0f, 0.70710677f, -0.70710677f, 0.0f};
  uint32_t uColour = 0xFFFFFF;
  float fSize = 10.5f;
  float fGlowSize = 50.0f;
  uint32_t uGlowColour = 0;
  float fValue = 1.0f;
};

class AstralBodySet {
public:
  SAstralBody m_aBody[2];
  int32_t m_nCurrentBuffer = 0;
  void ToggleBuffer() { m_nCurrentBuffer ^= 1; }
  // Nothing is drawn yet.
  void Draw(void* /*pTarget*/) {}
};
