// The culling context of the model draw walks: bounding spheres in model space (the calling
// thread's current matrix) against the view's near plane and four side planes, the planes
// brought into model space only when the current matrix changed.
#pragma once
#include <cstdint>

namespace QX::Model {

struct CullingContext {
  uint32_t nEnabled = 0;
  uint32_t nDirty = 0;      // 1: side planes, 2: near plane, 4 and 8: other cached values
  float afSide[16] = {};    // x of the four planes, then y, then z, then w
  float afNear[4] = {};
  float afSideDistance[4] = {};
  float fNearDistance = 0.0f;

  // Enabled, every cached value to be recomputed.
  void Init() {
    nEnabled = 1;
    nDirty = 0xF;
  }
  // After a walk changed the current matrix.
  void MatrixChanged() { nDirty |= 3; }
  // False when the sphere lies behind the near plane by more than its radius or outside a side
  // plane by more than its radius.
  bool IsVisible(const float* pCentre, float fRadius);
};

}  // namespace QX::Model
