// The map's heap: a byte-counting heap record over the process heap, made on first use.
#pragma once
#include <cstddef>
#include <cstdint>

class MapHeap {
public:
  // 16-byte aligned; null on size 0 or failure.
  static void* Alloc(size_t nSize);
  // Null is ignored.
  static void Free(void* p);
  // Bytes the map heap holds.
  static int32_t GetBytesInUse();
};
