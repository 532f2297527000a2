/*
 * Blends two poses node by node: BlendOne lerps the translation, slerps the rotation and
 * normalises the result through NormalizeQuaternion. The two public blends differ in the weight
 * per node and in the number of normalising passes. Weights are not clamped here.
 */
#include "engine/motion/PoseBlend.h"

#include <bit>
#include <cmath>

#include "core/math/Locator.h"
#include "engine/motion/LocalTransform.h"

using zylib::Vector4;

namespace ORV {

namespace {

void Normalize(Vector4* q) {
  float v[4] = {q->x, q->y, q->z, q->w};
  NormalizeQuaternion(v);
  *q = {v[0], v[1], v[2], v[3]};
}

void BlendOne(const LocalTransform& a, const LocalTransform& b, LocalTransform* out, float w, int nNormalize) {
  const Vector4 ta = a.vTranslation, tb = b.vTranslation;
  // Both inputs are read before out is written, which is what lets out be a or b.
  Vector4 q = zylib::QuaternionSlerp(a.qRotation, b.qRotation, w);
  for (int i = 0; i < nNormalize; ++i) Normalize(&q);
  out->vTranslation = {ta.x * (1 - w) + tb.x * w, ta.y * (1 - w) + tb.y * w, ta.z * (1 - w) + tb.z * w, 1.0f};
  out->qRotation = q;
}

}  // namespace

void NormalizeQuaternion(float v[4]) {
  const float s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3];
  // Without this branch, finite components whose squares overflow would be divided by infinity and
  // come out as zeros.
  if (std::isinf(s) && s > 0) {
    const float nan = std::bit_cast<float>(0x7FC00000u);
    for (int i = 0; i < 4; ++i) v[i] = nan;
    return;
  }
  const float len = std::sqrt(s);
  for (int i = 0; i < 4; ++i) v[i] = len == 0.0f ? 0.0f : v[i] / len;
}

void BlendPoses(const LocalTransform* pA, const LocalTransform* pB, LocalTransform* pOut, int32_t n, float w) {
  int32_t i = 0;
  // Groups of four, then the rest: n = 6 blends nodes 0 to 3 here and 4 and 5 below.
  for (; i + 4 <= n; i += 4) {
    for (int j = 0; j < 4; ++j) BlendOne(pA[i + j], pB[i + j], &pOut[i + j], w, 2);
  }
  for (; i < n; ++i) BlendOne(pA[i], pB[i], &pOut[i], w, 2);
}

void BlendPosesMasked(const LocalTransform* pA, const LocalTransform* pB, LocalTransform* pOut, int32_t n, float w,
                      const float* pFactors) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    for (int j = 0; j < 4; ++j) BlendOne(pA[i + j], pB[i + j], &pOut[i + j], pFactors[i + j] * w, 1);
  }
  for (; i < n; ++i) BlendOne(pA[i], pB[i], &pOut[i], pFactors[i] * w, 1);
}

}  // namespace ORV
