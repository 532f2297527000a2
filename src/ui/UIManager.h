// The game UI manager as the process shell calls it. No movie is loaded yet.
#pragma once

class COrv7UIManager {
public:
  static COrv7UIManager& GetInstance();
  // Per-frame step; advances the UI movies at 30 steps a second.
  void Update();
};
