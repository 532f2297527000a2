// The effect library's allocators. None touches the program heap while effects play: the
// generator heap, the byte arena and the record lists work inside regions of the library block;
// the record buffer, geometry stream and vertex lists own their vertex buffers. Every allocator
// reports exhaustion with null and leaves its state unchanged.
#pragma once
#include <atomic>
#include <cstdint>

#include "effector/EffectGenerator.h"

namespace VirtualGPU {
class CVertexBuffer;
}

namespace Effector {

class CCounter;

// Counter kinds the allocators raise and lower.
enum ECounterKind : int32_t {
  kCounterInstances = 0,
  kCounterGenerators = 1,
  kCounterHeapBytes = 2,
  kCounterRecords = 3,
  kCounterStreamBytes = 4,
};

// The library's budget counters: current, peak and limit of five kinds.
class CCounter {
public:
  static constexpr int32_t kKinds = 5;
  CCounter();
  virtual ~CCounter() = default;

  void Add(int32_t nKind, int32_t n);
  void Subtract(int32_t nKind, int32_t n);
  void Reset(int32_t nKind);
  // True when a kind with a limit other than -1 is above it.
  bool IsOverBudget() const;
  int32_t GetCurrent(int32_t nKind) const { return Valid(nKind) ? m_anValues[nKind][0] : 0; }
  int32_t GetPeak(int32_t nKind) const { return Valid(nKind) ? m_anValues[nKind][1] : 0; }
  int32_t GetLimit(int32_t nKind) const { return Valid(nKind) ? m_anValues[nKind][2] : 0; }

  // The counter the allocators report to (null: nothing is counted).
  static CCounter* GetInstance();
  static void SetInstance(CCounter* pCounter);

private:
  static bool Valid(int32_t nKind) { return nKind >= 0 && nKind < kKinds; }
  int32_t m_anValues[kKinds][3];  // current, peak, limit
};

// Fixed-size generator blocks handed out as a chain. A free block keeps the next free block in
// its first word; an allocated block's chain link sits at kLinkOffset.
class CGeneratorHeap {
public:
  static constexpr uint32_t kBlockSize = kGeneratorSlotSize;
  static constexpr uint32_t kLinkOffset = 0;
  CGeneratorHeap(void* pArea, uint32_t nBlocks);
  virtual ~CGeneratorHeap() = default;

  // The first of n chained blocks (the last one's link null), or null taking nothing.
  void* AllocChain(int32_t n);
  // Blocks outside the area are ignored; the last freed is the first reused.
  void FreeBlock(void* pBlock);
  static void* GetNext(const void* pBlock);
  uint32_t GetTotalBytes() const { return m_nTotalBytes; }
  uint32_t GetFreeBytes() const { return m_nFreeBytes; }

private:
  uint8_t* m_pArea;
  void* m_pSpare = nullptr;
  void* m_pFreeHead = nullptr;
  uint32_t m_nTotalBytes;
  uint32_t m_nFreeBytes;
};

// A block of an arena or a run of the record buffer. Records in use are linked behind the head in
// increasing offset order.
struct SBlockRecord {
  SBlockRecord* pNext;
  SBlockRecord* pPrev;
  int32_t nOffset;
  int32_t nSize;
  uint8_t bInUse;
};

// First fit over a list of block records. nStep is 0 for byte arenas and 1 for record runs (one
// free element before each run); nRound is 16 or 1.
class CBlockList {
public:
  CBlockList(SBlockRecord* pRecords, int32_t nRecords, int32_t nCapacity, int32_t nRound, int32_t nStep);
  SBlockRecord* Alloc(int32_t nSize);
  void Free(SBlockRecord* pRecord);
  int32_t GetCapacity() const { return m_nCapacity; }
  // The end (offset + size) of the last block in use, 0 when none is.
  int32_t GetEnd() const;

private:
  SBlockRecord m_head;
  SBlockRecord* m_pTail = nullptr;  // the last block in use
  SBlockRecord* m_pRecords;
  int32_t m_nRecords;
  int32_t m_nCapacity;
  int32_t m_nRound;
  int32_t m_nStep;
};

// Variable-size blocks of a byte arena, 16-byte rounded.
class CHeap {
public:
  CHeap(SBlockRecord* pRecords, void* pArena, int32_t nRecords, int32_t nArenaSize);
  virtual ~CHeap() = default;
  SBlockRecord* Alloc(int32_t nSize);
  void Free(SBlockRecord* pRecord);
  void* GetAddress(const SBlockRecord* pRecord) const {
    return pRecord ? m_pArena + pRecord->nOffset : nullptr;
  }

private:
  uint8_t* m_pArena;
  CBlockList m_list;
};

// Runs of 16-byte elements in one dynamic vertex buffer re-uploaded every frame up to the end
// of the last run in use.
class CRecordBuffer {
public:
  CRecordBuffer(SBlockRecord* pRecords, int32_t nRecords, int32_t nCapacity);
  virtual ~CRecordBuffer();
  CRecordBuffer(const CRecordBuffer&) = delete;
  CRecordBuffer& operator=(const CRecordBuffer&) = delete;

  SBlockRecord* Alloc(int32_t nCount);
  void Free(SBlockRecord* pRecord);
  // No bounds check.
  void* GetElement(int32_t nIndex) const { return m_pCpu + 16 * static_cast<intptr_t>(nIndex); }
  // Answers the byte offset bound.
  uint32_t BindStream(uint32_t nStream, const SBlockRecord* pRecord, int32_t nElement, uint32_t nStride);
  // Takes the bytes in use now; they are copied into the vertex buffer when the frame is handed
  // to the render thread, so the next frame's writers never meet a copy still being made.
  void Upload();
  // The hand-off's side of Upload: the bytes taken by the last Upload into the buffer.
  void CopyToBuffer();
  uint32_t GetUploadBytes() const { return m_nUploadBytes.load(std::memory_order_acquire); }
  int32_t GetCapacity() const { return m_list.GetCapacity(); }
  VirtualGPU::CVertexBuffer* GetBuffer() const { return m_pBuffer; }

private:
  static void OnHandOff(void* pUser);
  CBlockList m_list;
  std::atomic<uint32_t> m_nUploadBytes{0};
  std::atomic<bool> m_bUploadDue{false};  // an Upload waits for the next hand-off
  bool m_bHandOffAdded = false;
  uint8_t* m_pCpu = nullptr;
  VirtualGPU::CVertexBuffer* m_pBuffer = nullptr;
};

// Per-frame vertex memory: two halves bumped by the frame parity, one dynamic vertex buffer.
class CGeometryStream {
public:
  explicit CGeometryStream(uint32_t nHalfSize);
  virtual ~CGeometryStream();
  CGeometryStream(const CGeometryStream&) = delete;
  CGeometryStream& operator=(const CGeometryStream&) = delete;

  void BeginFrame(uint32_t nHalf);
  // Unrounded; null when the half would reach its size - 1.
  void* Reserve(uint32_t nHalf, uint32_t nBytes);
  // Takes the half's bytes in use now and queues their copy on the render thread.
  void Upload(uint32_t nHalf);
  // The render thread's side of Upload: the bytes the half had when it was queued.
  void CopyHalf(uint32_t nHalf);
  // Stream 11 reads at p, each higher stream one element later. Both answer the byte offset
  // bound, or -1 when nothing is bound.
  int64_t Bind(uint32_t nStream, const void* p, uint32_t nStride);
  int64_t BindAt(uint32_t nStream, const void* p, uint32_t nExtra, uint32_t nStride);
  uint32_t GetUsed(uint32_t nHalf) const { return m_anUsed[nHalf & 1]; }
  uint8_t* GetHalfBase(uint32_t nHalf) const { return m_pCpu ? m_pCpu + (nHalf & 1) * m_nHalfSize : nullptr; }
  VirtualGPU::CVertexBuffer* GetBuffer() const { return m_pBuffer; }

private:
  // The element index of p in the vertex buffer, or -1 when p is outside the halves.
  int64_t ElementOf(const void* p) const;
  struct SPending {
    CGeometryStream* pOwner;
    uint32_t nHalf;
    std::atomic<uint32_t> nBytes;  // the half's bytes in use when it was queued
  };
  uint32_t m_anUsed[2] = {0, 0};
  uint32_t m_nHalfSize;
  uint8_t* m_pCpu = nullptr;
  VirtualGPU::CVertexBuffer* m_pBuffer = nullptr;
  SPending m_aPending[2] = {{this, 0, {0}}, {this, 1, {0}}};  // the render thread's data
};

// An effect data item with a point list turned into a static vertex buffer; slot -1 is none.
struct SPointListItem {
  int32_t nPointCount;
  uint32_t nPointOffset;  // from the data base
  int32_t nSlot;
};

// 512 static vertex buffers built from point lists; vertices are 32 bytes.
class CVertexList {
public:
  static constexpr int32_t kSlots = 512;
  CVertexList();
  virtual ~CVertexList();
  CVertexList(const CVertexList&) = delete;
  CVertexList& operator=(const CVertexList&) = delete;

  // 20-byte points (w0..w4) at base + the item's offset, written as (w0, w1, w2, w3, 0, 0, 0, w4).
  void BuildFromPoints(SPointListItem* pItem, const uint8_t* pBase, uint32_t nBaseSize);
  // Type 2 reads 20-byte points; others 32-byte points w0..w7 written (w0..w3, w5, w6, w7, w4).
  void BuildFromElement(SPointListItem* pItem, int32_t nType, const uint8_t* pBase, uint32_t nBaseSize);
  void Bind(int32_t nSlot);
  void Release(SPointListItem* pItem);
  VirtualGPU::CVertexBuffer* GetSlot(int32_t nSlot) const {
    return nSlot >= 0 && nSlot < kSlots ? m_apSlots[nSlot] : nullptr;
  }

private:
  void Build(SPointListItem* pItem, const uint8_t* pBase, uint32_t nBaseSize, uint32_t nStride);
  VirtualGPU::CVertexBuffer* m_apSlots[kSlots];
};

}  // namespace Effector
