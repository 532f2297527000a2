// The bomb-like weapons' predictor as the HUD's bomb sight reads it: the impact radius of a kind's
// bomb parameters, the predicted impact point, the blast test and the suppress flag. The one in
// use can be replaced (tests install their own).
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

class COrv7BombPredictor {
public:
  virtual ~COrv7BombPredictor() = default;
  // The installed predictor, else the default one (never null).
  static const COrv7BombPredictor& Get();
  static void SetInstance(const COrv7BombPredictor* pPredictor);

  // World units; the parameter record is chosen by kind and control mode.
  virtual float GetImpactRadius(int32_t nKind, int32_t nControlMode) const;
  // False unless the kind is 15 to 17 and a point is predicted.
  virtual bool GetImpactPoint(int32_t nKind, zylib::Vector4* pOut) const;
  // A target lies inside the impact radius plus 10.
  virtual bool IsTargetInBlast() const;
  virtual bool IsSuppressed() const;
};
