// A flight-path follower: started on a path, it steps along it and holds the position, heading
// angles and velocity; the path pointer turns null when the path has ended. Least form: no path
// record is read yet, so a start takes no pose and the trace holds the pose it has while it has
// a path.
#pragma once

#include "core/math/Vector.h"

namespace ORV {

class COrv7FlightPathTrace {
public:
  virtual ~COrv7FlightPathTrace() = default;
  void Reset() {
    m_pPath = nullptr;
    m_position = {0.0f, 0.0f, 0.0f, 1.0f};
    m_angles = m_velocity = {0.0f, 0.0f, 0.0f, 0.0f};
  }
  void Start(const void* pPath) { m_pPath = pPath; }
  void Update(float /*dt*/) {}
  bool IsRunning() const { return m_pPath != nullptr; }

  const void* m_pPath = nullptr;
  zylib::Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_angles = {0.0f, 0.0f, 0.0f, 0.0f};  // pitch, yaw, roll
  zylib::Vector4 m_velocity = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ORV
