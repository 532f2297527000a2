// User-pointer batches of the UI's 2D batcher: a primitive type, vertices of 12 (x, y, colour),
// 16 (x, y, colour, u, v as 16-bit) or 20 bytes (x, y, z, colour, u, v), a texture id (0 none),
// the render-flag word and four vertex-shader constant registers. The vertices are copied into
// the frame's request memory; the render thread sets the states, the built-in screen line shader
// (colour vertices) or screen polygon shader (textured vertices, texture size in c4) with a
// declaration for the vertex size, and draws them with DrawPrimitiveUP. Named marker pairs bracket a group of batches in the device's event list.
#pragma once
#include <cstdint>

namespace QX::Sprite {

// The batch primitive types (the UI draw context's numbering).
enum : uint32_t { kBatchLineStrip = 1, kBatchLineList = 2, kBatchTriangleList = 3, kBatchTriangleStrip = 4,
                  kBatchTriangleFan = 5 };

// The area mask of the render-flag word, kept in the stencil of the bound depth buffer:
// kBatchMaskWrite marks the batch's pixels and draws no colour; kBatchMaskOutside draws only
// where no mark is and takes away the marks under it; both together (a target's clear) draw as
// they come and take away every mark under them. Without a depth buffer nothing is marked.
enum : uint32_t { kBatchMaskWrite = 0x200, kBatchMaskOutside = 0x800 };

// Queues one batch; false (nothing queued) for an unknown primitive, a vertex size other than
// 12, 16 or 20, too few vertices for one primitive, no request memory or a stopped draw system.
bool DrawUserBatch(uint32_t nPrimitive, uint32_t nVertexSize, const void* pVertices, uint32_t nCount,
                   uint32_t nTextureId, uint32_t nFlags, const float* pConstants16);
// A performance-event begin (name, at most 31 characters kept) or end, in list order.
bool BeginBatchGroup(const char* pszName);
bool EndBatchGroup();

// Primitives of n vertices of a batch type: strip n - 1, line list n / 2, triangle list n / 3,
// triangle strip or fan n - 2; 0 for another type or too few vertices.
uint32_t BatchPrimitiveCount(uint32_t nPrimitive, uint32_t nCount);

// Releases the batches' vertex declarations (with the built-in shaders, before the device goes).
void ReleaseUserBatchFormats();

}  // namespace QX::Sprite
