// Declarations, index and vertex buffers, vertex textures, their cells and the dynamic-buffer
// list.
#include <cstring>
#include <list>
#include <mutex>
#include <new>

#include "core/ProgramHeap.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/system/DeviceLoss.h"
#include "engine/vgpu/DynamicVertexBuffers.h"
#include "engine/vgpu/VirtualGPU.h"

namespace VirtualGPU {
namespace {

// The stream number by which Direct3D recognises the end of a declaration.
constexpr uint16_t kEndStream = 0xFF;

// A dynamic vertex buffer: its cell and the description Direct3D gave when it was made.
struct SDynamicEntry {
  // Borrowed, not owned: ReleaseD3DVertexBuffer takes the entry off the list before it frees the
  // cell.
  SVertexCell* pCell;
  D3DVERTEXBUFFER_DESC desc;
};

// Buffers are made by the set-up code of several threads (the Init worker among them) while the
// present step may walk the list after a device loss, so the list has its own lock.
std::mutex g_dynamicLock;
// Built on first use, so it exists whenever a buffer is first made. Callers hold g_dynamicLock
// while they touch the list.
std::list<SDynamicEntry>& DynamicList() {
  static std::list<SDynamicEntry> s_list;
  return s_list;
}

// A cell is a small heap block holding one Direct3D pointer. Owners keep the cell's address, so
// the pointer inside can be dropped and replaced around a device reset without their noticing.
template <class TCell>
TCell* AllocCell() {
  void* p = GetProgramHeap().Alloc(sizeof(TCell));
  if (!p) return nullptr;
  return new (p) TCell{nullptr};
}

// Must go back to the heap AllocCell took it from.
void FreeCell(void* pCell) { GetProgramHeap().Free(pCell); }

// The size matters only for kinds other than 1 to 3: 8 bytes give FLOAT2, any other size FLOAT4.
BYTE ElementType(int32_t nKind, int32_t nSize) {
  switch (nKind) {
    case 1: return 4;   // D3DCOLOR
    case 2: return 16;  // FLOAT16_4
    case 3: return 0;   // FLOAT1
    default: return nSize == 8 ? 1 : 3;  // FLOAT2, FLOAT4
  }
}

}  // namespace

// --- declarations ---

CDeclaration::~CDeclaration() = default;

// Reads groups of kElementDescWords words: stream, element kind, vertices per instance, data kind,
// size in bytes. A stream of -1 ends the list; a null list yields only the end marker.
CDeclarationX360::CDeclarationX360(const int32_t* pDesc) {
  uint32_t nOffset = 0;
  int32_t nPrevStream = -1;
  uint32_t i = 0;
  // The 16th Direct3D element is always left for the end marker.
  for (; pDesc && i < kMaxElements - 1; ++i) {
    const int32_t* e = pDesc + i * kElementDescWords;
    if (e[0] == -1) break;
    // Offsets add up within a run of elements on the same stream. Sizes 16 and 8 on stream 0
    // followed by an element on stream 1 give offsets 0, 16, 0. Elements of one stream must
    // therefore be adjacent, as a stream that comes back starts again at 0.
    if (i == 0 || e[0] != nPrevStream) nOffset = 0;
    D3DVERTEXELEMENT9& d = m_aElement[i];
    d.Stream = static_cast<WORD>(e[0]);
    d.Offset = static_cast<WORD>(nOffset);
    d.Type = ElementType(e[1], e[4]);
    d.Method = 0;
    d.Usage = i == 0 ? 0 : 5;  // POSITION, then TEXCOORD
    // Texture coordinates count from 0, so element 1 is TEXCOORD0.
    d.UsageIndex = static_cast<BYTE>(i == 0 ? 0 : i - 1);
    nOffset += static_cast<uint32_t>(e[4]);
    nPrevStream = e[0];
    m_aRecord[i].nVerticesPerInstance = static_cast<uint32_t>(e[2]);
    m_aRecord[i].nDataKind = static_cast<uint32_t>(e[3]);
    m_aRecord[i].nSize = static_cast<uint32_t>(e[4]);
  }
  // The loop leaves i at 15 or less, so the marker fits. ResetStreamFrequency and SetInstancing
  // also stop at it.
  m_aElement[i] = D3DVERTEXELEMENT9{kEndStream, 0, D3DDECLTYPE_UNUSED, 0, 0, 0};
  // Without a device the element and record arrays are still filled, but no Direct3D declaration
  // is created.
  if (IDirect3DDevice9* pDevice = QxSystemGetDevice()) pDevice->CreateVertexDeclaration(m_aElement, &m_pDeclaration);
}

CDeclarationX360::~CDeclarationX360() {
  if (m_pDeclaration) m_pDeclaration->Release();
}

CDeclaration* CreateVertexDeclaration(const int32_t* pDesc) { return new (std::nothrow) CDeclarationX360(pDesc); }

void DestroyVertexDeclaration(CDeclaration* pDeclaration) { delete pDeclaration; }

// --- index buffers ---

CIndexBuffer::~CIndexBuffer() = default;

CIndexBufferX360::CIndexBufferX360(uint32_t nFlag, uint32_t nSize) {
  // Only flag 1 selects 32-bit indices. nSize is in bytes, not indices.
  CreateD3DIndexBuffer(nSize, nFlag == 1 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, &m_pCell);
}

CIndexBufferX360::~CIndexBufferX360() { ReleaseD3DIndexBuffer(m_pCell); }

void* CIndexBufferX360::Lock() {
  IDirect3DIndexBuffer9* p = GetD3D();
  void* pData = nullptr;
  // Offset and size 0 lock the whole buffer. Null means there is no buffer or the lock failed.
  if (!p || FAILED(p->Lock(0, 0, &pData, 0))) return nullptr;
  return pData;
}

void CIndexBufferX360::Unlock() {
  if (IDirect3DIndexBuffer9* p = GetD3D()) p->Unlock();
}

CIndexBuffer* CreateIndexBuffer(uint32_t nFlag, uint32_t nSize) { return new (std::nothrow) CIndexBufferX360(nFlag, nSize); }

void DestroyIndexBuffer(CIndexBuffer* pBuffer) { delete pBuffer; }

// Returns 0 even when nothing could be made; the caller has to look at the cell and its buffer.
// The managed pool lets Direct3D restore the buffer after a device reset, so it needs no list
// entry.
int32_t CreateD3DIndexBuffer(uint32_t nSize, D3DFORMAT eFormat, SIndexCell** ppCell) {
  SIndexCell* pCell = AllocCell<SIndexCell>();
  if (pCell) {
    if (IDirect3DDevice9* pDevice = QxSystemGetDevice())
      pDevice->CreateIndexBuffer(nSize, D3DUSAGE_WRITEONLY, eFormat, D3DPOOL_MANAGED, &pCell->pBuffer, nullptr);
  }
  // With nowhere to hand the cell, it is released at once so that it does not leak.
  if (ppCell) *ppCell = pCell;
  else if (pCell) ReleaseD3DIndexBuffer(pCell);
  return 0;
}

int32_t ReleaseD3DIndexBuffer(SIndexCell* pCell) {
  if (!pCell) return 1;
  if (pCell->pBuffer) pCell->pBuffer->Release();
  pCell->pBuffer = nullptr;
  FreeCell(pCell);
  return 0;
}

// --- vertex buffers ---

CVertexBuffer::~CVertexBuffer() = default;

CVertexBufferX360::~CVertexBufferX360() {
  // Buffers from CreateVertexBuffer carry the flag and are released through the function that also
  // clears the dynamic list. Those from CreateVertexBufferFromData are never dynamic, so they have
  // no entry and are freed directly.
  if (m_bOrigin) {
    ReleaseD3DVertexBuffer(m_pCell);
  } else if (m_pCell) {
    if (m_pCell->pBuffer) m_pCell->pBuffer->Release();
    m_pCell->pBuffer = nullptr;
    FreeCell(m_pCell);
  }
}

void* CVertexBufferX360::Lock(uint32_t nFlags, uint32_t nOffset, uint32_t nSize) {
  IDirect3DVertexBuffer9* p = GetD3D();
  void* pData = nullptr;
  if (!p || FAILED(p->Lock(nOffset, nSize, &pData, nFlags))) return nullptr;
  return pData;
}

void CVertexBufferX360::Unlock() {
  if (IDirect3DVertexBuffer9* p = GetD3D()) p->Unlock();
}

CVertexBuffer* CreateVertexBuffer(uint32_t nSize, uint32_t nDynamic) {
  SVertexCell* pCell = nullptr;
  CreateD3DVertexBuffer(nSize, nDynamic ? 1 : 0, &pCell);
  CVertexBufferX360* p = new (std::nothrow) CVertexBufferX360(pCell, 1);
  // The cell has no owner if the wrapper cannot be allocated, so it is released here.
  if (!p) ReleaseD3DVertexBuffer(pCell);
  return p;
}

CVertexBuffer* CreateVertexBufferFromData(const void* pData, uint32_t nSize) {
  SVertexCell* pCell = nullptr;
  CreateD3DVertexBuffer(nSize, 0, &pCell);
  // The result is ignored: a failed fill still returns a buffer object, with its contents unset.
  if (pCell && pData) FillVertexBuffer(pCell, pData, nSize);
  CVertexBufferX360* p = new (std::nothrow) CVertexBufferX360(pCell, 0);
  if (!p) ReleaseD3DVertexBuffer(pCell);
  return p;
}

void DestroyVertexBuffer(CVertexBuffer* pBuffer) { delete pBuffer; }

int32_t CreateD3DVertexBuffer(uint32_t nSize, uint32_t nDynamic, SVertexCell** ppCell) {
  SVertexCell* pCell = AllocCell<SVertexCell>();
  if (pCell) {
    if (IDirect3DDevice9* pDevice = QxSystemGetDevice()) {
      const DWORD dwUsage = nDynamic ? (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY) : 0;
      // Dynamic buffers cannot be in the managed pool. The default pool is lost at a device reset,
      // which is why only they go on the list.
      const D3DPOOL ePool = nDynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
      pDevice->CreateVertexBuffer(nSize, dwUsage, 0, ePool, &pCell->pBuffer, nullptr);
    }
    // A dynamic buffer whose creation failed is not listed, so a later device reset does not make
    // it either.
    if (nDynamic && pCell->pBuffer) {
      // The present step reaches the list once it holds a buffer.
      static const bool s_bHooked = [] {
        QX::System::DynamicBufferHooks hooks;
        hooks.pfnRelease = &ReleaseDynamicVertexBuffers;
        hooks.pfnRecreate = &RecreateDynamicVertexBuffers;
        QX::System::SetDynamicBufferHooks(hooks);
        return true;
      }();
      (void)s_bHooked;
      SDynamicEntry e{pCell, {}};
      // The description is stored now because the buffer is gone when RecreateDynamicVertexBuffers
      // needs its size, usage and pool.
      pCell->pBuffer->GetDesc(&e.desc);
      std::lock_guard<std::mutex> lock(g_dynamicLock);
      DynamicList().push_back(e);
    }
  }
  // The list lock was dropped at the end of the block above; ReleaseD3DVertexBuffer takes it
  // again, and the mutex is not recursive.
  if (ppCell) *ppCell = pCell;
  else ReleaseD3DVertexBuffer(pCell);
  return 0;
}

int32_t ReleaseD3DVertexBuffer(SVertexCell* pCell) {
  if (!pCell) return 1;
  // Held until the cell is freed, so a walk over the list cannot meet an entry whose cell is
  // already gone. Managed buffers have no entry and remove_if finds nothing.
  std::lock_guard<std::mutex> lock(g_dynamicLock);
  if (pCell->pBuffer) pCell->pBuffer->Release();
  pCell->pBuffer = nullptr;
  DynamicList().remove_if([pCell](const SDynamicEntry& e) { return e.pCell == pCell; });
  FreeCell(pCell);
  return 0;
}

int32_t FillVertexBuffer(SVertexCell* pCell, const void* pData, uint32_t nSize) {
  IDirect3DVertexBuffer9* p = pCell ? pCell->pBuffer : nullptr;
  void* pDest = nullptr;
  if (!p || FAILED(p->Lock(0, 0, &pDest, 0)) || !pDest) return 1;
  // The lock hands out the whole buffer: never copy past its end.
  D3DVERTEXBUFFER_DESC desc{};
  p->GetDesc(&desc);
  // nSize 100 into a 64-byte buffer copies 64 and still returns 0; a smaller nSize leaves the rest
  // of the buffer as it was.
  std::memcpy(pDest, pData, nSize < desc.Size ? nSize : desc.Size);
  p->Unlock();
  return 0;
}

void ReleaseDynamicVertexBuffers() {
  // Direct3D 9 refuses to reset a device while default-pool resources exist. The cells stay with a
  // null buffer until the recreate step.
  std::lock_guard<std::mutex> lock(g_dynamicLock);
  for (SDynamicEntry& e : DynamicList()) {
    if (e.pCell->pBuffer) {
      e.pCell->pBuffer->Release();
      e.pCell->pBuffer = nullptr;
    }
  }
}

void RecreateDynamicVertexBuffers(IDirect3DDevice9* pDevice) {
  if (!pDevice) return;
  std::lock_guard<std::mutex> lock(g_dynamicLock);
  for (SDynamicEntry& e : DynamicList()) {
    if (e.pCell->pBuffer) continue;  // never leak a buffer that was not released
    // The new pointer goes into the same cell, so owners find it there. If creation fails the cell
    // stays empty and the next call tries again.
    pDevice->CreateVertexBuffer(e.desc.Size, e.desc.Usage, 0, e.desc.Pool, &e.pCell->pBuffer, nullptr);
  }
}

size_t GetDynamicVertexBufferCount() {
  std::lock_guard<std::mutex> lock(g_dynamicLock);
  return DynamicList().size();
}

// --- vertex textures ---

CVertexTexture::~CVertexTexture() = default;

// Four channels are 32-bit floats, 16 bytes a texel; otherwise one float of 4 bytes. The format
// and m_nBytesPerTexel depend on the same argument and must agree.
CVertexTextureX360::CVertexTextureX360(uint32_t nWidth, uint32_t nHeight, uint32_t nFourChannels, uint32_t nDynamic)
    : m_nFourChannels(nFourChannels), m_nBytesPerTexel(nFourChannels ? 16 : 4) {
  const DWORD dwUsage = nDynamic ? (D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY) : 0;
  const D3DPOOL ePool = nDynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
  CreateD3DTexture(nWidth, nHeight, dwUsage, nFourChannels ? D3DFMT_A32B32G32R32F : D3DFMT_R32F, ePool, &m_pCell);
}

CVertexTextureX360::~CVertexTextureX360() { ReleaseD3DTexture(m_pCell); }

// The arguments are ignored: the whole of level 0 is locked each time.
void* CVertexTextureX360::Lock(uint32_t, uint32_t, uint32_t) {
  IDirect3DTexture9* p = GetD3D();
  D3DLOCKED_RECT r{};
  if (!p || FAILED(p->LockRect(0, &r, nullptr, 0))) return nullptr;
  return r.pBits;
}

void CVertexTextureX360::Unlock() {
  if (IDirect3DTexture9* p = GetD3D()) p->UnlockRect(0);
}

CVertexTexture* CreateVertexTexture(uint32_t nWidth, uint32_t nHeight, uint32_t nFourChannels, uint32_t nDynamic) {
  return new (std::nothrow) CVertexTextureX360(nWidth, nHeight, nFourChannels, nDynamic);
}

void DestroyVertexTexture(CVertexTexture* pTexture) { delete pTexture; }

// Makes a single mip level. As with the buffers, the return value is 0 even on failure, and the
// cell shows whether a texture exists.
int32_t CreateD3DTexture(uint32_t nWidth, uint32_t nHeight, uint32_t nUsage, D3DFORMAT eFormat, D3DPOOL ePool,
                         STextureCell** ppCell) {
  STextureCell* pCell = AllocCell<STextureCell>();
  if (pCell) {
    if (IDirect3DDevice9* pDevice = QxSystemGetDevice())
      pDevice->CreateTexture(nWidth, nHeight, 1, nUsage, eFormat, ePool, &pCell->pTexture, nullptr);
  }
  if (ppCell) *ppCell = pCell;
  else ReleaseD3DTexture(pCell);
  return 0;
}

int32_t ReleaseD3DTexture(STextureCell* pCell) {
  if (!pCell) return 1;
  if (pCell->pTexture) pCell->pTexture->Release();
  pCell->pTexture = nullptr;
  FreeCell(pCell);
  return 0;
}

void SetVertexTexture(uint32_t nSampler, CVertexTexture* pTexture) {
  IDirect3DDevice9* pDevice = GetCurrentDevice();
  if (!pDevice) return;
  auto* p = static_cast<CVertexTextureX360*>(pTexture);
  // Vertex texture samplers have their own number range in Direct3D, so nSampler counts from 0 and
  // is shifted into it. A null texture clears the sampler.
  pDevice->SetTexture(D3DVERTEXTEXTURESAMPLER0 + nSampler, p ? p->GetD3D() : nullptr);
}

}  // namespace VirtualGPU
