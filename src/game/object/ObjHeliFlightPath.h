// An NPC helicopter's way onto a flight path: a cubic Bezier approach from its own position and
// velocity to the path's first point and direction, then the path itself.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/path/BezierLength.h"
#include "game/flight/path/FlightPathTrace.h"

namespace ORV {

class COrv7ObjBase;

class COrv7ObjHeli_Bezier {
public:
  static constexpr float kMinDuration = 0.017453292f;

  COrv7ObjHeli_Bezier();
  virtual ~COrv7ObjHeli_Bezier() = default;

  void Start(float fSpeed);
  void Advance(float dt);
  bool IsFinished() const { return m_fTime >= m_fDuration; }
  void Clear();
  void SetPoint(int32_t i, const zylib::Vector4& v);
  void SetDuration(float d) { m_fDuration = d < kMinDuration && d > -kMinDuration ? 0.0f : d; }
  // The curve parameter at the current time and one second ahead (1 for a curve of no length).
  float GetU() const;
  float GetUAhead() const;
  zylib::Vector4 GetPoint(float u) const;    // w 0
  zylib::Vector4 GetTangent(float u) const;  // w 0

  zylib::Vector4 m_aPoint[4];
  float m_fTime;
  float m_fDuration;
  float m_fSpeed;
};

class COrv7ObjHeli_FlightPath {
public:
  enum EState : int32_t { kApproach = 0, kPath = 1, kIdle = 2 };
  static constexpr float kMinApproachSpeed = 30.0f;

  COrv7ObjHeli_FlightPath() { Reset(); }
  virtual ~COrv7ObjHeli_FlightPath() = default;

  void Reset();
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  // A mission path plays back after the approach; a path a holder stored untyped is held.
  void Start(const COrv7FlightPathBase* pPath);
  void Start(const void* pPath);
  void Update(float dt);

  COrv7FlightPathTrace m_trace;
  COrv7ObjHeli_Bezier m_approach;
  zylib::Vector4 m_position;
  zylib::Vector4 m_angles;  // pitch, yaw, roll, 0
  zylib::Vector4 m_velocity;
  COrv7ObjBase* m_pOwner;
  int32_t m_nState;

private:
  // The approach from the owner's pose onto the trace's first point.
  void BeginApproach();
};

}  // namespace ORV
