// A motion curve: a track that gives a position and a rotation at a time counted in frames of
// 1/30 s. The cinema tracks and the object parts that drive carriers implement it.
#pragma once

#include "core/math/Vector.h"

namespace ORV {

class COrv7MotionCurve {
public:
  virtual ~COrv7MotionCurve() = default;
  // Position (w 1) and unit rotation quaternion (x, y, z, w) at fFrame frames.
  virtual void Evaluate(float fFrame, zylib::Vector4* pPosition, zylib::Vector4* pRotation) const = 0;
};

inline void EvaluateMotionCurve(zylib::Vector4* pPosition, zylib::Vector4* pRotation, const COrv7MotionCurve& curve,
                                float fFrame) {
  curve.Evaluate(fFrame, pPosition, pRotation);
}

}  // namespace ORV
