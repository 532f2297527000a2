// Small readers and the colour, curve and tile rules the spark, board, weather and decal kinds
// share.
#pragma once
#include <cstdint>

#include "effector/EffectCurves.h"
#include "effector/EffectFiles.h"

namespace Effector::kindhelp {

inline float F(const uint8_t* d, uint32_t at) { return ReadF32(d + at); }
inline int32_t I(const uint8_t* d, uint32_t at) { return ReadI32(d + at); }
// The definition's curve at byte n at x over the range.
inline float CurveAt(const uint8_t* d, uint32_t at, float x, float range) {
  return EvalKeyCurve(*reinterpret_cast<const SKeyCurve*>(d + at), x, range);
}
// x / L, 0 when L is 0.
inline float Share(float x, float L) { return L != 0.0f ? x / L : 0.0f; }
// (start (1 - t) + end t) / 255 for three channels.
void ColourLerp(const uint8_t* d, uint32_t nFrom, uint32_t nTo, float t, float* pOut);
// A random tile of the count byte, written as 0 when the byte after it (the animated flag) is
// set; the draw is taken either way.
float Tile(const uint8_t* d, uint32_t nCountByte);
// The texture-animation vector of the block at n at the time: (frame, count, frame 2, count 2).
void AnimationVector(const uint8_t* d, uint32_t nBlock, float fTime, float* pOut);
// An integer from a float that may be huge, negative or not finite: clamped to 0..nMax first.
int32_t ClampedCount(float f, int32_t nMax);
// An entry's int count clamped to 0..nMax.
inline int32_t ClampedInt(int32_t n, int32_t nMax) { return n < 0 ? 0 : n > nMax ? nMax : n; }
// The atlas rectangle of the texture block at byte 32 into the vertex register.
void SetAtlasRectConstant(const uint8_t* d, uint32_t nRegister);
// Random tiles of the count bytes 48 and 50, each followed by a random quarter turn:
// (tile 48, turn, tile 50, turn).
void TilesWithTurns(const uint8_t* d, float afOut[4]);
// The colour of bytes 56 to 60 at t over L, with the curve at byte 64 times the fade (and the
// blend mode's factor) as alpha.
void FadedColour(const uint8_t* d, float t, float L, float fFade, float afOut[4]);

}  // namespace Effector::kindhelp
