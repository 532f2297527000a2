/*
 * Hands out memory for effects and moves vertex data from CPU copies into vertex buffers.
 * Generator blocks come from a free list threaded through the blocks themselves, while the byte
 * arena and the record buffer share one first-fit list kept in a table of records the caller
 * supplies. The record buffer and the geometry stream are written on the CPU, fix a byte count in
 * Upload and are copied later, one at the frame hand-off and the other in a queued render
 * callback. Vertex lists are filled once, when built. Allocations report to one shared counter
 * when it is set.
 */
#include "effector/EffectHeaps.h"

#include <cstddef>
#include <cstring>

#include "core/ProgramHeap.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/vgpu/VirtualGPU.h"

namespace Effector {

namespace {
CCounter* g_pCounter = nullptr;
constexpr uint32_t kDiscard = 0x2000;

void Count(int32_t nKind, int32_t n) {
  if (g_pCounter) g_pCounter->Add(nKind, n);
}
void Uncount(int32_t nKind, int32_t n) {
  if (g_pCounter) g_pCounter->Subtract(nKind, n);
}
}  // namespace

// --- counter ---

CCounter::CCounter() {
  // In the order of ECounterKind: 1536 instances, 2048 generators, 262144 heap bytes, 159108
  // records, and no limit for stream bytes.
  static constexpr int32_t kLimits[kKinds] = {1536, 2048, 0x40000, 159108, -1};
  for (int32_t i = 0; i < kKinds; ++i) {
    m_anValues[i][0] = 0;
    m_anValues[i][1] = 0;
    m_anValues[i][2] = kLimits[i];
  }
}

void CCounter::Add(int32_t nKind, int32_t n) {
  if (!Valid(nKind)) return;
  int32_t* v = m_anValues[nKind];
  v[0] += n;
  if (v[0] > v[1]) v[1] = v[0];
}

// Leaves the peak alone, so it still shows the highest value since the last Reset.
void CCounter::Subtract(int32_t nKind, int32_t n) {
  if (Valid(nKind)) m_anValues[nKind][0] -= n;
}

void CCounter::Reset(int32_t nKind) {
  if (!Valid(nKind)) return;
  m_anValues[nKind][0] = 0;
  m_anValues[nKind][1] = 0;
}

// Reaching a limit is still within budget: 1536 instances pass, 1537 do not. Nothing here refuses
// an allocation; the caller has to ask.
bool CCounter::IsOverBudget() const {
  for (const auto& v : m_anValues)
    if (v[2] != -1 && v[2] < v[0]) return true;
  return false;
}

CCounter* CCounter::GetInstance() { return g_pCounter; }
void CCounter::SetInstance(CCounter* pCounter) { g_pCounter = pCounter; }

// --- generator heap ---

CGeneratorHeap::CGeneratorHeap(void* pArea, uint32_t nBlocks)
    : m_pArea(static_cast<uint8_t*>(pArea)) {
  // A count whose byte total does not fit gives an empty heap.
  if (!pArea || nBlocks > 0xFFFFFFFFu / kBlockSize) nBlocks = 0;
  m_nTotalBytes = nBlocks * kBlockSize;
  m_nFreeBytes = m_nTotalBytes;
  // Thread in address order: block 0 first.
  for (uint32_t i = nBlocks; i-- > 0;) {
    void* p = m_pArea + static_cast<size_t>(i) * kBlockSize;
    // The links live in raw block memory, hence the memcpy. The head starts null, so the last
    // block, threaded first, ends the list.
    std::memcpy(p, &m_pFreeHead, sizeof(void*));
    m_pFreeHead = p;
  }
}

void* CGeneratorHeap::GetNext(const void* pBlock) {
  void* p = nullptr;
  if (pBlock) std::memcpy(&p, static_cast<const uint8_t*>(pBlock) + kLinkOffset, sizeof(void*));
  return p;
}

void* CGeneratorHeap::AllocChain(int32_t n) {
  // Free bytes are a whole number of blocks, so this one test ensures the loop below never meets
  // an empty list. The product is taken in 64 bits so that a large n cannot wrap and pass.
  if (n < 1 || static_cast<uint64_t>(m_nFreeBytes) < static_cast<uint64_t>(n) * kBlockSize) return nullptr;
  Count(kCounterGenerators, n);
  void* pFirst = nullptr;
  uint8_t* pPrev = nullptr;
  for (int32_t i = 0; i < n; ++i) {
    void* p = m_pFreeHead;
    // The next free block must be read before the chain link is written, because with kLinkOffset
    // 0 both use the block's first word.
    std::memcpy(&m_pFreeHead, p, sizeof(void*));
    m_nFreeBytes -= kBlockSize;
    if (pPrev)
      std::memcpy(pPrev + kLinkOffset, &p, sizeof(void*));
    else
      pFirst = p;
    pPrev = static_cast<uint8_t*>(p);
  }
  void* pNull = nullptr;
  std::memcpy(pPrev + kLinkOffset, &pNull, sizeof(void*));
  return pFirst;
}

void CGeneratorHeap::FreeBlock(void* pBlock) {
  Uncount(kCounterGenerators, 1);
  auto* p = static_cast<uint8_t*>(pBlock);
  if (!p || p < m_pArea || p >= m_pArea + m_nTotalBytes) return;
  // This overwrites the block's chain link, so a caller walking a chain must take GetNext before
  // freeing the block.
  std::memcpy(p, &m_pFreeHead, sizeof(void*));
  m_pFreeHead = p;
  m_nFreeBytes += kBlockSize;
}

// --- block lists ---

CBlockList::CBlockList(SBlockRecord* pRecords, int32_t nRecords, int32_t nCapacity, int32_t nRound, int32_t nStep)
    : m_head{nullptr, nullptr, 0, 0, 1},
      m_pRecords(pRecords),
      m_nRecords(pRecords && nRecords > 0 ? nRecords : 0),
      m_nCapacity(nCapacity > 0 ? nCapacity : 0),
      m_nRound(nRound),
      m_nStep(nStep) {
  // Clears the table so that each record counts as free. The head is a zero-size block at offset 0
  // marked in use: the search for a gap starts from it, which also covers the space before the
  // first block.
  for (int32_t i = 0; i < m_nRecords; ++i) m_pRecords[i] = SBlockRecord{nullptr, nullptr, 0, 0, 0};
}

// Both a free record and a large enough gap are needed, and null is returned before anything is
// linked. The result points into the record table, so it stays valid only until it is freed.
SBlockRecord* CBlockList::Alloc(int32_t nSize) {
  if (nSize < 0 || nSize > m_nCapacity) return nullptr;
  int64_t nRounded = nSize;
  // Rounds up to a multiple of nRound: with 16, a request of 20 becomes (20 + 15) / 16 * 16 = 32.
  if (m_nRound > 1) nRounded = (nRounded + m_nRound - 1) / m_nRound * m_nRound;
  SBlockRecord* pRecord = nullptr;
  for (int32_t i = 0; i < m_nRecords && !pRecord; ++i)
    if (!m_pRecords[i].bInUse) pRecord = &m_pRecords[i];
  if (!pRecord) return nullptr;
  // First fit: the gap behind p must be strictly larger than the request, and a block never
  // ends on the last unit of the region.
  SBlockRecord* p = &m_head;
  int64_t nEnd = 0;
  for (;; p = p->pNext) {
    nEnd = static_cast<int64_t>(p->nOffset) + p->nSize;
    if (!p->pNext) {
      // With capacity 64 and no step, an empty list grants 48 but refuses 64, since 64 > 63. With
      // step 1 and capacity 10, a run of 9 is granted at offset 1 and ends exactly at 10.
      if (nEnd + nRounded > static_cast<int64_t>(m_nCapacity) - 1) return nullptr;
      break;
    }
    // The strict test leaves room for the step: between an end of 10 and a next offset of 15, a
    // run of 4 starts at 11 and ends at 15, while 5 is refused.
    if (nRounded < p->pNext->nOffset - nEnd) break;
  }
  const int64_t nStart = nEnd + m_nStep;
  *pRecord = SBlockRecord{p->pNext, p, static_cast<int32_t>(nStart), static_cast<int32_t>(nRounded), 1};
  if (p->pNext)
    p->pNext->pPrev = pRecord;
  else
    m_pTail = pRecord;
  p->pNext = pRecord;
  return pRecord;
}

int32_t CBlockList::GetEnd() const { return m_pTail ? m_pTail->nOffset + m_pTail->nSize : 0; }

void CBlockList::Free(SBlockRecord* pRecord) {
  if (!pRecord || !pRecord->bInUse || pRecord == &m_head) return;
  // The tail falls back to the previous block, or to null when only the head is left, so that
  // GetEnd returns 0 again.
  if (pRecord == m_pTail) m_pTail = pRecord->pPrev == &m_head ? nullptr : pRecord->pPrev;
  if (pRecord->pPrev) pRecord->pPrev->pNext = pRecord->pNext;
  if (pRecord->pNext) pRecord->pNext->pPrev = pRecord->pPrev;
  *pRecord = SBlockRecord{nullptr, nullptr, 0, 0, 0};
}

// --- byte arena ---

CHeap::CHeap(SBlockRecord* pRecords, void* pArena, int32_t nRecords, int32_t nArenaSize)
    : m_pArena(static_cast<uint8_t*>(pArena)), m_list(pRecords, pArena ? nRecords : 0, nArenaSize, 16, 0) {}

SBlockRecord* CHeap::Alloc(int32_t nSize) {
  SBlockRecord* p = m_list.Alloc(nSize);
  // Counts the rounded size, the same number Free subtracts later.
  if (p) Count(kCounterHeapBytes, p->nSize);
  return p;
}

void CHeap::Free(SBlockRecord* pRecord) {
  if (!pRecord || !pRecord->bInUse) return;
  // The size must be read before the list frees the record, which clears it.
  Uncount(kCounterHeapBytes, pRecord->nSize);
  m_list.Free(pRecord);
}

// --- record buffer ---

CRecordBuffer::CRecordBuffer(SBlockRecord* pRecords, int32_t nRecords, int32_t nCapacity)
    : m_list(pRecords, nRecords, nCapacity <= 0x0FFFFFFF ? nCapacity : 0, 1, 1) {
  // The constructor limits the capacity to 0x0FFFFFFF elements so that this product fits in 32
  // bits; a larger one becomes 0 and leaves the buffer without storage.
  const uint32_t nBytes = static_cast<uint32_t>(m_list.GetCapacity()) * 16u;
  if (!nBytes) return;
  m_pCpu = static_cast<uint8_t*>(GetCrtAlignedHeap(0).Alloc(nBytes, 16));
  if (m_pCpu) std::memset(m_pCpu, 0, nBytes);
  m_pBuffer = VirtualGPU::CreateVertexBuffer(nBytes, 1);
  if (m_pBuffer && m_pCpu) m_bHandOffAdded = QX::Draw::RequestManager::AddHandOffCallback(&CRecordBuffer::OnHandOff, this);
}

CRecordBuffer::~CRecordBuffer() {
  // The callback goes first because it reads both the vertex buffer and the CPU copy released
  // below.
  if (m_bHandOffAdded) QX::Draw::RequestManager::RemoveHandOffCallback(&CRecordBuffer::OnHandOff, this);
  if (m_pBuffer) VirtualGPU::DestroyVertexBuffer(m_pBuffer);
  if (m_pCpu) GetCrtAlignedHeap(0).Free(m_pCpu);
}

SBlockRecord* CRecordBuffer::Alloc(int32_t nCount) {
  if (!m_pCpu) return nullptr;
  SBlockRecord* p = m_list.Alloc(nCount);
  if (p) Count(kCounterRecords, p->nSize);
  return p;
}

void CRecordBuffer::Free(SBlockRecord* pRecord) {
  if (!pRecord || !pRecord->bInUse) return;
  Uncount(kCounterRecords, pRecord->nSize);
  m_list.Free(pRecord);
}

uint32_t CRecordBuffer::BindStream(uint32_t nStream, const SBlockRecord* pRecord, int32_t nElement, uint32_t nStride) {
  // Elements count from the start of the run: element 2 of a run at offset 5 binds at (2 + 5) * 16
  // = 112. Without a record nElement is an index into the whole buffer, and a negative result
  // binds at 0.
  const int64_t nOffset = (static_cast<int64_t>(nElement) + (pRecord ? pRecord->nOffset : 0)) * 16;
  const uint32_t nBound = nOffset < 0 ? 0u : static_cast<uint32_t>(nOffset);
  VirtualGPU::SetStreamSource(m_pBuffer, nStream, nBound, nStride);
  return nBound;
}

void CRecordBuffer::CopyToBuffer() {
  const uint32_t nBytes = m_nUploadBytes.load(std::memory_order_acquire);
  if (!m_pBuffer || !m_pCpu || !nBytes) return;
  if (void* pDst = m_pBuffer->Lock(kDiscard, 0, 0)) {
    std::memcpy(pDst, m_pCpu, nBytes);
    m_pBuffer->Unlock();
  }
}

void CRecordBuffer::Upload() {
  // Elements past the last run are read by no draw. A run ends inside the capacity.
  const int64_t nEnd = m_list.GetEnd();
  const int64_t nCapacity = m_list.GetCapacity();
  m_nUploadBytes.store(static_cast<uint32_t>((nEnd < nCapacity ? nEnd : nCapacity) * 16), std::memory_order_release);
  // Set after the byte count, so a hand-off that sees the flag also sees the count that belongs to
  // it.
  m_bUploadDue.store(true, std::memory_order_release);
}

// The one CPU copy is written by every frame's update while the render thread runs the frame
// before, so it is copied here: the render thread has finished the previous list, this frame's
// writers are done and the next frame's have not begun.
void CRecordBuffer::OnHandOff(void* pUser) {
  auto* p = static_cast<CRecordBuffer*>(pUser);
  // Clearing the flag in the same step gives one copy for several Uploads before a hand-off, with
  // the last count, and none when there was no Upload.
  if (p->m_bUploadDue.exchange(false, std::memory_order_acq_rel)) p->CopyToBuffer();
}

// --- geometry stream ---

CGeometryStream::CGeometryStream(uint32_t nHalfSize) : m_nHalfSize(nHalfSize) {
  if (!nHalfSize || nHalfSize > 0x40000000u) {
    m_nHalfSize = 0;
    return;
  }
  m_pCpu = static_cast<uint8_t*>(GetCrtAlignedHeap(0).Alloc(static_cast<size_t>(nHalfSize) * 2, 16));
  if (m_pCpu) std::memset(m_pCpu, 0, static_cast<size_t>(nHalfSize) * 2);
  // Holds one half only, while the CPU copy holds two: whichever half is uploaded lands at the
  // start of this buffer.
  m_pBuffer = VirtualGPU::CreateVertexBuffer(nHalfSize, 1);
}

CGeometryStream::~CGeometryStream() {
  if (m_pBuffer) VirtualGPU::DestroyVertexBuffer(m_pBuffer);
  if (m_pCpu) GetCrtAlignedHeap(0).Free(m_pCpu);
}

void CGeometryStream::BeginFrame(uint32_t nHalf) {
  // Only this half restarts; the other may still be waiting for its queued copy.
  m_anUsed[nHalf & 1] = 0;
  // Reset clears the peak too, so the stream's peak covers the current frame only.
  if (g_pCounter) g_pCounter->Reset(kCounterStreamBytes);
}

void* CGeometryStream::Reserve(uint32_t nHalf, uint32_t nBytes) {
  const uint32_t h = nHalf & 1;
  // With a half of 1024 bytes and 1000 used, 22 more are granted and 23 refused, since 1023 is not
  // below 1023. Testing m_pCpu first also covers a half size of 0, where the subtraction would
  // wrap.
  if (!m_pCpu || static_cast<uint64_t>(m_anUsed[h]) + nBytes >= static_cast<uint64_t>(m_nHalfSize) - 1) return nullptr;
  Count(kCounterStreamBytes, static_cast<int32_t>(nBytes));
  uint8_t* p = GetHalfBase(h) + m_anUsed[h];
  m_anUsed[h] += nBytes;
  return p;
}

void CGeometryStream::CopyHalf(uint32_t nHalf) {
  const uint32_t h = nHalf & 1;
  // Uses the count stored by Upload instead of m_anUsed, which the writing side may change
  // meanwhile.
  const uint32_t nBytes = m_aPending[h].nBytes.load(std::memory_order_acquire);
  if (!nBytes || !m_pBuffer || !m_pCpu) return;
  if (void* pDst = m_pBuffer->Lock(kDiscard, 0, 0)) {
    std::memcpy(pDst, GetHalfBase(h), nBytes < m_nHalfSize ? nBytes : m_nHalfSize);
    m_pBuffer->Unlock();
  }
}

void CGeometryStream::Upload(uint32_t nHalf) {
  const uint32_t h = nHalf & 1;
  // Stored before the callback is queued. The callback gets a pointer to this member, so the
  // stream must outlive it.
  m_aPending[h].nBytes.store(m_anUsed[h], std::memory_order_release);
  QxDrawPushCallbackOpaque(
      [](IDirect3DDevice9*, void* p) {
        auto* pPending = static_cast<SPending*>(p);
        pPending->pOwner->CopyHalf(pPending->nHalf);
      },
      &m_aPending[h]);
}

int64_t CGeometryStream::ElementOf(const void* pAddress) const {
  if (!pAddress || !m_pCpu) return -1;
  auto* p = static_cast<const uint8_t*>(pAddress);
  if (p < m_pCpu || p >= m_pCpu + 2 * static_cast<size_t>(m_nHalfSize)) return -1;
  size_t n = static_cast<size_t>(p - m_pCpu);
  // Both halves fold onto the same buffer range: 160 bytes into either half gives element 10. The
  // division drops any remainder, so p should lie on a 16-byte boundary of its half.
  if (n >= m_nHalfSize) n -= m_nHalfSize;
  const size_t k = n / 16;
  return k > 0x10000 ? -1 : static_cast<int64_t>(k);
}

int64_t CGeometryStream::Bind(uint32_t nStream, const void* p, uint32_t nStride) {
  const int64_t k = ElementOf(p);
  if (k < 0) return -1;
  // For element 10, stream 11 binds at 160 and stream 12 at 176. Streams below 11 read earlier
  // elements, which can fall before the buffer and then bind nothing.
  const int64_t nOffset = (k + static_cast<int64_t>(nStream) - 11) * 16;
  if (nOffset < 0) return -1;
  VirtualGPU::SetStreamSource(m_pBuffer, nStream, static_cast<uint32_t>(nOffset), nStride);
  return nOffset;
}

int64_t CGeometryStream::BindAt(uint32_t nStream, const void* p, uint32_t nExtra, uint32_t nStride) {
  const int64_t k = ElementOf(p);
  if (k < 0) return -1;
  // Here the stream number does not move the offset; nExtra is in bytes, so element 10 with 8
  // extra binds at 168.
  const int64_t nOffset = k * 16 + nExtra;
  VirtualGPU::SetStreamSource(m_pBuffer, nStream, static_cast<uint32_t>(nOffset), nStride);
  return nOffset;
}

// --- vertex lists ---

CVertexList::CVertexList() {
  for (auto& p : m_apSlots) p = nullptr;
}

CVertexList::~CVertexList() {
  for (auto& p : m_apSlots)
    if (p) VirtualGPU::DestroyVertexBuffer(p);
}

void CVertexList::Build(SPointListItem* pItem, const uint8_t* pBase, uint32_t nBaseSize, uint32_t nStride) {
  if (!pItem || pItem->nPointCount <= 0 || !pBase) return;
  // The point list must lie inside the data it came from.
  const uint64_t nEnd = static_cast<uint64_t>(pItem->nPointOffset) + static_cast<uint64_t>(pItem->nPointCount) * nStride;
  // Both checks run in 64 bits, so a large count or offset cannot wrap past them. A refused item
  // keeps the nSlot it had.
  if (nEnd > nBaseSize || static_cast<uint64_t>(pItem->nPointCount) * 32 > 0x7FFFFFFFu) return;
  int32_t nSlot = -1;
  for (int32_t i = 0; i < kSlots && nSlot < 0; ++i)
    if (!m_apSlots[i]) nSlot = i;
  if (nSlot < 0) return;
  const uint32_t nBytes = static_cast<uint32_t>(pItem->nPointCount) * 32u;
  VirtualGPU::CVertexBuffer* pBuffer = VirtualGPU::CreateVertexBuffer(nBytes, 0);
  if (!pBuffer) return;
  if (auto* pDst = static_cast<uint32_t*>(pBuffer->Lock(0, 0, 0))) {
    const uint8_t* pSrc = pBase + pItem->nPointOffset;
    for (int32_t j = 0; j < pItem->nPointCount; ++j, pSrc += nStride, pDst += 8) {
      uint32_t w[8] = {};
      // Copies through w because the source may be unaligned. The stride must not exceed the 32
      // bytes of w.
      std::memcpy(w, pSrc, nStride);
      if (nStride == 20) {
        const uint32_t v[8] = {w[0], w[1], w[2], w[3], 0, 0, 0, w[4]};
        std::memcpy(pDst, v, 32);
      } else {
        // Word 4 moves to the end, so both layouts carry it at byte 28 and can share one vertex
        // format.
        const uint32_t v[8] = {w[0], w[1], w[2], w[3], w[5], w[6], w[7], w[4]};
        std::memcpy(pDst, v, 32);
      }
    }
    pBuffer->Unlock();
  }
  m_apSlots[nSlot] = pBuffer;
  pItem->nSlot = nSlot;
}

void CVertexList::BuildFromPoints(SPointListItem* pItem, const uint8_t* pBase, uint32_t nBaseSize) {
  Build(pItem, pBase, nBaseSize, 20);
}

void CVertexList::BuildFromElement(SPointListItem* pItem, int32_t nType, const uint8_t* pBase, uint32_t nBaseSize) {
  Build(pItem, pBase, nBaseSize, nType == 2 ? 20 : 32);
}

void CVertexList::Bind(int32_t nSlot) {
  VirtualGPU::CVertexBuffer* p = GetSlot(nSlot);
  // One buffer feeds two streams: stream 0 reads the first 16 bytes of each vertex and stream 1
  // the second 16.
  VirtualGPU::SetStreamSource(p, 0, 0, 32);
  VirtualGPU::SetStreamSource(p, 1, 16, 32);
}

void CVertexList::Release(SPointListItem* pItem) {
  if (!pItem || pItem->nSlot < 0 || pItem->nSlot >= kSlots || !m_apSlots[pItem->nSlot]) return;
  VirtualGPU::DestroyVertexBuffer(m_apSlots[pItem->nSlot]);
  m_apSlots[pItem->nSlot] = nullptr;
  // With the slot back at -1, a second Release of the same item does nothing.
  pItem->nSlot = -1;
}

}  // namespace Effector
