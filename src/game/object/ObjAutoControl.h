// The player plane's flight-path autopilot as the plane calls it. Least form: modes are kept and
// mode 1 forces the level-off on the plane, but no path is flown: the pose outputs are the
// plane's own next pose and velocity.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

namespace ORV {

class COrv7ObjPlayer;

class COrv7Obj_AutoControl {
public:
  void Initialize(COrv7ObjPlayer* pPlane) { m_pPlane = pPlane; }
  void Reset() { m_nMode = 0; }
  void Start(int32_t nMode);
  void Stop();
  void Update(float fDelta);
  int32_t GetMode() const { return m_nMode; }
  bool IsRunning() const { return m_nMode != 0; }
  // Trace end only.
  ~COrv7Obj_AutoControl() = default;

  COrv7ObjPlayer* m_pPlane = nullptr;
  int32_t m_nMode = 0;  // 0 off, 1 on, 2 following a target's trace, 3
  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vAngles = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vVelocity = {0.0f, 0.0f, 0.0f, 0.0f};
};

}  // namespace ORV
