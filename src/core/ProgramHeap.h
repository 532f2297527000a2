// The program heap: byte-counting wrappers over system heaps. Every allocation of the program's
// own code goes through CProgramHeap, and the global operator new and delete use the program heap.
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32/types.h"

// Tag written below every block CProgramHeap hands out. A block counts as tagged only when the
// tag and the self pointer both match.
constexpr uintptr_t kProgramHeapTag = 0xBADB100Du;

// Header stored directly below a tagged block p, at native width:
//   p - 3 words: raw pointer from the system heap
//   p - 2 words: p itself
//   p - 1 word:  kProgramHeapTag
constexpr size_t kProgramHeapHeaderSize = 3 * sizeof(void*);

class CProgramHeap {
 public:
  // Two words: system heap handle, bytes in use (whole raw blocks, header and slack included).
  // The count only changes by atomic add; the program heap's own record keeps per-thread shares
  // beside it, so read it through GetBytesInUse.
  HANDLE m_hHeap;
  int32_t m_nBytesInUse;

  constexpr CProgramHeap() : m_hHeap(nullptr), m_nBytesInUse(0) {}
  CProgramHeap(const CProgramHeap&) = delete;
  CProgramHeap& operator=(const CProgramHeap&) = delete;

  // Stores the handle and count, then registers the record in HeapTable.
  void Init(HANDLE hHeap, int32_t nInitialBytes);
  void InitEmpty();
  // Stores the handle and count without registering: a record that shares a heap already in
  // HeapTable (the process heap) and so takes none of the table's four places.
  void InitUnlisted(HANDLE hHeap, int32_t nInitialBytes) {
    m_hHeap = hHeap;
    m_nBytesInUse = nInitialBytes;
  }

  // 16-byte aligned tagged block; size 0 (or a size whose raw size overflows) gives null.
  void* Alloc(size_t nSize);
  // Alignment below 4 means 16; alignment must be a power of two (others give null).
  void* AllocAligned(size_t nSize, uint32_t nAlign);
  // As AllocAligned with the alignment taken as is and nothing counted; stores the raw pointer
  // in *ppRaw when ppRaw is not null.
  void* AllocAlignedUncounted(void** ppRaw, size_t nSize, uint32_t nAlign);
  // Null is ignored; tagged blocks free their raw block, untagged ones are freed as they are.
  void Free(void* p);
  // Size 0 frees and returns null; null allocates; a tagged block becomes an untagged one.
  // A failure returns null and leaves the old block and the count as they were.
  void* Realloc(void* p, size_t nSize);

  // Tagged: bytes from p to the end of the raw block. Untagged: the raw size. All ones on error.
  size_t GetBlockSize(const void* p) const;
  size_t GetUsableSize(const void* p) const;  // tagged blocks only
  static void* GetRawPointer(const void* p);  // tagged blocks only
  static bool IsTagged(const void* p);

  void AddBytes(int32_t nBytes);
  void CountBlock(const void* pRaw);
  // The count; for the program heap, its word plus every live thread's share.
  int32_t GetBytesInUse() const;

  // Thin uncounted forwards to the system heap (flags 0). RawAlloc(0) gives null.
  void* RawAlloc(size_t nSize);
  void* RawRealloc(void* pRaw, size_t nSize);
  bool RawFree(void* pRaw);
  size_t RawSize(const void* pRaw) const;

  // Creates a named system heap (serialise 0: unserialised, one thread at a time) whose record
  // lives inside the heap itself. Sizes 0 and 0 give a growable heap. Returns the new HeapTable
  // count, or 0 with *ppHeap null on failure. The name is not used.
  static uint32_t CreateHeap(CProgramHeap** ppHeap, size_t nInitialSize, size_t nMaximumSize,
                             int32_t nSerialize, const char* pszName);
  // Unregisters the record, then destroys its system heap (which also frees the record).
  static void Destroy(CProgramHeap* pHeap);
  // Registers at the end of HeapTable; returns the new count, or 0 when the table is full.
  static uint32_t Register(CProgramHeap* pHeap);
  // Removes the entries equal to pHeap keeping the order; unknown records change nothing.
  static void Unregister(CProgramHeap* pHeap);
  // Sum of the counts of all registered heaps (read without a lock).
  static int64_t GetTotalBytes();
};

// The registered heaps, in registration order.
struct SHeapTable {
  static constexpr uint32_t kMaxHeaps = 4;
  CProgramHeap* m_apHeap[kMaxHeaps];
  uint32_t m_nCount;
};
extern SHeapTable HeapTable;

// The program heap over the process heap, created and registered on first use and unregistered at
// process exit (its storage stays valid, so frees during exit still work).
CProgramHeap& GetProgramHeap();

// GetBlockSize of a block of the program heap.
size_t GetProgramHeapBlockSize(const void* p);

// Number of halvings until the value is 1 or less (0 and 1 give 0).
uint32_t FloorLog2(uint32_t nValue);

// Counts blocks of the C runtime's aligned allocator.
class CCrtAlignedHeap {
 public:
  int32_t m_nBytesInUse;  // changes only by atomic add
  uint32_t m_nSizeAlign;  // alignment for size queries; 0 means plain blocks

  constexpr CCrtAlignedHeap() : m_nBytesInUse(0), m_nSizeAlign(0) {}

  void Init(uint32_t nSizeAlign);
  // Null on failure; otherwise the count grows by the runtime's size of the block.
  void* Alloc(size_t nSize, uint32_t nAlign);
  void* AllocUnaligned(size_t nSize);
  void Free(void* p);
  void AddBytes(int32_t nBytes);
  void CountBlock(const void* p);
  int32_t GetBytesInUse() const;
};

// The two shared instances (index 0 and 1).
CCrtAlignedHeap& GetCrtAlignedHeap(uint32_t nIndex);
