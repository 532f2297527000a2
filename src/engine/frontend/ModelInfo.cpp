/*
 * Loads a model image into a block the draw walks can use, counts references to it and takes it
 * down again. Load runs LoadData, LinkTexture and LinkShader in that order, and Unload undoes them
 * in reverse. The Qxd20 classes differ in where their data lives, in the caller's image or in heap
 * copies, but both finish in LinkBlock, which relocates the block and fills the device buffers.
 * Heap calls share one lock, and the last Release waits for the render thread before anything is
 * freed.
 */
#include "engine/frontend/ModelInfo.h"

#include <algorithm>
#include <cstring>

#include "d3d9/d3d9.h"
#include "d3d9/d3dx9math.h"
#include "engine/draw/EngineMemory.h"
#include "engine/draw/EngineSync.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/Qxd10Image.h"
#include "engine/frontend/Qxd20Image.h"

namespace QX::Model {

namespace {

// The lock is made on first use and never destroyed, so it stays usable while other static objects
// are torn down.
EngineLock& HeapLock() {
  static EngineLock* s = [] {
    auto* p = new EngineLock();
    p->Init();
    return p;
  }();
  return *s;
}

template <class B>
void ReleaseBuffer(B*& p) {
  if (p) p->Release();
  p = nullptr;
}

bool MakeVertexBuffer(IDirect3DDevice9* d, const uint8_t* pData, uint32_t nBytes, IDirect3DVertexBuffer9** pp) {
  // An empty section counts as success and leaves the buffer pointer as it was.
  if (nBytes == 0) return true;
  if (d->CreateVertexBuffer(nBytes, 0, 0, D3DPOOL_MANAGED, pp, nullptr) < 0 || !*pp) return false;
  void* p = nullptr;
  // A failed lock leaves the new buffer in *pp; LinkBlock releases it through UnloadData.
  if ((*pp)->Lock(0, 0, &p, 0) < 0 || !p) return false;
  std::memcpy(p, pData, nBytes);
  (*pp)->Unlock();
  return true;
}

bool MakeIndexBuffer(IDirect3DDevice9* d, const uint8_t* pData, uint32_t nBytes, IDirect3DIndexBuffer9** pp) {
  if (nBytes == 0) return true;
  if (d->CreateIndexBuffer(nBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, pp, nullptr) < 0 || !*pp)
    return false;
  void* p = nullptr;
  if ((*pp)->Lock(0, 0, &p, 0) < 0 || !p) return false;
  std::memcpy(p, pData, nBytes);
  (*pp)->Unlock();
  return true;
}

}  // namespace

void WaitForRenderThread() {
  QX::Draw::RequestManager& rm = QX::Draw::RequestManager::Get();
  if (rm.IsRunning()) rm.WaitIdle();
}

// Zero bytes give null just as a failure does, so callers with an optional section must test its
// size first. The upper limit keeps the size within the 32 bits passed to the heap.
void* ModelHeapAlloc(size_t nBytes) {
  if (nBytes == 0 || nBytes > 0x7FFFFFFFu) return nullptr;
  EngineLockGuard g(HeapLock());
  QX::EngineBlockHeap* h = QxModelGetHeap();
  return h && h->GetUsableSize() ? h->Allocate(static_cast<uint32_t>(nBytes), 0) : nullptr;
}

void ModelHeapFree(void* p) {
  if (!p) return;
  EngineLockGuard g(HeapLock());
  if (QX::EngineBlockHeap* h = QxModelGetHeap()) h->Free(p);
}

// The largest of the three classes is rounded up to a multiple of 16, so any of them fits one
// element: 200 bytes become 208.
size_t ModelInfoElementSize() {
  const size_t n = std::max({sizeof(ModelInfo10), sizeof(ModelInfo20Copy), sizeof(ModelInfo20NoCopy)});
  return (n + 15) & ~size_t{15};
}

// --- ModelInfo ---

ModelInfo::ModelInfo(uint32_t nId, ModelInfoManager* pManager) : m_nId(nId), m_pManager(pManager) {
  // The count starts at zero, so the first AddRef returns 1.
  m_nRefs.exchange(0);
}

int32_t ModelInfo::AddRef() { return m_nRefs.fetch_add(1) + 1; }

int32_t ModelInfo::Release() {
  const int32_t n = m_nRefs.fetch_sub(1) - 1;
  if (n == 0) {
    // Lists handed to the render thread may still name this model's buffers.
    WaitForRenderThread();
    Unload();
    // Unregistering comes last, and the count is returned from a local, so the object is not
    // touched afterwards.
    if (m_pManager) m_pManager->Unregister(this);
  }
  return n;
}

int32_t ModelInfo::GetRefCount() const { return m_nRefs.load(); }

HRESULT ModelInfo::GetId(uint32_t* pId) {
  if (pId) *pId = m_nId;
  return 0;
}

// A stage that fails returns its own error after the data is unloaded. This matters because
// LoadData refuses a model that still has a block.
HRESULT ModelInfo::Load(const void* pImage, size_t nBytes) {
  HRESULT hr = LoadData(pImage, nBytes);
  if (FAILED(hr)) return hr;
  hr = LinkTexture();
  if (FAILED(hr)) {
    UnloadData();
    return hr;
  }
  hr = LinkShader();
  if (FAILED(hr)) {
    UnlinkTexture();
    UnlinkShader();
    UnloadData();
    return hr;
  }
  return 0;
}

// The links go first, while the block still exists.
HRESULT ModelInfo::Unload() {
  UnlinkShader();
  UnlinkTexture();
  UnloadData();
  return 0;
}

// --- ModelInfo10 ---

ModelInfo10::~ModelInfo10() = default;

HRESULT ModelInfo10::LoadData(const void* pImage, size_t nBytes) {
  Qxd10Counts c{};
  if (m_pModel || !CheckQxd10(pImage, nBytes, &c)) return E_FAIL;
  const size_t n = Qxd10RuntimeSize(c);
  auto* pBlock = static_cast<uint8_t*>(ModelHeapAlloc(n));
  if (!pBlock) return E_OUTOFMEMORY;
  const HRESULT hr = BuildQxd10(pImage, c, pBlock);
  if (FAILED(hr)) {
    ModelHeapFree(pBlock);
    return hr;
  }
  // The block is stored only once it is fully built, so a failed load leaves the model empty.
  m_pModel = pBlock;
  m_nBytes = n;
  return 0;
}

void ModelInfo10::UnloadData() {
  if (!m_pModel) return;
  // This works on the block's contents and so must come before the free.
  ReleaseQxd10(static_cast<uint8_t*>(m_pModel));
  ModelHeapFree(m_pModel);
  m_pModel = nullptr;
  m_nBytes = 0;
}

// The Qxd10 walks are in ModelDrawQxd10.cpp.

// --- ModelInfo20 ---

ModelInfo20::ModelInfo20(uint32_t nId, ModelInfoManager* pManager, uint32_t bBorrowed)
    : ModelInfo(nId, pManager), m_bBorrowed(bBorrowed) {}

// The caller must have set m_pIndices and m_pVertices, as the device buffers are filled from them.
// Without a device the model still loads, with no buffers.
HRESULT ModelInfo20::LinkBlock(uint8_t* pHeader, size_t nBlockBytes, size_t nNamesAt) {
  const auto* h = reinterpret_cast<const Qxd20Header*>(pHeader);
  const Qxd20Block b{pHeader, nBlockBytes, nNamesAt, nBlockBytes - nNamesAt, h->nIndexSize, h->nVertexSize,
                     h->nSkinSize};
  RelocateQxd20(b);
  m_pModel = pHeader;
  m_nBlockBytes = nBlockBytes;
  m_nNamesAt = nNamesAt;
  m_pNames = pHeader + nNamesAt;
  m_anSizes[0] = h->nIndexSize;
  m_anSizes[1] = h->nVertexSize;
  m_anSizes[2] = h->nSkinSize;
  if (IDirect3DDevice9* d = QxSystemGetDevice()) {
    if (!MakeIndexBuffer(d, m_pIndices, h->nIndexSize, &m_pIndexBuffer) ||
        !MakeVertexBuffer(d, m_pVertices, h->nVertexSize, &m_pVertexBuffer)) {
      // The qualified call keeps to the base version. The override in ModelInfo20Copy would free
      // the heap blocks, which its LoadData frees itself when this returns an error.
      ModelInfo20::UnloadData();
      return E_OUTOFMEMORY;
    }
  }
  return 0;
}

void ModelInfo20::UnloadData() {
  if (m_pModel) {
    const auto* h = static_cast<const Qxd20Header*>(m_pModel);
    UnlinkQxd20(Qxd20Block{static_cast<uint8_t*>(m_pModel), m_nBlockBytes, m_nNamesAt, m_nBlockBytes - m_nNamesAt,
                           h->nIndexSize, h->nVertexSize, h->nSkinSize});
  }
  ReleaseBuffer(m_pIndexBuffer);
  ReleaseBuffer(m_pVertexBuffer);
  ReleaseBuffer(m_pSkinSourceBuffer);
  m_pModel = nullptr;
  m_pIndices = m_pVertices = m_pSkinSource = m_pNames = nullptr;
  m_nBlockBytes = m_nNamesAt = 0;
  // All bits set matches no real frame count, so a reloaded model cannot pick up the old palette.
  m_nPaletteFrame = ~0ull;
  m_pPalette = m_pNormalPalette = nullptr;
}

// Given matrices rebuild the palette even within the same frame. Null matrices return the one
// already prepared in this frame, or null in a new frame.
const float* ModelInfo20::PreparePalette(const float* pMatrices) {
  const uint64_t nFrame = QxSystemGetFrameCount();
  if (m_nPaletteFrame == nFrame && !pMatrices) {
    m_bPaletteReused = 1;
    return m_pPalette;
  }
  m_bPaletteReused = 0;
  m_nPaletteFrame = nFrame;
  m_pPalette = m_pNormalPalette = nullptr;
  const auto* h = static_cast<const Qxd20Header*>(m_pModel);
  if (!h || !pMatrices) return nullptr;
  ModelDrawRecord r{};
  CopyMatrixPalette(&r, reinterpret_cast<const D3DXMATRIX*>(pMatrices), uint32_t{h->nLastBone} + 1, h->nFirstBone,
                    h->nLastBone);
  if (r.pMatrices) {
    // The pointer is moved back so that it is indexed by absolute bone number. With first bone 10
    // it moves 160 floats, and bone 12 at 192 is then the third matrix copied. Entries below the
    // first bone must not be read. The normal palette is not moved.
    m_pPalette = reinterpret_cast<const float*>(r.pMatrices) - size_t{h->nFirstBone} * 16;
    m_pNormalPalette = reinterpret_cast<const float*>(r.pNormalMatrices);
  }
  return m_pPalette;
}

// The Qxd20 draw walks are in ModelDrawWalk.cpp.

// --- ModelInfo20NoCopy ---

ModelInfo20NoCopy::~ModelInfo20NoCopy() = default;

HRESULT ModelInfo20NoCopy::LoadData(const void* pImage, size_t nBytes) {
  Qxd20Sizes z{};
  if (m_pModel || (reinterpret_cast<uintptr_t>(pImage) & 3) || !ReadQxd20Sizes(pImage, nBytes, &z)) return E_FAIL;
  // The image itself becomes the model's block, and the draw walks write skinned output marks into
  // it. It must be writable and stay in place until the model is unloaded.
  auto* p = static_cast<uint8_t*>(const_cast<void*>(pImage));
  // The names are the image's last section: 200 bytes of names in 10000 put them at 9800.
  const size_t nNamesAt = size_t{z.nTotal} - z.nNames;
  if (FAILED(CheckQxd20(Qxd20Block{p, z.nTotal, nNamesAt, z.nNames, z.nIndex, z.nVertex, z.nSkin}))) return E_FAIL;
  m_pIndices = p + kQxd20HeaderSize + z.nDescriptor;
  m_pVertices = m_pIndices + z.nIndex;
  m_pSkinSource = z.nSkin ? m_pVertices + z.nVertex : nullptr;
  m_bBorrowed = 1;
  return LinkBlock(p, z.nTotal, nNamesAt);
}

// --- ModelInfo20Copy ---

ModelInfo20Copy::~ModelInfo20Copy() = default;

HRESULT ModelInfo20Copy::LoadData(const void* pImage, size_t nBytes) {
  Qxd20Sizes z{};
  if (m_pModel || !ReadQxd20Sizes(pImage, nBytes, &z)) return E_FAIL;
  const auto* p = static_cast<const uint8_t*>(pImage);
  const size_t nHead = kQxd20HeaderSize + size_t{z.nDescriptor};
  const size_t nBlock = nHead + z.nNames;
  auto* pBlock = static_cast<uint8_t*>(ModelHeapAlloc(nBlock));
  if (!pBlock) return E_OUTOFMEMORY;
  std::memcpy(pBlock, p, nHead);
  // The names move up directly behind the descriptor. With a head of 1000 bytes, 200 of names and
  // a total of 10000, they go from 9800 to 1000 in a block of 1200.
  std::memcpy(pBlock + nHead, p + (size_t{z.nTotal} - z.nNames), z.nNames);
  if (FAILED(CheckQxd20(Qxd20Block{pBlock, nBlock, nHead, z.nNames, z.nIndex, z.nVertex, z.nSkin}))) {
    ModelHeapFree(pBlock);
    return E_FAIL;
  }
  // Indices and vertices share one allocation, with the vertices starting at z.nIndex.
  const size_t nSections = size_t{z.nIndex} + z.nVertex;
  uint8_t* pSections = nSections ? static_cast<uint8_t*>(ModelHeapAlloc(nSections)) : nullptr;
  if (nSections && !pSections) {
    ModelHeapFree(pBlock);
    return E_OUTOFMEMORY;
  }
  if (nSections) std::memcpy(pSections, p + nHead, nSections);
  uint8_t* pSkin = nullptr;
  if (z.nSkin) {
    pSkin = static_cast<uint8_t*>(ModelHeapAlloc(z.nSkin));
    if (!pSkin) {
      ModelHeapFree(pSections);
      ModelHeapFree(pBlock);
      return E_OUTOFMEMORY;
    }
    std::memcpy(pSkin, p + nHead + nSections, z.nSkin);
  }
  m_pSections = pSections;
  m_pSkinBlock = pSkin;
  m_pIndices = pSections;
  m_pVertices = pSections ? pSections + z.nIndex : nullptr;
  m_pSkinSource = pSkin;
  m_bBorrowed = 0;
  const HRESULT hr = LinkBlock(pBlock, nBlock, nHead);
  if (FAILED(hr)) {
    // The locals are used here because LinkBlock has already cleared m_pModel and the section
    // pointers.
    ModelHeapFree(pSkin);
    ModelHeapFree(pSections);
    ModelHeapFree(pBlock);
    m_pSkinBlock = m_pSections = nullptr;
  }
  return hr;
}

void ModelInfo20Copy::UnloadData() {
  // The base version clears m_pModel but still reads the block, so the pointer is kept here and
  // freed afterwards.
  void* pBlock = m_pModel;
  ModelInfo20::UnloadData();
  ModelHeapFree(m_pSkinBlock);
  ModelHeapFree(m_pSections);
  ModelHeapFree(pBlock);
  m_pSkinBlock = m_pSections = nullptr;
}

}  // namespace QX::Model
