// The cut-scene resource manager as the start-up mode sets its ready flag (its fourth word).
// The cut-scene resources are not built yet.
#pragma once
#include <cstdint>

class COrv7CutsceneResourceManager {
public:
  // A function-local static created on first use.
  static COrv7CutsceneResourceManager& GetInstance() {
    static COrv7CutsceneResourceManager s_manager;
    return s_manager;
  }
  // State 4 asks for the release of the cut-scene resources, 5 reports it done; nothing is
  // held yet, so a step moves 4 to 5 at once.
  void Update() {
    if (m_nState == 4) m_nState = 5;
  }
  void Release() { m_nState = 0; }
  int32_t m_anWord[4] = {};
  int32_t m_nState = 0;
};
