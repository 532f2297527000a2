/*
 * Gives generators their emission timing, heap block, random tiles and orientation rows, loads
 * atlas rectangles and issues the quad draws. Results go into the generator, the caller's arrays
 * or VirtualGPU. The quad draws set neither shader variant nor constants, so a caller does that
 * first.
 */
#include "effector/KindParts.h"

#include "effector/EffectGeometry.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectNode.h"
#include "engine/vgpu/VirtualGPU.h"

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

zylib::Vector4 DriftOf(const CGenerator& g) {
  return g.m_pNode ? g.m_pNode->GetUp() : zylib::Vector4{0.0f, 1.0f, 0.0f, 0.0f};
}

bool TakeHeapBlock(CGenerator* g, int32_t nBytes) {
  CHeap* pHeap = CLibrary::GetHeap();
  g->m_pHeapBlock = nBytes > 0 && pHeap ? pHeap->Alloc(nBytes) : nullptr;
  return g->m_pHeapBlock != nullptr;
}

// Takes both tiles before both turns, whereas kindhelp::TilesWithTurns alternates them. The two
// use up the random sequence in a different order and are not interchangeable.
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
  // The helper turns the down axis onto a direction, so the normal goes in negated. For (0, 1, 0)
  // it receives (0, -1, 0), which is down itself, and the rows come out as the identity.
  DownToDirectionRows({-n.x, -n.y, -n.z, 0.0f}, &aRows[0], &aRows[1], &aRows[2]);
}

bool SetEmissionTiming(CGenerator* g, bool bTimed, float fDuration) {
  if (!bTimed) {
    g->m_nEmissionMode = 2;
    return true;
  }
  if (!PositiveFinite(fDuration)) return false;
  g->m_nEmissionMode = 1;
  g->m_fEmitDuration = fDuration;
  return true;
}

void SetAtlasRectPair(const uint8_t* d, uint32_t nBlock, uint32_t nRegister) {
  float afA[4], afB[4];
  GetAtlasRectA(d + nBlock, d, afA);
  GetAtlasRectB(d + nBlock, d, afB);
  VirtualGPU::SetVertexShaderConstants(nRegister, 4, afA);
  VirtualGPU::SetVertexShaderConstants(nRegister + 1, 4, afB);
}

void AtlasRectsOfTwo(const uint8_t* d, uint32_t nBlockA, uint32_t nBlockB, float afRects[4][4]) {
  GetAtlasRectA(d + nBlockA, d, afRects[0]);
  GetAtlasRectB(d + nBlockA, d, afRects[1]);
  GetAtlasRectA(d + nBlockB, d, afRects[2]);
  GetAtlasRectB(d + nBlockB, d, afRects[3]);
}

}  // namespace Effector::kindparts
