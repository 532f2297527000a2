// The online battle part of the HUD's common part. Least form: it keeps no state and draws
// nothing until the online HUD is built.
#pragma once

class COrv7HudOnline {
public:
  virtual ~COrv7HudOnline() = default;
  void Load() {}
  void Unload() {}
  void Reset() {}
  void Update(float /*fDelta*/) {}
  void Draw() {}
  void DrawLogAndScoreboard() {}
  // The capital battle's first critical flag: 0 while no capital battle runs.
  int32_t IsOwnCapitalCritical() const { return 0; }
};
