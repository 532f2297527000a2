// The online bot AI as the game framework sets it up. No bot flies yet: the object counts its
// set-ups and steps. The path search is game/ai/bot/Pathfinding.h.
#pragma once
#include <cstdint>

class COrv7BotAI {
public:
  // Constructed on first use.
  static COrv7BotAI& GetInstance();
  void Setup() { ++m_nSetups; }
  void Step(float) { ++m_nSteps; }

  int32_t m_nSetups = 0;
  int32_t m_nSteps = 0;
};
