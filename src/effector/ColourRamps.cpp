#include "effector/ColourRamps.h"

namespace Effector {

ColourRamps& ColourRamps::Get() {
  static ColourRamps s_ramps;
  return s_ramps;
}

int32_t ColourRamps::Add(const SKeyCurve& /*first*/, const SKeyCurve& /*second*/) {
  const int32_t n = m_nNext;
  m_nNext = (m_nNext + 1) % kRows;
  return n;
}

}  // namespace Effector
