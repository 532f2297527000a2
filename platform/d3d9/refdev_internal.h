// What the reference rasterizer's sources share: texel and depth access, half floats.
#pragma once
#include <cstdint>

#include "d3d9/refdev.h"

namespace refdev {

float HalfToFloat(uint16_t h);
uint16_t FloatToHalf(float f);
bool IsBlockFormat(D3DFORMAT f);
uint32_t TexelBytes(D3DFORMAT f);
// nWriteMask: bit 0 red .. bit 3 alpha; other channels keep what the texel holds.
void WriteTexel(const Surface& s, uint32_t x, uint32_t y, const float v[4], uint32_t nWriteMask);
bool IsDepthFormat(D3DFORMAT f);
bool HasStencil(D3DFORMAT f);
void ReadDepth(const Surface& s, uint32_t x, uint32_t y, float* pDepth, uint32_t* pStencil);
void WriteDepth(const Surface& s, uint32_t x, uint32_t y, float depth, uint32_t stencil, bool bDepth, bool bStencil);

}  // namespace refdev
