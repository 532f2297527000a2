// A model's effect attachment block ("QME " version "201"): 99 groups of 88-byte entries, each
// naming an effect and the bone of a model part it follows, with the point data of entries that
// draw along a point list. Resolved against the loaded effect files once, bound to the skeletons
// of every model instance made from it, counted, and unresolved when the last one goes.
//
// Blocks come with models: Resolve and Bind refuse a block whose groups, entries or point data
// do not lie inside it, and GetEntry answers null outside the block. The point-data address the
// file reserves at offset 816 is kept in a side table instead (one entry per resolved block).
#pragma once
#include <cstddef>
#include <cstdint>

namespace Effector {

// What binding reads of one model part's skeleton: its bone keys with the bone index of each,
// and optionally a remap table (-1 entries keep the bone number).
struct SModelEffectSkeleton {
  const uint32_t* puKeys = nullptr;
  const uint16_t* puIndex = nullptr;
  int32_t nCount = 0;
  const int16_t* pnRemap = nullptr;
  int32_t nRemapCount = 0;
};

class ModelEffects {
public:
  static constexpr uint32_t kHeader = 820, kEntry = 88, kPoint = 20;
  static constexpr int32_t kGroups = 99, kSlots = 7;
  static constexpr int32_t kBlocks = 1024;  // resolved blocks at once

  static bool IsValid(const void* pData);
  // IsValid, and every group's entries and the point data inside nSize bytes.
  static bool IsValidBlock(const void* pData, size_t nSize);
  // Entry i of the group; null when the group, the index or the entry lies outside the block
  // (the block's size is known once it is resolved; before, only group and index are checked).
  static uint8_t* GetEntry(void* pBlock, int32_t nGroup, int32_t i);
  static const uint8_t* GetEntry(const void* pBlock, int32_t nGroup, int32_t i) {
    return GetEntry(const_cast<void*>(pBlock), nGroup, i);
  }
  static int32_t GetCount(const void* pBlock, int32_t nGroup);
  static bool IsResolved(const void* pBlock);
  // The effect indices of every entry and the vertex lists of kind 2; false and nothing written
  // for a block that is not valid.
  static bool Resolve(void* pBlock, size_t nSize);
  // 0 when the block was not resolved.
  static int32_t Unresolve(void* pBlock);
  static void ComputeGroup64Min(void* pBlock);
  static void AddRef(void* pBlock);
  static void Release(void* pBlock);
  static int32_t GetRefCount(const void* pBlock);
  static int32_t GetGroup64Min(const void* pBlock);
  // Kinds 0 and 2 both start effect definitions (0); 1 composite effects.
  static int32_t EntryEffectKind(const uint8_t* pEntry);
  // The resolved block's point data (its side-table entry); null when not resolved.
  static const uint8_t* GetPointData(const void* pBlock);

  // A model instance made: resolves when needed, binds every entry's bone to the skeletons of
  // part slots 0..6 (null: the part has none), then the group-64 minimum and a reference.
  static bool BindInstance(void* pBlock, size_t nSize, const SModelEffectSkeleton* const apSkeleton[kSlots]);
  // A model instance gone: a reference less, unresolved at 0.
  static void ReleaseInstance(void* pBlock);
};

}  // namespace Effector
