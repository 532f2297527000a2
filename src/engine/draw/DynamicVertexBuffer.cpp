/*
 * Hands out blocks of ordinary memory that later reach Direct3D buffers at the same offsets.
 * Allocate and AllocateIndices both go through Take, which moves one shared cursor under the lock;
 * UploadAndSwitch copies the used part to the device and turns to the other half. The lock guards
 * the cursor, not the filling of a block, so builders must have finished writing before the
 * upload. Create has to succeed first, and a lost device costs only the device buffers, not the
 * staging memory.
 */
#include "engine/draw/DynamicVertexBuffer.h"

#include <atomic>
#include <cstring>

#include "d3d9/d3d9.h"
#include "engine/draw/EngineMemory.h"

namespace QX::Draw {
namespace {
std::atomic<DynamicVertexBuffer*> g_pInstance{nullptr};
constexpr DWORD kUsage = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY;
}  // namespace

DynamicVertexBuffer* DynamicVertexBuffer::GetInstance() { return g_pInstance.load(); }
void DynamicVertexBuffer::SetInstance(DynamicVertexBuffer* p) { g_pInstance.store(p); }

DynamicVertexBuffer::DynamicVertexBuffer() { m_lock.Init(); }
DynamicVertexBuffer::~DynamicVertexBuffer() {
  Release();
  // Another buffer may have been installed since, and that one must stay.
  if (GetInstance() == this) SetInstance(nullptr);
}

int32_t DynamicVertexBuffer::Create(IDirect3DDevice9* pDevice, uint32_t nTotalSize) {
  if (!m_lock.IsInitialised()) m_lock.Init();
  if (!pDevice || nTotalSize == 0) return 0;
  void* p = EngineMemory::Get().Allocate(nTotalSize, 0);
  if (!p) return 0;
  m_pDevice = pDevice;
  m_pStaging = static_cast<unsigned char*>(p);
  m_nTotalSize = nTotalSize;
  // Rounding down keeps the second half on a 128-byte step from the first: 1000 bytes give halves
  // of 384. A total below 256 gives 0, which makes Create fail.
  m_nHalfSize = (nTotalSize / 2) & ~127u;
  m_apHalfBase[0] = m_pStaging;
  m_apHalfBase[1] = m_pStaging + m_nHalfSize;
  {
    EngineLockGuard g(m_lock);
    m_nCurrentHalf = 0;
    m_pCursor = m_pIndexEnd = m_apHalfBase[0];
  }
  if (m_nHalfSize == 0 || !CreateBuffers()) {
    // No memory without somewhere to upload it.
    Release();
    return 0;
  }
  return 1;
}

bool DynamicVertexBuffer::CreateBuffers() {
  ReleaseBuffers();  // a reset told without a loss must not strand the buffers it replaces
  for (int i = 0; i < 2; ++i) {
    if (FAILED(m_pDevice->CreateVertexBuffer(m_nHalfSize, kUsage, 0, D3DPOOL_DEFAULT, &m_apVertex[i], nullptr)) ||
        !m_apVertex[i]) {
      m_apVertex[i] = nullptr;
      return false;
    }
    if (FAILED(m_pDevice->CreateIndexBuffer(m_nHalfSize, kUsage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &m_apIndex[i],
                                            nullptr)))
      m_apIndex[i] = nullptr;
  }
  return true;
}

void DynamicVertexBuffer::ReleaseBuffers() {
  for (int i = 0; i < 2; ++i) {
    if (m_apVertex[i]) m_apVertex[i]->Release();
    if (m_apIndex[i]) m_apIndex[i]->Release();
    m_apVertex[i] = nullptr;
    m_apIndex[i] = nullptr;
  }
}

void DynamicVertexBuffer::Release() {
  ReleaseBuffers();
  {
    EngineLockGuard g(m_lock);
    // The cursor is cleared before the staging memory is freed, so a later Take answers null
    // instead of pointing into freed memory.
    m_pCursor = m_pIndexEnd = nullptr;
    m_apHalfBase[0] = m_apHalfBase[1] = nullptr;
    m_nHalfSize = 0;
    m_nCurrentHalf = 0;
  }
  if (m_pStaging) EngineMemory::Get().Free(m_pStaging);
  m_pStaging = nullptr;
  m_nTotalSize = 0;
  m_pDevice = nullptr;
}

unsigned char* DynamicVertexBuffer::Take(uint32_t nSize, DynamicAllocation* pRecord, bool bIndices) {
  // Sizes round up to 128, so 1 takes 128 and 129 takes 256. The sum is made in 64 bits because a
  // size near the 32-bit limit would wrap to a small one and seem to fit.
  const uint64_t nAligned = (static_cast<uint64_t>(nSize) + 127u) & ~uint64_t{127};
  EngineLockGuard g(m_lock);
  if (!m_pCursor || nAligned > static_cast<uint64_t>(m_apHalfBase[m_nCurrentHalf] + m_nHalfSize - m_pCursor)) {
    // Only the offset is reset on failure; the buffer pointers keep their old values, so callers
    // must test the returned pointer.
    if (pRecord) pRecord->nOffset = 0;
    return nullptr;
  }
  unsigned char* p = m_pCursor;
  if (pRecord) pRecord->nOffset = static_cast<uint32_t>(p - m_apHalfBase[m_nCurrentHalf]);
  m_pCursor += nAligned;
  // After 100 vertex bytes, a 200-byte index block gets offset 128 and ends at 384. A further 128
  // vertex bytes move the cursor to 512 but leave this mark at 384.
  if (bIndices) m_pIndexEnd = m_pCursor;
  if (pRecord) {
    pRecord->pVertexBuffer = m_apVertex[m_nCurrentHalf];
    pRecord->pIndexBuffer = m_apIndex[m_nCurrentHalf];
  }
  return p;
}

void* DynamicVertexBuffer::Allocate(uint32_t nSize, DynamicAllocation* pRecord) {
  unsigned char* p = Take(nSize, pRecord, false);
  if (p && pRecord) pRecord->pIndexBuffer = nullptr;
  return p;
}

void* DynamicVertexBuffer::AllocateIndices(uint32_t nSize, DynamicAllocation* pRecord) {
  unsigned char* p = Take(nSize, pRecord, true);
  if (p && pRecord) pRecord->pVertexBuffer = nullptr;
  return p;
}

void DynamicVertexBuffer::UploadAndSwitch() {
  uint32_t nHalf;
  size_t nUsed, nIndexUsed;
  {
    EngineLockGuard g(m_lock);  // no allocation in progress
    nHalf = m_nCurrentHalf;
    if (!m_pCursor) return;
    nUsed = static_cast<size_t>(m_pCursor - m_apHalfBase[nHalf]);
    nIndexUsed = static_cast<size_t>(m_pIndexEnd - m_apHalfBase[nHalf]);
  }
  IDirect3DVertexBuffer9* pVertex = m_apVertex[nHalf];
  // Returning here or on a failed lock skips the switch, so the half stays filled until Rewind
  // empties it.
  if (!pVertex || !m_pStaging) return;
  // Each buffer is locked whole with the discard flag; only what was handed out is copied
  // (index blocks all lie before the last one's end).
  void* pDest = nullptr;
  if (FAILED(pVertex->Lock(0, 0, &pDest, D3DLOCK_DISCARD)) || !pDest) return;
  std::memcpy(pDest, m_apHalfBase[nHalf], nUsed);
  pVertex->Unlock();
  if (IDirect3DIndexBuffer9* pIndex = m_apIndex[nHalf]) {
    pDest = nullptr;
    if (SUCCEEDED(pIndex->Lock(0, 0, &pDest, D3DLOCK_DISCARD)) && pDest) {
      // The copy starts at the base of the half, vertex bytes included, so that recorded offsets
      // hold in the index buffer too.
      std::memcpy(pDest, m_apHalfBase[nHalf], nIndexUsed);
      pIndex->Unlock();
    }
  }
  EngineLockGuard g(m_lock);
  m_nCurrentHalf = nHalf ^ 1u;
  m_pCursor = m_pIndexEnd = m_apHalfBase[m_nCurrentHalf];
}

void DynamicVertexBuffer::Rewind() {
  EngineLockGuard g(m_lock);
  if (m_pCursor) m_pCursor = m_pIndexEnd = m_apHalfBase[m_nCurrentHalf];
}

uint32_t DynamicVertexBuffer::GetRemaining() {
  EngineLockGuard g(m_lock);
  if (!m_pCursor) return 0;
  return static_cast<uint32_t>(m_apHalfBase[m_nCurrentHalf] + m_nHalfSize - m_pCursor);
}

// Buffers in the default pool must be released before a device can be reset. Records handed out
// earlier hold no reference of their own, so their buffer pointers must not be used afterwards.
void DynamicVertexBuffer::OnDeviceLost() { ReleaseBuffers(); }

void DynamicVertexBuffer::OnDeviceReset() {
  // Both values survive a loss but are cleared by Release, so only a buffer still in use is
  // rebuilt.
  if (m_nTotalSize == 0 || !m_pDevice) return;
  CreateBuffers();
}

}  // namespace QX::Draw
