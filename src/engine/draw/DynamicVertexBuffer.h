// Per-frame vertex memory in two halves that follow the request arena's halves: builders take
// 128-byte steps from the current half; at the hand-off the half is uploaded to that half's
// device buffers and the halves switch. Only the bytes handed out since the half's last upload
// are copied (the rest of a device buffer is never drawn from). A dropped frame rewinds the
// current half.
#pragma once
#include <cstdint>

#include "engine/draw/DeviceLostAware.h"
#include "engine/draw/EngineSync.h"

class IDirect3DDevice9;
class IDirect3DVertexBuffer9;
class IDirect3DIndexBuffer9;

namespace QX::Draw {

struct DynamicAllocation {
  uint32_t nOffset = 0;  // bytes from the start of the half
  IDirect3DVertexBuffer9* pVertexBuffer = nullptr;
  IDirect3DIndexBuffer9* pIndexBuffer = nullptr;
};

class DynamicVertexBufferCommon {
public:
  uint32_t GetHalfSize() const { return m_nHalfSize; }
  uint32_t GetTotalSize() const { return m_nTotalSize; }
  uint32_t GetCurrentHalf() const { return m_nCurrentHalf; }

protected:
  uint32_t m_nTotalSize = 0;
  unsigned char* m_pStaging = nullptr;
  uint32_t m_nHalfSize = 0;
  unsigned char* m_apHalfBase[2] = {};
  uint32_t m_nCurrentHalf = 0;
  unsigned char* m_pCursor = nullptr;
  // End of the last index block taken from the current half (its base when none).
  unsigned char* m_pIndexEnd = nullptr;
  EngineLock m_lock;
};

class DynamicVertexBuffer final : public System::DeviceLostAware, public DynamicVertexBufferCommon {
public:
  DynamicVertexBuffer();
  ~DynamicVertexBuffer();
  // 1, or 0 when the staging memory or a device buffer could not be made; then nothing is kept
  // and every allocation answers null.
  int32_t Create(IDirect3DDevice9* pDevice, uint32_t nTotalSize);
  void Release();
  void* Allocate(uint32_t nSize, DynamicAllocation* pRecord);
  void* AllocateIndices(uint32_t nSize, DynamicAllocation* pRecord);
  // At the hand-off, once the render thread is idle.
  void UploadAndSwitch();
  void Rewind();
  uint32_t GetRemaining();
  void OnDeviceLost() override;
  void OnDeviceReset() override;

  // The engine-wide instance (null when none).
  static DynamicVertexBuffer* GetInstance();
  static void SetInstance(DynamicVertexBuffer* p);

private:
  unsigned char* Take(uint32_t nSize, DynamicAllocation* pRecord, bool bIndices);
  bool CreateBuffers();
  void ReleaseBuffers();
  IDirect3DDevice9* m_pDevice = nullptr;
  IDirect3DVertexBuffer9* m_apVertex[2] = {};
  IDirect3DIndexBuffer9* m_apIndex[2] = {};
};

}  // namespace QX::Draw
