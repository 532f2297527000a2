// The console-style GPU layer: vertex declarations, index and vertex buffers and vertex textures
// (each an abstract object over one Direct3D 9 object), and the draw and state calls that the
// map, effect and post-processing code make inside draw callbacks. Every draw and state call
// goes to the layer's current device; resources are made on the engine's device.
#pragma once
#include <cstdint>

#include "d3d9/d3d9.h"

namespace ORV {
struct SMapMaterialRecord;
struct SMapTextureRecord;
}  // namespace ORV

namespace VirtualGPU {

// Sets the current device to the engine's, queues a draw callback that sets it to the render
// thread's device, and builds the shader table. The Init mode calls it once.
void Initialize();
// The device the draw and state calls go to (null before Initialize).
IDirect3DDevice9* GetCurrentDevice();
void SetCurrentDevice(IDirect3DDevice9* pDevice);

// Resource cells: one pointer each, taken from the program heap. A cell's address stays while
// the Direct3D object in it is released and made again across a device reset.
struct SIndexCell {
  IDirect3DIndexBuffer9* pBuffer;
};
struct SVertexCell {
  IDirect3DVertexBuffer9* pBuffer;
};
struct STextureCell {
  IDirect3DTexture9* pTexture;
};

// --- declarations ---

// Element description: six words {stream (-1 ends the list), kind (1 colour, 2 four halves, 3
// one float, else two floats at 8 bytes and four otherwise), vertices per instance, data kind
// (1 indexed geometry, else per instance), size in bytes, unused}.
constexpr uint32_t kElementDescWords = 6;
constexpr uint32_t kMaxElements = 16;

struct SElementRecord {
  uint32_t auReserved[2];
  uint32_t nVerticesPerInstance;  // 0: the element's stream is not instanced
  uint32_t nDataKind;             // 1: indexed geometry data, else per-instance data
  uint32_t nSize;
  uint32_t nReserved;
};

class CDeclaration {
public:
  virtual ~CDeclaration();

  SElementRecord m_aRecord[kMaxElements] = {};
  uint32_t m_nReserved = 0;
  // The entry after the last element is the end marker (stream 0xFF).
  D3DVERTEXELEMENT9 m_aElement[kMaxElements] = {};
  IDirect3DVertexDeclaration9* m_pDeclaration = nullptr;
};

class CDeclarationX360 final : public CDeclaration {
public:
  // At most 15 elements are read, so the end marker always fits.
  explicit CDeclarationX360(const int32_t* pDesc);
  ~CDeclarationX360() override;
};

CDeclaration* CreateVertexDeclaration(const int32_t* pDesc);
void DestroyVertexDeclaration(CDeclaration* pDeclaration);

// --- index buffers ---

class CIndexBuffer {
public:
  virtual ~CIndexBuffer();
  // The whole buffer; null when the lock fails or no Direct3D buffer exists.
  virtual void* Lock() = 0;
  virtual void Unlock() = 0;
};

class CIndexBufferX360 final : public CIndexBuffer {
public:
  CIndexBufferX360(uint32_t nFlag, uint32_t nSize);
  ~CIndexBufferX360() override;
  void* Lock() override;
  void Unlock() override;
  IDirect3DIndexBuffer9* GetD3D() const { return m_pCell ? m_pCell->pBuffer : nullptr; }

  SIndexCell* m_pCell = nullptr;
};

// Flag 1: 32-bit indices; any other value: 16-bit. Write-only, managed pool.
CIndexBuffer* CreateIndexBuffer(uint32_t nFlag, uint32_t nSize);
void DestroyIndexBuffer(CIndexBuffer* pBuffer);
// 0; the cell is null when it could not be allocated, its buffer null when creation failed.
int32_t CreateD3DIndexBuffer(uint32_t nSize, D3DFORMAT eFormat, SIndexCell** ppCell);
// 1 for a null cell, else releases the buffer, frees the cell and answers 0.
int32_t ReleaseD3DIndexBuffer(SIndexCell* pCell);

// --- vertex buffers ---

class CVertexBuffer {
public:
  virtual ~CVertexBuffer();
  virtual void* Lock(uint32_t nFlags, uint32_t nOffset, uint32_t nSize) = 0;
  virtual void Unlock() = 0;
};

class CVertexBufferX360 final : public CVertexBuffer {
public:
  CVertexBufferX360(SVertexCell* pCell, uint8_t bOrigin) : m_pCell(pCell), m_bOrigin(bOrigin) {}
  ~CVertexBufferX360() override;
  void* Lock(uint32_t nFlags, uint32_t nOffset, uint32_t nSize) override;
  void Unlock() override;
  IDirect3DVertexBuffer9* GetD3D() const { return m_pCell ? m_pCell->pBuffer : nullptr; }

  SVertexCell* m_pCell;
  uint8_t m_bOrigin;  // 1: CreateD3DVertexBuffer, 0: made from data
};

// Any non-zero flag makes a dynamic buffer (default pool, listed for device resets).
CVertexBuffer* CreateVertexBuffer(uint32_t nSize, uint32_t nDynamic);
CVertexBuffer* CreateVertexBufferFromData(const void* pData, uint32_t nSize);
void DestroyVertexBuffer(CVertexBuffer* pBuffer);
int32_t CreateD3DVertexBuffer(uint32_t nSize, uint32_t nDynamic, SVertexCell** ppCell);
// 1 for a null cell; else releases the buffer, drops its dynamic-list entries, frees the cell, 0.
int32_t ReleaseD3DVertexBuffer(SVertexCell* pCell);
// Copies nSize bytes into the whole-buffer lock: 0, or 1 when the lock fails.
int32_t FillVertexBuffer(SVertexCell* pCell, const void* pData, uint32_t nSize);

// --- vertex textures ---

class CVertexTexture {
public:
  virtual ~CVertexTexture();
  virtual void* Lock(uint32_t a, uint32_t b, uint32_t c) = 0;
  virtual void Unlock() = 0;
};

class CVertexTextureX360 final : public CVertexTexture {
public:
  CVertexTextureX360(uint32_t nWidth, uint32_t nHeight, uint32_t nFourChannels, uint32_t nDynamic);
  ~CVertexTextureX360() override;
  // The arguments are not used here; level 0, no pitch.
  void* Lock(uint32_t a, uint32_t b, uint32_t c) override;
  void Unlock() override;
  IDirect3DTexture9* GetD3D() const { return m_pCell ? m_pCell->pTexture : nullptr; }

  uint32_t m_nFourChannels;
  uint32_t m_nBytesPerTexel;  // 16 for four channels, 4 for one
  STextureCell* m_pCell = nullptr;
};

CVertexTexture* CreateVertexTexture(uint32_t nWidth, uint32_t nHeight, uint32_t nFourChannels, uint32_t nDynamic);
void DestroyVertexTexture(CVertexTexture* pTexture);
int32_t CreateD3DTexture(uint32_t nWidth, uint32_t nHeight, uint32_t nUsage, D3DFORMAT eFormat, D3DPOOL ePool,
                         STextureCell** ppCell);
int32_t ReleaseD3DTexture(STextureCell* pCell);
// Vertex-texture sampler n is Direct3D sampler 257 + n.
void SetVertexTexture(uint32_t nSampler, CVertexTexture* pTexture);

// --- draws (primitive types: 0 points, 1 line strip, 2 line list, 3 triangle list, 4 strip,
// 5 fan; other types and counts that give no primitive draw nothing) ---

void DrawVertices(int32_t nType, int32_t nStart, int32_t nCount);
void DrawIndexedVertices(CIndexBuffer* pIndices, int32_t nType, int32_t nCount);
void DrawIndexedVerticesFrom(CIndexBuffer* pIndices, int32_t nType, int32_t nStart, int32_t nCount);

// --- declarations and streams ---

void SetVertexDeclaration(CDeclaration* pDeclaration);
void SetStreamSource(CVertexBuffer* pBuffer, uint32_t nStream, uint32_t nOffset, uint32_t nStride);
void ClearStreamSource(uint32_t nStream);
void ResetStreamFrequency(const CDeclaration* pDeclaration);
void SetInstancing(const CDeclaration* pDeclaration, uint32_t nElement, uint32_t nCount);

// --- constants (registers = float count / 4, rounded up) ---

void SetVertexShaderConstants(uint32_t nStart, int32_t nFloats, const float* pData);
void SetPixelShaderConstants(uint32_t nStart, int32_t nFloats, const float* pData);
void SetPixelShaderConstants2(uint32_t nStart, int32_t nFloats, const float* pData);

// --- textures ---

void SetTexture(uint32_t nSampler, uint32_t uTextureId);
void SetMapTexture(uint32_t nSampler, const ORV::SMapTextureRecord* pRecord, uint32_t nIgnored, float fMipBias);
void SetMapTextureId(uint32_t nSampler, uint32_t uTextureId, uint32_t nIgnored, float fMipBias);

// --- render and sampler states, in the layer's own enumerations; values outside the tables
// change nothing ---

void SetEnable(uint32_t nCapability, uint32_t nOn);
void EnableSeparateAlphaBlend();
void SetDepthMode(uint32_t nMode);
void SetDepthFunc(uint32_t nFunc);
void SetCullMode(uint32_t nMode);
void SetMaterialCullMode(const ORV::SMapMaterialRecord* pMaterial);
void SetBlendFunc(uint32_t nSrcColor, uint32_t nDestColor, uint32_t nSrcAlpha, uint32_t nDestAlpha, uint32_t nColorOp,
                  uint32_t nAlphaOp);
void SetAlphaTest(uint32_t nFunc, uint32_t nReference);
void SetStencilMode(uint32_t nMode);
void SetStencilFunc(uint32_t nFunc, uint32_t nReference, uint32_t nMask);
void SetStencilOps(uint32_t nFail, uint32_t nDepthFail, uint32_t nPass);
void SetColorWriteMask(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
void SetDepthBias(float fBias, float fSlopeScale);
void ResetDepthBias();
void SetSamplerAddress(uint32_t nSampler, uint32_t nV, uint32_t nU, uint32_t nW);
void SetSamplerFilter(uint32_t nSampler, float fMipBias, uint32_t nFirst, uint32_t nSecond);
void SetPlatformState3(int32_t a, int32_t b, int32_t c);
void SetPlatformState4(int32_t a, int32_t b, int32_t c, int32_t d);
void BeginDrawCallback();
void SetupDrawCallback();
// The named marker before a pass recorded by the recorder; it has no effect on this platform.
class CCommandBufferRecorder;
void SetupDrawCallback(CCommandBufferRecorder* pRecorder, const char* pszName);

// A draw callback: LASTPIXEL off and the minimum point size 0 on the device it is given.
void ApplyStartupStates(IDirect3DDevice9* pDevice, void* pUser);

// --- markers and gamma ---

// The name is widened and cut to 255 characters.
void BeginEvent(const char* pszName);
void EndEvent();
// Fills the ramp and queues its upload to the current device.
void SetGamma(float fGamma);
// The ramp SetGamma filled last.
const D3DGAMMARAMP& GetGammaRamp();

// Four 16-bit floats at pDest (8 bytes, any alignment).
void PackFloat16x4(float x, float y, float z, float w, void* pDest);

}  // namespace VirtualGPU
