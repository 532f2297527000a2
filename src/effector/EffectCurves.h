// Keyed curves, texture-atlas frames, distance fades and the small vector helpers every
// generator kind shares.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"

namespace Effector {

// 16 value bytes, then 16 key positions (both in 1/255 steps).
struct SKeyCurve {
  uint8_t v[16];
  uint8_t t[16];
};
static_assert(sizeof(SKeyCurve) == 32);

// Value at x in [0, range]. A range that is 0 (or not finite) gives the first key's value.
float EvalKeyCurve(const SKeyCurve& curve, float x, float range);

// The 22-byte texture-animation descriptor of a definition, read field by field.
struct STextureAnimation {
  uint16_t uOrigin, vOrigin, width, height;
  uint16_t uOrigin2, vOrigin2, width2, height2;
  uint8_t frameCount0, animated0, frameCount1, animated1;
  uint8_t shaderParamA, shaderParamB;
};
static_assert(sizeof(STextureAnimation) == 22);
// One image of a descriptor.
struct SAtlasImage {
  uint16_t uOrigin, vOrigin, width, height;
  uint8_t frameCount, animated;
};

// Reads a descriptor from 22 little-endian bytes.
STextureAnimation ReadTextureAnimation(const uint8_t* pBytes);
// 512 for texture kinds 1 and 2, else 2048.
int32_t AtlasPageSize(int32_t nTextureKind);
// (u, v, width, height) of the current frames, divided by the page size.
void AtlasFrameRects(const STextureAnimation& desc, int32_t nTextureKind, float fTime, float* pPrimary,
                     float* pSecondary);
void AtlasFrameRect(const SAtlasImage& image, int32_t nTextureKind, float fTime, float* pRect);
// (primary frame, frameCount0, secondary frame, frameCount1).
void AtlasFrameIndices(const STextureAnimation& desc, float fTime, float* pOut);
float AtlasFrameIndex(const SAtlasImage& image, float fTime);
// (0, 0, frame, frame count).
void AtlasFrameIndexRow(const SAtlasImage& image, float fTime, float* pOut);
// Texel position of a frame of the primary image; returns vOrigin.
int32_t AtlasFrameTexel(const STextureAnimation& desc, int32_t nFrame, int32_t* pU, int32_t* pV);
// The vertex-shader register gets (shaderParamA, shaderParamB, 0, 0).
void SetAtlasShaderParams(const STextureAnimation& desc, uint32_t nRegister);

// 1.0 for mode 1 at byte 48 of the block, 0.5 for mode 2, else 0.0.
float BlendWeight(const uint8_t* pBlock);
// The distance fade of a generator definition (mode at byte 6, near centre and half-width,
// far centre and half-width at bytes 16 to 28). A half-width of 0 fades as a step.
float DistanceFade(const uint8_t* pDefinition, float fDistance);
float DistanceFade(int32_t nMode, float fNear, float fNearHalf, float fFar, float fFarHalf, float fDistance);

inline float ColourByte(uint8_t b) { return static_cast<float>(b) / 255.0f; }
inline void ClampInPlace(float* pValue, float fLow, float fHigh) {
  if (*pValue < fLow) *pValue = fLow;
  if (*pValue > fHigh) *pValue = fHigh;
}
inline void SetBit(uint32_t* pWord, uint32_t nBit) { *pWord |= 1u << (nBit & 31u); }

// Rotation rows turning the down axis (0, -1, 0) onto the direction; identity when they are
// parallel.
void DownToDirectionRows(const zylib::Vector4& direction, zylib::Vector4* r0, zylib::Vector4* r1, zylib::Vector4* r2);

}  // namespace Effector
