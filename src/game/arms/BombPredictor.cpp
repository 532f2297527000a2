#include "game/arms/BombPredictor.h"

namespace {
const COrv7BombPredictor* s_pPredictor = nullptr;
}  // namespace

const COrv7BombPredictor& COrv7BombPredictor::Get() {
  static const COrv7BombPredictor s_default;
  return s_pPredictor ? *s_pPredictor : s_default;
}

void COrv7BombPredictor::SetInstance(const COrv7BombPredictor* pPredictor) { s_pPredictor = pPredictor; }

// No bomb parameters are loaded: no radius, no prediction, no blast.
float COrv7BombPredictor::GetImpactRadius(int32_t /*nKind*/, int32_t /*nControlMode*/) const { return 0.0f; }
bool COrv7BombPredictor::GetImpactPoint(int32_t /*nKind*/, zylib::Vector4* /*pOut*/) const { return false; }
bool COrv7BombPredictor::IsTargetInBlast() const { return false; }
bool COrv7BombPredictor::IsSuppressed() const { return false; }
