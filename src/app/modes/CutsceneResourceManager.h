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
  int32_t m_anWord[4] = {};
};
