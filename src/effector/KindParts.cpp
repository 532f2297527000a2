#include "effector/KindParts.h"

#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"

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

zylib::Vector4 DriftOf(const CGenerator& g) {
  return g.m_pNode ? g.m_pNode->GetUp() : zylib::Vector4{0.0f, 1.0f, 0.0f, 0.0f};
}

bool TakeHeapBlock(CGenerator* g, int32_t nBytes) {
  CHeap* pHeap = CLibrary::GetHeap();
  g->m_pHeapBlock = nBytes > 0 && pHeap ? pHeap->Alloc(nBytes) : nullptr;
  return g->m_pHeapBlock != nullptr;
}

void TilesAndTurns(const uint8_t* d, uint32_t nCountA, uint32_t nCountB, float afTiles[2], float afTurns[2]) {
  EffectRandom& random = EffectRandom::Get();
  afTiles[0] = RandomTile(d[nCountA]);
  afTiles[1] = RandomTile(d[nCountB]);
  afTurns[0] = random.NextRightAngle();
  afTurns[1] = random.NextRightAngle();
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
