// Recorded Direct3D command buffers: device calls recorded into memory on the window thread and
// replayed on the render thread's device inside a draw callback. Objects are recorded as
// pointers without references, so every recorded object must outlive the replay.
#pragma once
#include <cstddef>
#include <cstdint>

#include "d3d9/d3d9.h"

namespace VirtualGPU {

class DirectXCommandBuffer {
public:
  static constexpr uint32_t kCapacity = 1u << 20;
  static constexpr uint32_t kVertexGuard = 0xBABABABAu;

  DirectXCommandBuffer();
  virtual ~DirectXCommandBuffer();
  DirectXCommandBuffer(const DirectXCommandBuffer&) = delete;
  DirectXCommandBuffer& operator=(const DirectXCommandBuffer&) = delete;

  // Each records one command and answers 0. A command that does not fit in the 1 MiB marks the
  // buffer overflowed and records nothing.
  virtual HRESULT SetRenderTarget(DWORD dwIndex, IDirect3DSurface9* pSurface);
  virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* pSurface);
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE eState, DWORD dwValue);
  virtual HRESULT SetScissorRect(const RECT* pRect);
  virtual HRESULT SetViewport(const D3DVIEWPORT9* pViewport);
  // The rectangles are not recorded: the replay clears the whole target.
  virtual HRESULT Clear(DWORD dwCount, const D3DRECT* pRects, DWORD dwFlags, D3DCOLOR color, float z, DWORD dwStencil);
  virtual HRESULT SetTexture(DWORD dwSampler, IDirect3DBaseTexture9* pTexture);
  virtual HRESULT SetSamplerState(DWORD dwSampler, D3DSAMPLERSTATETYPE eType, DWORD dwValue);
  virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE eType, UINT uStartVertex, UINT uPrimitiveCount);
  virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE eType, INT nBaseVertex, UINT uMinIndex, UINT uNumVertices,
                                       UINT uStartIndex, UINT uPrimitiveCount);
  virtual HRESULT SetVertexShader(IDirect3DVertexShader9* pShader);
  virtual HRESULT SetPixelShader(IDirect3DPixelShader9* pShader);
  virtual HRESULT SetVertexShaderConstantF(UINT uStart, const float* pData, UINT uCount);
  virtual HRESULT SetPixelShaderConstantF(UINT uStart, const float* pData, UINT uCount);
  virtual HRESULT SetStreamSource(UINT uStream, IDirect3DVertexBuffer9* pBuffer, UINT uOffset, UINT uStride);
  virtual HRESULT SetStreamSourceFreq(UINT uStream, UINT uSetting);
  virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* pDeclaration);
  virtual HRESULT SetIndices(IDirect3DIndexBuffer9* pIndices);

  // Reserves nCount x uStride bytes of inline vertices (Direct3D primitive type) and hands out
  // their address; the caller fills them before the replay. 0, or 1 with a null pointer when
  // they do not fit.
  int32_t BeginVertices(D3DPRIMITIVETYPE eType, UINT uCount, UINT uStride, void** ppData);
  void EndVertices() {}
  void BeginEvent(const char16_t* pszName);
  void EndEvent();
  void End();
  // Back to an empty recording.
  void Reset();
  // Replays the recording on the device, up to its end command. An overflowed recording is not
  // replayed.
  void Execute(IDirect3DDevice9* pDevice);

  bool IsOverflowed() const { return m_bOverflowed; }
  // Bytes recorded since the last Reset.
  size_t GetRecordedSize() const { return static_cast<size_t>(m_pRecordEnd - m_pStart); }
  const uint8_t* GetData() const { return m_pStart; }

private:
  // Room for nBytes at the cursor, else marks the buffer overflowed.
  bool Reserve(size_t nBytes);
  void PutWord(uint32_t u);
  void PutPointer(const void* p);
  void PutBytes(const void* p, size_t n);
  void Commit();

  uint8_t* m_pStart = nullptr;
  uint8_t* m_pCursor = nullptr;
  uint32_t m_nCapacity = 0;
  uint8_t* m_pRecordEnd = nullptr;  // end of what was recorded; replays never read past it
  bool m_bOverflowed = false;
};

class CD3DCommandBuffer {
public:
  virtual ~CD3DCommandBuffer();

  DirectXCommandBuffer* m_pBuffer = nullptr;
  int32_t m_nState = 0;  // 0 new, 1 being recorded, 2 recorded and ready to replay
};

class CD3DGrowableCommandBuffer final : public CD3DCommandBuffer {
public:
  // Neither the size nor the name is used: the buffer always holds 1 MiB.
  CD3DGrowableCommandBuffer(uint32_t nInitialSize, const char* pszName);
  ~CD3DGrowableCommandBuffer() override;
};

class CCommandBufferRecorder {
public:
  // Makes the buffer current (state 1) and empties it. A render-texture id other than -1 first
  // records its colour and depth surfaces as targets with the depth test on. 0, or 1 for a null
  // buffer.
  int32_t Begin(CD3DCommandBuffer* pBuffer, int32_t nRenderTextureId);
  // Records the end, sets state 2 and clears the current buffer.
  void End();

  IDirect3DDevice9* m_pDevice = nullptr;   // used by the owner while nothing is recorded
  CD3DCommandBuffer* m_pBuffer = nullptr;  // null while not recording
  int32_t m_nValue = 1;
};

// 1 for a null out pointer; else stores a new buffer (null when it cannot be made) and answers 0.
int32_t CreateCommandBuffer(uint32_t nSize, CD3DCommandBuffer** ppBuffer, const char* pszName);
// 1 for null, else 0.
int32_t DestroyCommandBuffer(CD3DCommandBuffer* pBuffer);
// A draw callback (user data: the CD3DCommandBuffer): replays a buffer in state 2 while the
// engine's device is usable, then ends a marker event.
void ReplayCommandBuffer(IDirect3DDevice9* pDevice, void* pBuffer);

}  // namespace VirtualGPU
