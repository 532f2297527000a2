// Flies the player's plane by itself: either the plane's own engine flies and its pose is handed
// on, or, in a pursuit of an AI aircraft that follows a flight path, the plane is blended from
// its pose onto that path and then rides it.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/flight/path/FlightPathTrace.h"

namespace ORV {

class COrv7ObjPlayerPlane;

class COrv7Obj_AutoControl {
public:
  enum : int32_t { kOff = 0, kOwnFlight = 1, kBlending = 2, kOnPath = 3 };

  COrv7Obj_AutoControl() { Reset(); }
  virtual ~COrv7Obj_AutoControl();

  void Bind(COrv7ObjPlayerPlane* pPlane) { m_pPlane = pPlane; }
  void Reset();
  void Start();
  void Stop();
  void Update(float fDelta);
  int32_t GetMode() const { return m_nState; }
  bool IsRunning() const { return m_nState != kOff; }
  // a (1 - t) + b t with t clamped to 0..1; w 1.
  static zylib::Vector4 Lerp(const zylib::Vector4& a, const zylib::Vector4& b, float t);

  void FollowOwnFlight(float fDelta);
  void BlendToPath(float fDelta);
  void FollowPath(float fDelta);

  COrv7ObjPlayerPlane* m_pPlane = nullptr;
  int32_t m_nState = kOff;
  float m_fBlendTime = 0.0f;
  float m_fBlendDuration = 0.0f;
  zylib::Vector4 m_vStartPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vStartAngles = {0.0f, 0.0f, 0.0f, 0.0f};  // pitch, yaw, roll
  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};  // pitch, yaw, roll, a word
  zylib::Vector4 m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
  COrv7FlightPathTrace m_trace;
};

}  // namespace ORV
