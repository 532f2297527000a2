/*
 * Carves small and large blocks out of one block reserved from the program heap. The first 160
 * bytes hold the ten class list heads; above them blocks are cut upwards at s_uTop, each with its
 * header in front. Alloc tries the list of the size's class, then fresh space at the top, and for
 * a large request the freed large blocks. Free finds the header through HeaderOf, then lowers the
 * top or files the block on a list. All state is static, and Alloc returns null until Initialize
 * has succeeded.
 */
#include "ui/UIMemory.h"

#include <cstring>

#include "core/ProgramHeap.h"

uint8_t* COrv7UIMemory::s_pBlock = nullptr;
uint32_t COrv7UIMemory::s_uSize = 0;
uint32_t COrv7UIMemory::s_uTop = 0;
uint32_t COrv7UIMemory::s_uRemaining = 0;
uint32_t COrv7UIMemory::s_uLowWater = 0;
uint32_t COrv7UIMemory::s_uLargeFree = 0;
uint32_t COrv7UIMemory::s_uAllocated = 0;
uint32_t COrv7UIMemory::s_uClassListBytes = 0;

namespace {
constexpr uint32_t kHeadBytes = 16 * COrv7UIMemory::kClassCount;
uint32_t RoundUp16(uint64_t n) { return static_cast<uint32_t>((n + 15) & ~uint64_t{15}); }
uint32_t ClassBytes(uint32_t uClass) { return 16u << uClass; }
}  // namespace

void COrv7UIMemory::Initialize(uint32_t uSize) {
  if (s_pBlock || uSize < 2 * kHeadBytes) return;
  void* p = GetProgramHeap().AllocAligned(uSize, 16);
  if (!p) return;
  s_pBlock = static_cast<uint8_t*>(p);
  // Rounded down to 16, the step in which s_uTop moves, so block offsets stay aligned and never
  // pass the end.
  s_uSize = uSize & ~15u;
  Reset();
}

void COrv7UIMemory::Reset() {
  if (!s_pBlock) return;
  // A zero head is an empty list. Offset 0 can mean none because it lies in this head area, where
  // no block starts. The rest of the block keeps its old bytes, and Alloc does not clear them
  // either.
  std::memset(s_pBlock, 0, kHeadBytes);
  s_uTop = RoundUp16(kHeadBytes);
  s_uRemaining = s_uSize - s_uTop;
  s_uLowWater = s_uRemaining;
  s_uLargeFree = 0;
  s_uAllocated = 0;
  s_uClassListBytes = 0;
}

void COrv7UIMemory::Release() {
  if (!s_pBlock) return;
  GetProgramHeap().Free(s_pBlock);
  s_pBlock = nullptr;
  s_uSize = s_uTop = s_uRemaining = s_uLowWater = 0;
  s_uLargeFree = s_uAllocated = s_uClassListBytes = 0;
}

COrv7UIMemory::SHeader* COrv7UIMemory::At(uint32_t uOffset) {
  return reinterpret_cast<SHeader*>(s_pBlock + uOffset);
}

uint32_t COrv7UIMemory::OffsetOf(const void* p) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - s_pBlock);
}

uint32_t* COrv7UIMemory::ClassHead(uint32_t uClass) {
  return reinterpret_cast<uint32_t*>(s_pBlock + 16 * uClass);
}

// Finds the smallest class that holds the size by counting halvings: 100 gives 99 >> 3 = 12, three
// halvings reach 1, so class 3 of 128 bytes. 8192 is still class 9; 8193 is large.
uint32_t COrv7UIMemory::ClassOf(size_t nSize) {
  if (nSize < 16) nSize = 16;
  if (nSize > ClassBytes(kClassCount - 1)) return kClassCount;
  uint32_t uValue = static_cast<uint32_t>((nSize - 1) >> kClassShift);
  uint32_t uClass = 0;
  while (uValue > 1) {
    uValue >>= 1;
    ++uClass;
  }
  return uClass;
}

void COrv7UIMemory::PushAllocated(SHeader* pHeader) {
  const uint32_t uOffset = OffsetOf(pHeader);
  pHeader->uPrev = 0;
  pHeader->uNext = s_uAllocated;
  if (s_uAllocated) At(s_uAllocated)->uPrev = uOffset;
  s_uAllocated = uOffset;
  pHeader->uMarker = kMarker;
}

void* COrv7UIMemory::Alloc(size_t nSize) {
  if (!s_pBlock) return nullptr;
  if (nSize < 16) nSize = 16;
  if (nSize > s_uSize) return nullptr;
  const uint32_t uClass = ClassOf(nSize);
  const bool bLarge = uClass >= kClassCount;
  SHeader* pHeader = nullptr;
  if (!bLarge && *ClassHead(uClass)) {
    const uint32_t uHead = *ClassHead(uClass);
    // A head that is misaligned or reaches past the top cannot be a freed block, so the request
    // fails instead of following it.
    if (uHead >= kHeadBytes && uHead % 16 == 0 &&
        uHead + kHeaderSize + ClassBytes(uClass) <= s_uTop) {
      pHeader = At(uHead);
      *ClassHead(uClass) = pHeader->uNext;
      s_uClassListBytes -= ClassBytes(uClass) + kHeaderSize;
    } else {
      return nullptr;
    }
  }
  if (!pHeader) {
    const uint32_t uBytes = bLarge ? RoundUp16(nSize) : ClassBytes(uClass);
    if (s_uRemaining >= uBytes + kHeaderSize) {
      pHeader = At(s_uTop);
      s_uTop += uBytes + kHeaderSize;
      s_uRemaining -= uBytes + kHeaderSize;
      if (s_uRemaining < s_uLowWater) s_uLowWater = s_uRemaining;
    } else if (bLarge) {
      // First fit over the freed large blocks, reached only when the top has no room. A class
      // request has no such fallback.
      for (uint32_t uOffset = s_uLargeFree; uOffset; uOffset = At(uOffset)->uNext) {
        SHeader* pFree = At(uOffset);
        const uint32_t uFreeBytes = RoundUp16(pFree->uSize);
        if (uFreeBytes == uBytes) {
          if (pFree->uPrev) At(pFree->uPrev)->uNext = pFree->uNext;
          else s_uLargeFree = pFree->uNext;
          if (pFree->uNext) At(pFree->uNext)->uPrev = pFree->uPrev;
          pHeader = pFree;
          break;
        }
        if (uFreeBytes > uBytes + kHeaderSize) {
          // The request takes the tail, so the free block keeps its header and links. With 20000
          // bytes free and 10000 wanted, 9984 stay free and the new header starts 10000 bytes
          // after the old one.
          pFree->uSize -= uBytes + kHeaderSize;
          pHeader = At(uOffset + kHeaderSize + uFreeBytes - uBytes - kHeaderSize);
          break;
        }
      }
    }
    if (!pHeader) return nullptr;
  }
  // A class index is below 10 and a large size above 8192, so Free can tell the two apart from
  // this one field.
  pHeader->uSize = bLarge ? static_cast<uint32_t>(nSize) : uClass;
  PushAllocated(pHeader);
  return reinterpret_cast<uint8_t*>(pHeader) + kHeaderSize;
}

const COrv7UIMemory::SHeader* COrv7UIMemory::HeaderOf(const void* p) {
  if (!p || !s_pBlock) return nullptr;
  const uint8_t* pByte = static_cast<const uint8_t*>(p);
  if (pByte < s_pBlock + kHeadBytes + kHeaderSize || pByte >= s_pBlock + s_uTop) return nullptr;
  const uint32_t uOffset = OffsetOf(pByte) - kHeaderSize;
  if (uOffset % 16) return nullptr;
  const SHeader* pHeader = At(uOffset);
  if (pHeader->uMarker != kMarker) return nullptr;
  return pHeader;
}

bool COrv7UIMemory::Owns(const void* p) { return HeaderOf(p) != nullptr; }

void COrv7UIMemory::Free(void* p) {
  SHeader* pHeader = const_cast<SHeader*>(HeaderOf(p));
  if (!pHeader) return;
  const uint32_t uOffset = OffsetOf(pHeader);
  if (pHeader->uPrev) At(pHeader->uPrev)->uNext = pHeader->uNext;
  else s_uAllocated = pHeader->uNext;
  if (pHeader->uNext) At(pHeader->uNext)->uPrev = pHeader->uPrev;
  // A cleared marker makes a second free of the same pointer a no-op.
  pHeader->uMarker = 0;
  const bool bClass = pHeader->uSize < kClassCount;
  const uint32_t uBytes = bClass ? ClassBytes(pHeader->uSize) : RoundUp16(pHeader->uSize);
  // The last block goes back to fresh space instead of a list, so listed blocks stay below s_uTop.
  if (uOffset + kHeaderSize + uBytes == s_uTop) {
    s_uTop = uOffset;
    s_uRemaining += uBytes + kHeaderSize;
    return;
  }
  if (bClass) {
    pHeader->uPrev = 0;
    pHeader->uNext = *ClassHead(pHeader->uSize);
    *ClassHead(pHeader->uSize) = uOffset;
    s_uClassListBytes += uBytes + kHeaderSize;
  } else {
    // Large blocks need both links because Alloc can unlink one from the middle; class lists are
    // popped only at the head.
    pHeader->uPrev = 0;
    pHeader->uNext = s_uLargeFree;
    if (s_uLargeFree) At(s_uLargeFree)->uPrev = uOffset;
    s_uLargeFree = uOffset;
  }
}
