// Eased random 2D shake: blends from the previous random target to the next over one period.
#pragma once

namespace ORV::Util {

class COrv7Shake2D {
 public:
  COrv7Shake2D();
  virtual ~COrv7Shake2D();

  // Targets, offset and elapsed time to 0; period and amplitude keep their values.
  void Reset();
  void SetParams(float period, float amplitude);
  // dt in seconds. Draws new targets from the global generator once elapsed exceeds the period.
  void Update(float dt);

  float GetOffsetX() const { return m_fOutX; }
  float GetOffsetY() const { return m_fOutY; }

  float m_fPrevX, m_fPrevY;
  float m_fNextX, m_fNextY;
  float m_fOutX, m_fOutY;
  float m_fPeriod;
  float m_fAmplitude;
  float m_fElapsed;
};

}  // namespace ORV::Util
