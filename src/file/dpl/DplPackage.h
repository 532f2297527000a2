// The package node: places a streamed package (item table, then data) into its
// preallocated memory blocks and answers item queries by index.
#pragma once
#include <cstdint>

#include "file/dpl/DplLayout.h"

struct DplLoadContext;

// 16 bytes, the size the packing tools reserve per nested node in block 0: a
// native pointer to the shared load context, then this node's table node and
// item-object array as 32-bit offsets from the context (0 = none). The header
// shared by all nodes of a package is held by the context.
class CDplPackage {
public:
  // Begins loading: checks the header, places the load context, the copy of the
  // descriptor array and the table area in block 0. 0 or kDplError; 0 at once
  // when the node already has item objects.
  int32_t Begin(const DplFhmHeader* pHeader, const DplBlockDescriptor* pDescriptors);
  // Takes the next uLength bytes of the plain stream. pHeader null means the
  // node's own header. 1 while the stream is not complete, 0 when it is (or when
  // the node was never begun), kDplError on failure (sticky for the load).
  int32_t Feed(const void* pData, uint32_t uLength, const DplFhmHeader* pHeader = nullptr);

  uint32_t GetItemCount() const;
  // A data item's address; null when out of range, not a data item or not arrived.
  void* GetItemData(uint32_t uIndex) const;
  // A data item's size; 0 otherwise.
  uint32_t GetItemSize(uint32_t uIndex) const;
  CDplPackage* GetSubPackage(uint32_t uIndex) const;
  bool IsSubPackage(uint32_t uIndex) const { return GetSubPackage(uIndex) != nullptr; }
  // The raw item-object word: offset from the load context of the nested node
  // or payload cell, 0 for none.
  uint32_t GetItemObject(uint32_t uIndex) const;
  uint32_t GetBlockCount() const;
  // The loader's copy of descriptor uIndex (inside block 0); null beyond the count.
  DplBlockDescriptor* GetBlockDescriptor(uint32_t uIndex) const;
  // Sum of all data item sizes, nested packages included.
  uint64_t GetTotalDataSize() const;
  // 0 when block uIndex exists and holds at least uSize bytes, else kDplError.
  int32_t CheckArenaBlock(uint32_t uIndex, uint32_t uSize) const;
  void Clear();
  // Visits nested packages to depth 127; no effect.
  void DebugWalk() const;

  const DplFhmHeader* GetHeader() const;
  bool IsBegun() const { return m_pContext != nullptr; }
  // Bytes of the plain stream taken so far (0 when not begun).
  uint32_t GetStreamPosition() const;

  // Block operations on a descriptor (also used by the packing tools' sizing).
  static bool BlockAlign(DplBlockDescriptor& d, uint32_t uAlignment);
  static uint8_t* BlockAddress(const DplBlockDescriptor& d);
  static bool BlockAdvance(DplBlockDescriptor& d, uint32_t n);
  static bool BlockWrite(DplBlockDescriptor& d, const void* pData, uint32_t n);

  // Bytes the loader takes in block 0 for its context (before the descriptor copy).
  static constexpr uint32_t kContextSize = 32;
  // Bytes taken in block 0 per nested node and per payload cell.
  static constexpr uint32_t kNodeSize = 16;
  static constexpr uint32_t kCellSize = 16;

private:
  int32_t FeedTable(const uint8_t*& pData, uint32_t& uLength, uint32_t uTableSize);
  int32_t FeedData(const uint8_t*& pData, uint32_t& uLength);
  int32_t Fail();
  bool CheckItemRanges(uint32_t uTableSize) const;

  DplLoadContext* m_pContext = nullptr;
  uint32_t m_ofsTable = 0;
  uint32_t m_ofsItems = 0;

  friend struct DplBuilder;
};
static_assert(sizeof(CDplPackage) == 16, "package node is 16 bytes");
