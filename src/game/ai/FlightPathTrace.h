// Plays a flight path by time: current position and angles, and whether it still has its path.
// Least form: no path format is read, so a start takes no pose and the trace holds it while
// it has a path.
#pragma once
#include "core/math/Vector.h"

namespace ORV {

class COrv7FlightPathTrace {
public:
  void Reset() {
    m_pPath = nullptr;
    m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
    m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  }
  void Start(const void* pPath) { m_pPath = pPath; }
  void Update(float /*fDelta*/) {}
  bool IsRunning() const { return m_pPath != nullptr; }

  const void* m_pPath = nullptr;
  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};  // pitch, yaw, roll
};

}  // namespace ORV
