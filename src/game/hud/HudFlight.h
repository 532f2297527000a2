// The flight part of the HUD. Least form: it updates and draws nothing until the flight HUD is
// built; registered weapon objects are only counted.
#pragma once
#include <cstdint>

class COrv7HudFlight {
public:
  virtual ~COrv7HudFlight() = default;
  void Load() {}
  void Reset() {}
  void Update(float /*fDelta*/) { ++m_nUpdates; }
  void UpdateRadarOnly(float /*fDelta*/) { ++m_nRadarUpdates; }
  void Draw() {}
  void DrawOverlay() {}
  void DrawReticleOnly() {}
  void AddRadarObject(const void* /*pObject*/) { ++m_nRadarObjects; }
  void RemoveRadarObject(const void* /*pObject*/) { --m_nRadarObjects; }
  // The arms part's registrations.
  void OnArmsObjectAdded(const void* /*pObject*/) { ++m_nArmsObjects; }
  void OnArmsObjectRemoved(const void* /*pObject*/) { --m_nArmsObjects; }

  int32_t m_nUpdates = 0;
  int32_t m_nRadarUpdates = 0;
  int32_t m_nRadarObjects = 0;
  int32_t m_nArmsObjects = 0;
};
