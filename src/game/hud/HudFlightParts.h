// The flight HUD's members other than the arms part. Least forms: each counts its reset, update
// and draw calls and shows nothing until its own part is built.
#pragma once
#include <cstdint>

// Counts shared by the least forms.
struct COrv7HudPartCounts {
  int32_t m_nResets = 0;
  int32_t m_nUpdates = 0;
  int32_t m_nDraws = 0;
};

class COrv7HudFlightPlayer : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};

class COrv7HudFlightReticle : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};

class COrv7HudRader : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
  void AddObject(const void* /*pObject*/) { ++m_nObjects; }
  void RemoveObject(const void* /*pObject*/) { --m_nObjects; }
  int32_t m_nObjects = 0;
};

class COrv7HudLockonSeeker : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};

class COrv7HudMissileAlert : public COrv7HudPartCounts {
public:
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  // The three-dimensional indicators of the overlay pass; keeps the model draw flags it saw.
  void DrawOverlay();
  uint32_t m_uDrawFlagsSeen = 0;
};

class COrv7HudAircraft : public COrv7HudPartCounts {
public:
  void Reset() { ++m_nResets; }
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};

class COrv7HudHeli : public COrv7HudPartCounts {
public:
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void Draw() { ++m_nDraws; }
};

class COrv7HudLocator : public COrv7HudPartCounts {
public:
  // Screen markers of the draw pass, and the target arrow of the overlay pass.
  void Draw() { ++m_nDraws; }
  void DrawArrow() { ++m_nArrowDraws; }
  int32_t m_nArrowDraws = 0;
};
