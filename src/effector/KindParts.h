// Small readers and builders the flash, light and impact kinds share: definition fields, curves,
// colour lerps, random tiles, ring capacities and the instanced quad draw.
#pragma once
#include <cmath>
#include <cstdint>

#include "effector/EffectCurves.h"
#include "effector/EffectFiles.h"
#include "effector/EffectGenerator.h"
#include "effector/EffectRandom.h"
#include "effector/GeneratorKinds.h"
#include "effector/KindHelpers.h"

namespace Effector::kindparts {

constexpr float kDegrees = 0.017453293f;
constexpr float kPi = 3.14159265f;
// A ring larger than the effect arena could ever hold is refused before it becomes an integer.
constexpr float kMaxRing = 65536.0f;

using kindhelp::CurveAt;
using kindhelp::F;
using kindhelp::I;
// floor(random x n).
inline float RandomTile(uint8_t n) { return std::floor(EffectRandom::Get().Next() * static_cast<float>(n)); }
// The tile, or 0 when the byte after its count byte (the image's animated flag) is set.
inline float StillTile(const uint8_t* d, uint32_t nCountByte, float fTile) { return d[nCountByte + 1] ? 0.0f : fTile; }
// (start x (1 - t) + end x t) / 255 for three channels.
inline void LerpColour(const uint8_t* d, uint32_t nStart, uint32_t nEnd, float t, float* pOut) {
  for (int c = 0; c < 3; ++c) pOut[c] = ColourByte(d[nStart + c]) * (1.0f - t) + ColourByte(d[nEnd + c]) * t;
}
// t / L, 0 when L is 0 or the share is not finite.
inline float Share(float t, float fLength) {
  const float k = fLength != 0.0f ? t / fLength : 0.0f;
  return std::isfinite(k) ? k : 0.0f;
}
// A curve value times the generator's fade, doubled for blend mode 2.
inline float FadedAlpha(const CGenerator& g, float fValue) { return fValue * g.m_fFade * BlendAlphaFactor(g.m_pEntry); }
// A ring of n entries: 0 when n is not finite, not above 0 or not below the ring limit.
inline int32_t RingCapacity(float n) { return std::isfinite(n) && n >= 1.0f && n < kMaxRing ? static_cast<int32_t>(n) : 0; }
// Bytes a frame's vertices take, clamped below the draw buffer limit's reach of an int.
inline uint32_t VertexBytes(uint64_t nPer, uint64_t nCount) {
  const uint64_t n = nPer * nCount;
  return n < 0x40000000u ? static_cast<uint32_t>(n) : 0x40000000u;
}
inline void Put3(float* pOut, const zylib::Vector4& v) {
  pOut[0] = v.x;
  pOut[1] = v.y;
  pOut[2] = v.z;
}

// Binds the quad, sets nInstances x 4 instances of declaration nDeclaration and draws six
// indices of index buffer 1.
void DrawInstancedQuads(const uint8_t* pEntry, int32_t nDeclaration, uint32_t nInstances);
// One quad of buffer 0 (6 indices of index buffer 1).
void DrawOneQuad(const uint8_t* pEntry);
// The texture-animation values (AtlasFrameIndices) of the block at nBlock at the time.
inline void AnimationValues(const uint8_t* pEntry, uint32_t nBlock, float fTime, float* pOut) {
  kindhelp::AnimationVector(pEntry, nBlock, fTime, pOut);
}
// The node's drift vector (its up vector; (0, 1, 0) without a node).
zylib::Vector4 DriftOf(const CGenerator& g);
// A block of the effect heap for the generator; false when it cannot be had.
bool TakeHeapBlock(CGenerator* g, int32_t nBytes);
// Random tiles from the two frame-count bytes, then two random quarter turns.
void TilesAndTurns(const uint8_t* d, uint32_t nCountA, uint32_t nCountB, float afTiles[2], float afTurns[2]);
// Entries of a ring younger than the lifetime.
template <class T>
uint64_t YoungerThan(const T* p, int32_t n, float fElapsed, float fLife) {
  uint64_t k = 0;
  for (int32_t i = 0; p && i < n; ++i) k += fElapsed - p[i].fBirth < fLife;
  return k;
}
// Steps a ring's write index: past the last entry it wraps to 0 and the ring is marked full.
template <class Flag>
void StepRing(int32_t& nWrite, int32_t nCapacity, Flag& bFull) {
  if (++nWrite >= nCapacity) {
    nWrite = 0;
    bFull = 1;
  }
}
// Rotation rows turning the up axis onto the normal (identity for (0, 1, 0)).
void NormalBasis(const zylib::Vector4& n, zylib::Vector4 aRows[3]);
// Timed emission for the duration when bTimed, endless otherwise; false (nothing set) when a
// timed generator's duration is not a positive finite number.
bool SetEmissionTiming(CGenerator* g, bool bTimed, float fDuration);
// The first and second atlas rectangles of the texture block at nBlock into two vertex registers
// from nRegister.
void SetAtlasRectPair(const uint8_t* pEntry, uint32_t nBlock, uint32_t nRegister);
// The first and second atlas rectangles of the blocks at nBlockA and nBlockB, in that order.
void AtlasRectsOfTwo(const uint8_t* pEntry, uint32_t nBlockA, uint32_t nBlockB, float afRects[4][4]);

}  // namespace Effector::kindparts
