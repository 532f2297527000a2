#include "core/StepDelta.h"

#include <cmath>

#include "core/Clock.h"

namespace ORV {

float ClampStepDelta(float fDelta) {
  if (!std::isfinite(fDelta) || fDelta <= 0.0f) return 0.0f;
  return fDelta < kMaxStepDelta ? fDelta : kMaxStepDelta;
}

float GetStepDelta() { return ClampStepDelta(CGlobalTimer::GetInstance().GetFrameDelta()); }

}  // namespace ORV
