/*
 * Reads colours, tiles, animation frames and atlas rectangles straight out of a definition's
 * bytes, for callers that pass the byte offsets. Nothing is kept between calls, but the tile
 * functions advance the shared EffectRandom, so their call order shapes later draws.
 */
#include "effector/KindHelpers.h"

#include <cmath>

#include "effector/EffectGeometry.h"
#include "effector/EffectRandom.h"
#include "effector/GeneratorKinds.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector::kindhelp {

void ColourLerp(const uint8_t* d, uint32_t nFrom, uint32_t nTo, float t, float* pOut) {
  for (uint32_t c = 0; c < 3; ++c)
    pOut[c] = (static_cast<float>(d[nFrom + c]) * (1.0f - t) + static_cast<float>(d[nTo + c]) * t) / 255.0f;
}

float Tile(const uint8_t* d, uint32_t n) {
  const float f = static_cast<float>(EffectRandom::Get().NextInt(d[n]));
  return d[n + 1] != 0 ? 0.0f : f;
}

void AnimationVector(const uint8_t* d, uint32_t nBlock, float fTime, float* pOut) {
  AtlasFrameIndices(ReadTextureAnimation(d + nBlock), fTime, pOut);
}

int32_t ClampedCount(float f, int32_t nMax) {
  // The negated tests also catch NaN, and both limits come before the cast, which is undefined for
  // values an int cannot hold. With nMax 16, 7.9 gives 7 and 1e12 gives 16.
  if (!(f > 0.0f)) return 0;
  if (!(f < static_cast<float>(nMax))) return nMax;
  return static_cast<int32_t>(f);
}

void SetAtlasRectConstant(const uint8_t* d, uint32_t nRegister) {
  float afRect[4];
  GetAtlasRectA(d + 32, d, afRect);
  VirtualGPU::SetVertexShaderConstants(nRegister, 4, afRect);
}

void TilesWithTurns(const uint8_t* d, float afOut[4]) {
  EffectRandom& rnd = EffectRandom::Get();
  afOut[0] = Tile(d, 48);
  afOut[1] = rnd.NextRightAngle();
  afOut[2] = Tile(d, 50);
  afOut[3] = rnd.NextRightAngle();
}

void FadedColour(const uint8_t* d, float t, float L, float fFade, float afOut[4]) {
  ColourLerp(d, 56, 60, Share(t, L), afOut);
  afOut[3] = CurveAt(d, 64, t, L) * fFade * BlendAlphaFactor(d);
}

}  // namespace Effector::kindhelp
