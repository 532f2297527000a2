// The small motion parts that keep helicopters restless: a slow random hover wobble, the rocking
// after a hit that dies out in overshoots, and the push and shake of a distant blast.
#pragma once

#include "core/math/Matrix.h"

namespace ORV {

class COrv7ObjHeli_Hovering {
public:
  static constexpr float kNoise = 0.05235988f;     // rad/s^2 per unit of draw
  static constexpr float kSpeedLimit = 0.08726646f;  // rad/s
  static constexpr float kLimits[3] = {0.034906585f, 0.034906585f, 0.05235988f};

  virtual ~COrv7ObjHeli_Hovering() = default;
  void Reset();
  void Update(float dt);

  float m_afAngle[3] = {0.0f, 0.0f, 0.0f};
  float m_afSpeed[3] = {0.0f, 0.0f, 0.0f};
};

class COrv7ObjHeli_Damage {
public:
  static constexpr float kAccel = 1.2217305f;
  static constexpr float kSpeedLimit = 0.87266463f;
  static constexpr float kOvershoot = -0.2f;
  static constexpr float kRest = 0.017453292f;
  static constexpr float kAnglePerHit = 0.002f;

  COrv7ObjHeli_Damage() { Reset(); }
  virtual ~COrv7ObjHeli_Damage() = default;
  void Reset();
  // h the hit vector, fStrength its scale.
  void Start(const zylib::Vector4& h, float fStrength);
  void Update(float dt);

  zylib::Matrix34 m_rotation;
  zylib::Vector4 m_axis;  // w unused
  float m_fAngle;
  float m_fSpeed;
  float m_fTarget;
};

class COrv7ObjHeli_Halcyne {
public:
  static constexpr float kNoise = 5.2359877f;
  static constexpr float kSpring = 20.0f;
  static constexpr float kSpeedLimit = 8.7266464f;
  static constexpr float kLimits[3] = {0.34906584f, 0.34906584f, 0.5235988f};
  static constexpr float kDuration = 10.0f;

  COrv7ObjHeli_Halcyne() { Reset(); }
  virtual ~COrv7ObjHeli_Halcyne() = default;
  void Reset();
  // v from the blast to the helicopter.
  void Start(const zylib::Vector4& v);
  void Update(float dt);
  // From the amplitude down to 0 over the ten seconds after the blast.
  float GetFade() const;

  zylib::Vector4 m_push;
  zylib::Vector4 m_direction;
  float m_fStrength;
  float m_afAngle[3];
  float m_afSpeed[3];
  float m_fTime;
  float m_fAmplitude;
};

}  // namespace ORV
