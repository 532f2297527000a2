/*
 * Collects draw functions in fixed slot arrays and queues callbacks that later run a range of
 * them. ReserveLayer shares out the general array once; after that each frame calls ResetFrame,
 * then AddCallback and AddSortedModel, then DrawLayer. DrawLayer passes the address of a layer
 * record, and RunSlots reads the range from it when the callback runs. Layer 1 differs: its
 * functions form consecutive lists in a second array, with a sorted model between one list and the
 * next.
 */
#include "engine/vgpu/LayeredDrawCallBack.h"

#include <atomic>
#include <mutex>
#include <new>

#include "core/FrameParity.h"
#include "engine/vgpu/SortPoint.h"
#include "engine/frontend/QxFrontEnd.h"

namespace VirtualGPU {
namespace {

// A slot borrows pData: it must stay valid until the queued callback has run.
struct SSlot {
  LayerFunction pfn;
  void* pData;
};

// The general and the sorted-model slot arrays, per half.
SSlot g_aGeneral[2][kLayerSlots];
SSlot g_aSorted[2][kLayerSlots];

// Made by the Init worker, read by the main loop every frame.
std::atomic<CLayeredDrawCallBackX360*> g_pInstance{nullptr};

// Any nonzero parity selects half 1, so the result can index the two halves directly.
uint32_t CurrentHalf() { return g_nFrameParity.load(std::memory_order_relaxed) != 0 ? 1u : 0u; }

void RunSlots(const SSlot (&slots)[2][kLayerSlots], const SLayerRecord* r) {
  // A record with a bad half, a negative start or no callbacks runs nothing; the loop also stops
  // at the end of the array.
  if (!r || r->nHalf < 0 || r->nHalf > 1 || r->nFirst < 0 || r->nCount <= 0) return;
  const SSlot* half = slots[r->nHalf];
  for (int32_t s = r->nFirst; s < r->nFirst + r->nCount && s < static_cast<int32_t>(kLayerSlots); ++s)
    if (half[s].pfn) half[s].pfn(half[s].pData);
}

void RunLayer(IDirect3DDevice9*, void* pRecord) { RunSlots(g_aGeneral, static_cast<const SLayerRecord*>(pRecord)); }
void RunSortedList(IDirect3DDevice9*, void* pRecord) {
  RunSlots(g_aSorted, static_cast<const SLayerRecord*>(pRecord));
}

// Returns false, with nothing queued, for an unknown order kind. fDepth counts only for kind 3.
bool Queue(uint32_t nOrderKind, float fDepth, QxDrawCallback pfn, void* pData) {
  switch (nOrderKind) {
    case 0: QxDrawPushCallback(pfn, pData); return true;
    case 1: QxDrawPushCallbackOpaque(pfn, pData); return true;
    case 2: QxDrawPushCallbackFar(pfn, pData); return true;
    case 3: QxDrawPushCallbackSorted(pfn, pData, fDepth); return true;
    case 4: QxDrawPushCallbackNear(pfn, pData); return true;
    default: return false;
  }
}

}  // namespace

CLayeredDrawCallBack::~CLayeredDrawCallBack() = default;
void CLayeredDrawCallBack::DrawLayer(uint32_t, uint32_t, float, uint32_t) {}

CLayeredDrawCallBackX360::CLayeredDrawCallBackX360() {
  // Each record is given its half number here and keeps it, because RunSlots gets only the record
  // and must find the matching array from it.
  for (int32_t h = 0; h < 2; ++h) {
    for (SLayerRecord (&r)[2] : m_aLayer) r[h] = SLayerRecord{h, 0, 0, 0};
    for (SLayerRecord (&r)[2] : m_aSorted) r[h] = SLayerRecord{h, 0, 0, 0};
  }
  for (Effector::CSortPoint*& p : m_apSorted) p = nullptr;
}

CLayeredDrawCallBackX360::~CLayeredDrawCallBackX360() = default;

void CLayeredDrawCallBackX360::ReserveLayer(uint32_t nLayer, uint32_t nCount) {
  std::lock_guard<std::mutex> lock(m_setupLock);
  // The cursor stays below kLayerSlots, so the subtraction cannot wrap. Reserving 100 and then 50
  // slots gives the ranges 0 to 100 and 100 to 150.
  if (nLayer >= kLayerCount || nCount >= kLayerSlots - m_nCursor) return;
  for (SLayerRecord& r : m_aLayer[nLayer]) {
    r.nFirst = static_cast<int32_t>(m_nCursor);
    r.nEnd = static_cast<int32_t>(m_nCursor + nCount);
  }
  m_nCursor += nCount;
}

void CLayeredDrawCallBackX360::AddCallback(uint32_t nLayer, LayerFunction pfnFunction, void* pData) {
  if (!pfnFunction || nLayer >= kLayerCount) return;
  const uint32_t h = CurrentHalf();
  if (nLayer == 1) {
    // Goes to the list still open, the one after the last model added.
    SLayerRecord& r = m_aSorted[m_nSortedCount][h];
    const int32_t nSlot = r.nFirst + r.nCount;
    if (nSlot < 0 || nSlot >= static_cast<int32_t>(kLayerSlots)) return;
    g_aSorted[h][nSlot] = SSlot{pfnFunction, pData};
    ++r.nCount;
    return;
  }
  SLayerRecord& r = m_aLayer[nLayer][h];
  // The comparison is signed: an unreserved layer has 0 < -1, which is false, so its callbacks are
  // dropped. A reservation of 100 slots takes 99.
  if (!(r.nCount < r.nEnd - r.nFirst - 1) || r.nFirst + r.nCount >= static_cast<int32_t>(kLayerSlots)) return;
  g_aGeneral[h][r.nFirst + r.nCount] = SSlot{pfnFunction, pData};
  ++r.nCount;
}

void CLayeredDrawCallBackX360::AddSortedModel(Effector::CSortPoint* pModel) {
  // The last list stays free so that n + 1 is a valid index and callbacks after the last model
  // have a place.
  if (m_nSortedCount >= kSortedLists - 1) return;
  const uint32_t h = CurrentHalf();
  const uint32_t n = m_nSortedCount;
  SLayerRecord& r = m_aSorted[n][h];
  r.nEnd = r.nFirst + r.nCount;
  // The next list starts where this one ends. Three callbacks, a model and two callbacks give list
  // 0 the slots 0 to 3 and list 1 the slots 3 to 5.
  m_aSorted[n + 1][h].nFirst = r.nEnd;
  m_apSorted[n] = pModel;
  m_nSortedCount = n + 1;
}

void CLayeredDrawCallBackX360::DrawLayer(uint32_t nLayer, uint32_t nOrderKind, float fDepth, uint32_t nValue) {
  if (nLayer >= kLayerCount) return;
  const uint32_t h = CurrentHalf();
  if (nLayer != 1) {
    Queue(nOrderKind, fDepth, RunLayer, &m_aLayer[nLayer][h]);
    return;
  }
  uint8_t bFlag = 1;
  // Runs one past the model count to include the open list after the last model.
  for (uint32_t i = 0; i <= m_nSortedCount; ++i) {
    Queue(nOrderKind, fDepth, RunSortedList, &m_aSorted[i][h]);
    // Render is called right here, between queueing the lists on either side of it. The flag it
    // returns is passed to the next model; the first gets 1.
    if (i < m_nSortedCount && m_apSorted[i]) bFlag = m_apSorted[i]->Render(bFlag, nValue);
  }
}

void CLayeredDrawCallBackX360::ResetFrame() {
  std::lock_guard<std::mutex> lock(m_setupLock);
  const uint32_t h = CurrentHalf();
  // Only the count is cleared, so old slot contents remain but are no longer reached.
  for (SLayerRecord (&r)[2] : m_aLayer) r[h].nCount = 0;
  for (SLayerRecord (&r)[2] : m_aSorted) {
    r[h].nFirst = 0;
    r[h].nEnd = 0;
    r[h].nCount = 0;
  }
  for (Effector::CSortPoint*& p : m_apSorted) p = nullptr;
  m_nSortedCount = 0;
  ++m_nResetCount;
}

CLayeredDrawCallBackX360* CreateLayeredDrawCallBack() {
  if (CLayeredDrawCallBackX360* p = g_pInstance.load(std::memory_order_acquire)) return p;
  CLayeredDrawCallBackX360* p = new (std::nothrow) CLayeredDrawCallBackX360();
  // A failed allocation stores null, so the next call tries again.
  g_pInstance.store(p, std::memory_order_release);
  return p;
}

CLayeredDrawCallBackX360* GetLayeredDrawCallBack() { return g_pInstance.load(std::memory_order_acquire); }

}  // namespace VirtualGPU
