// The UI heap: one 4 MB block from the program heap carved by a size-class allocator. Every
// block carries a 16-byte header; list links are 32-bit offsets from the base (0 is none).
// Window thread only; one heap for the program.
#pragma once
#include <cstddef>
#include <cstdint>

class COrv7UIMemory {
public:
  static constexpr uint32_t kMarker = 0x07C17C1Du;
  static constexpr uint32_t kHeaderSize = 16;
  static constexpr uint32_t kClassCount = 10;
  static constexpr uint32_t kClassShift = 3;
  static constexpr uint32_t kDefaultSize = 0x400000u;

  struct SHeader {
    uint32_t uNext;
    uint32_t uPrev;
    uint32_t uSize;  // class index for a class block, requested bytes for a large block
    uint32_t uMarker;
  };

  // Reserves the block when none is; nothing when the program heap fails.
  static void Initialize(uint32_t uSize = kDefaultSize);
  static void Reset();
  static void* Alloc(size_t nSize);
  static void Free(void* p);
  static void Release();

  static bool IsReserved() { return s_pBlock != nullptr; }
  // True when p is a live block of the heap.
  static bool Owns(const void* p);
  static uint32_t GetRemaining() { return s_uRemaining; }
  static uint32_t GetLowWater() { return s_uLowWater; }
  static void ResetLowWater() { s_uLowWater = s_uRemaining; }
  static uint32_t GetClassListBytes() { return s_uClassListBytes; }
  // True when no block is handed out.
  static bool IsEmpty() { return s_uAllocated == 0; }
  // Class index of a request (10 or more: large).
  static uint32_t ClassOf(size_t nSize);
  // The header of a block handed out, null when p is not one.
  static const SHeader* HeaderOf(const void* p);

private:
  static SHeader* At(uint32_t uOffset);
  static uint32_t OffsetOf(const void* p);
  static uint32_t* ClassHead(uint32_t uClass);
  static void PushAllocated(SHeader* pHeader);

  static uint8_t* s_pBlock;
  static uint32_t s_uSize;
  static uint32_t s_uTop;  // offset of the first never-used byte
  static uint32_t s_uRemaining;
  static uint32_t s_uLowWater;
  static uint32_t s_uLargeFree;
  static uint32_t s_uAllocated;
  static uint32_t s_uClassListBytes;
};
