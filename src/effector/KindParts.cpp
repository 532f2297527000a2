#include "effector/KindParts.h"

#include "effector/EffectGeometry.h"

namespace Effector::kindparts {

void DrawInstancedQuads(const uint8_t* d, int32_t nDeclaration, uint32_t nInstances) {
  BindStaticGeometry(0, 0);
  SetDeclarationInstancing(nDeclaration, 0, nInstances * 4);
  DrawIndexedEffect(d, 1, 3, 6);
}

void DrawOneQuad(const uint8_t* d) {
  BindStaticGeometry(0, 0);
  DrawIndexedEffect(d, 1, 3, 6);
}

void AnimationValues(const uint8_t* d, uint32_t nBlock, float fTime, float* pOut) {
  AtlasFrameIndices(ReadTextureAnimation(d + nBlock), fTime, pOut);
}

void NormalBasis(const zylib::Vector4& n, zylib::Vector4 aRows[3]) {
  // The up axis turned onto the normal; a normal straight down turns about the first axis.
  if (n.x == 0.0f && n.z == 0.0f && n.y < 0.0f) {
    aRows[0] = {1, 0, 0, 0};
    aRows[1] = {0, -1, 0, 0};
    aRows[2] = {0, 0, -1, 0};
    return;
  }
  DownToDirectionRows({-n.x, -n.y, -n.z, 0.0f}, &aRows[0], &aRows[1], &aRows[2]);
}

}  // namespace Effector::kindparts
