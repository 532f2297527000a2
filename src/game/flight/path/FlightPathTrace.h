// Plays a flight path back by time: position, heading angles (pitch, heading, roll) and velocity.
// The path pointer turns null once the time passes the last key. A holder that has only an
// untyped path (Start with const void*) keeps it without playing it: the pose stays as set.
#pragma once

#include "core/math/Vector.h"
#include "game/flight/path/FlightPath.h"

namespace ORV {

class COrv7FlightPathTrace {
public:
  COrv7FlightPathTrace() {
    Reset();
    m_position.w = 1.0f;
    m_angles.w = 0.0f;
    m_velocity.w = 0.0f;
  }
  virtual ~COrv7FlightPathTrace() = default;
  void Reset();
  void Start(const COrv7FlightPathBase* pPath);
  void Start(const void* pPath) {
    m_pPath = pPath;
    m_pKeyed = nullptr;
  }
  void Update(float dt);
  bool IsRunning() const { return m_pPath != nullptr; }

  const void* m_pPath = nullptr;
  const COrv7FlightPathBase* m_pKeyed = nullptr;
  zylib::Vector4 m_position = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_angles = {0.0f, 0.0f, 0.0f, 0.0f};  // pitch, heading, roll
  zylib::Vector4 m_velocity = {0.0f, 0.0f, 1.0f, 0.0f};
  float m_fTime = 0.0f;
  int32_t m_nIndex = 0;
};

}  // namespace ORV
