// The online battle part of the HUD's common part. Least form: apart from the strategy log it
// keeps no state and draws nothing until the online HUD is built.
#pragma once
#include <cstdint>

#include "game/hud/HudStrategyLog.h"

class COrv7HudOnline {
public:
  virtual ~COrv7HudOnline() = default;
  void Load() {}
  void Unload() {}
  void Reset() { m_log.Clear(); }
  void Update(float fDelta) { m_log.Update(fDelta); }
  void Draw() {}
  void DrawLogAndScoreboard() { m_log.Draw(); }
  COrv7HudStrategyLog& GetLog() { return m_log; }
  // The capital battle's first critical flag: 0 while no capital battle runs.
  int32_t IsOwnCapitalCritical() const { return 0; }

  COrv7HudStrategyLog m_log;
};
