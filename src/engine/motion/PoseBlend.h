// Node-by-node blends of two pose arrays; the output may be either input.
#pragma once
#include <cstdint>

namespace ORV {

struct LocalTransform;

// out[i] = blend(a[i], b[i], w): translations lerped (w = 1), rotations slerped from a towards b
// and normalised.
void BlendPoses(const LocalTransform* pA, const LocalTransform* pB, LocalTransform* pOut, int32_t n, float w);
// As BlendPoses with the weight f[i] * w for node i.
void BlendPosesMasked(const LocalTransform* pA, const LocalTransform* pB, LocalTransform* pOut, int32_t n, float w,
                      const float* pFactors);
// In place: four NaNs when the squared length is infinite, zeros when the length is 0.
void NormalizeQuaternion(float v[4]);

}  // namespace ORV
