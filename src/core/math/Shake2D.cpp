/*
 * Eases a 2D offset from one random target to the next. Update picks a new target in
 * -amplitude..amplitude per axis once the period has passed, then blends along a quarter sine
 * wave. The first period after Reset gives 0, because both ends are 0.
 */
#include "core/math/Shake2D.h"

#include <algorithm>
#include <cmath>

#include "core/math/Random.h"

namespace ORV::Util {

COrv7Shake2D::COrv7Shake2D() : m_fPeriod(0.0f), m_fAmplitude(0.0f) { Reset(); }

COrv7Shake2D::~COrv7Shake2D() = default;

void COrv7Shake2D::Reset() {
  m_fPrevX = m_fPrevY = 0.0f;
  m_fNextX = m_fNextY = 0.0f;
  m_fOutX = m_fOutY = 0.0f;
  m_fElapsed = 0.0f;
}

void COrv7Shake2D::SetParams(float period, float amplitude) {
  m_fPeriod = period;
  m_fAmplitude = amplitude;
}

void COrv7Shake2D::Update(float dt) {
  // Also prevents the division by a zero period below.
  if (m_fPeriod <= 0.0f) return;
  if (m_fElapsed > m_fPeriod) {
    m_fPrevX = m_fNextX;
    m_fPrevY = m_fNextY;
    const float step = (1.0f / 32767.0f) * m_fAmplitude * 2.0f;
    m_fNextX = static_cast<float>(RandomInt()) * step - m_fAmplitude;
    m_fNextY = static_cast<float>(RandomInt()) * step - m_fAmplitude;
    m_fElapsed = 0.0f;
  }
  const float f = std::clamp(m_fElapsed / m_fPeriod, 0.0f, 1.0f);
  const float g = std::clamp(std::sin(f * 3.14159265f * 0.5f), 0.0f, 1.0f);
  m_fOutX = m_fPrevX * (1.0f - g) + m_fNextX * g;
  m_fOutY = m_fPrevY * (1.0f - g) + m_fNextY * g;
  m_fElapsed += dt;
}

}  // namespace ORV::Util
