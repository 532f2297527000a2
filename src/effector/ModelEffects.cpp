/*
 * Links the effect entries of a model's block to the loaded effect files, to vertex lists and to
 * bones. BindInstance resolves the block on first use, writes bone numbers into its entries and
 * adds a reference; ReleaseInstance drops one and undoes the resolve at 0. The flag and the count
 * live in the block itself, while its size, point data and vertex-list slots are tracked in two
 * tables guarded by g_mutex. The block's address is the key there, so it must not move while
 * resolved.
 */
#include "effector/ModelEffects.h"

#include <cstring>
#include <mutex>

#include "effector/EffectFiles.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"

namespace Effector {

namespace {

constexpr uint32_t kResolvedAt = 7, kGroupsAt = 8, kRefCountAt = 800, kGroup64At = 804, kPointDataAt = 808;

int32_t Read32(const void* p, size_t at) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + at, 4);
  return v;
}
void Write32(void* p, size_t at, int32_t v) { std::memcpy(static_cast<uint8_t*>(p) + at, &v, 4); }
int16_t Read16(const void* p, size_t at) {
  int16_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(p) + at, 2);
  return v;
}
void Write16(void* p, size_t at, int32_t v) {
  const int16_t s = static_cast<int16_t>(v);
  std::memcpy(static_cast<uint8_t*>(p) + at, &s, 2);
}

int32_t GroupOffset(const void* b, int32_t g) { return Read32(b, kGroupsAt + 8 * static_cast<size_t>(g)); }
int32_t GroupCount(const void* b, int32_t g) { return Read32(b, kGroupsAt + 8 * static_cast<size_t>(g) + 4); }

// The point data's offset from the block start, or -1 when it lies outside.
int64_t PointDataAt(const void* b, size_t nSize) {
  const int32_t nOffset = Read32(b, kPointDataAt);
  if (nOffset < 0) return -1;
  // Rounds the offset down to a multiple of 4: 10 becomes 8, giving 828 from the block start. A
  // result equal to nSize passes and means no point bytes.
  const uint64_t at = ModelEffects::kHeader + static_cast<uint64_t>(nOffset / 4) * 4;
  return at <= nSize ? static_cast<int64_t>(at) : -1;
}

struct SResolved {
  void* pBlock;
  size_t nSize;
  const uint8_t* pPoints;
  uint32_t nPointBytes;
};

std::mutex g_mutex;
SResolved g_aResolved[ModelEffects::kBlocks] = {};
// The block each vertex-list slot was built for: Unresolve returns exactly these, even when
// groups of a bad block overlap and name one entry twice.
const void* g_apSlotOwner[CVertexList::kSlots] = {};

// Call with g_mutex held. A null argument finds a free entry, since free entries have a null
// pBlock.
SResolved* Find(const void* pBlock) {
  for (SResolved& r : g_aResolved)
    if (r.pBlock == pBlock) return &r;
  return nullptr;
}

// Later slots overwrite earlier ones in BindInstance, so a key found in both slot 0 and slot 4
// ends with slot 4. Slots 2 and 3 are not consulted.
constexpr int32_t kBindOrder[5] = {0, 1, 5, 6, 4};

}  // namespace

bool ModelEffects::IsValid(const void* pData) {
  return pData && std::memcmp(pData, "QME ", 4) == 0 && std::memcmp(static_cast<const uint8_t*>(pData) + 4, "201", 3) == 0;
}

bool ModelEffects::IsValidBlock(const void* pData, size_t nSize) {
  if (!pData || nSize < kHeader || !IsValid(pData)) return false;
  for (int32_t g = 0; g < kGroups; ++g) {
    const int32_t nOffset = GroupOffset(pData, g), nCount = GroupCount(pData, g);
    // An empty group passes whatever its offset says.
    if (nCount == 0) continue;
    if (nOffset < 0 || nCount < 0) return false;
    // Summed in 64 bits because 50,000,000 entries of 88 bytes already exceed 32 bits. Two entries
    // at offset 0 need 820 + 176 = 996 bytes.
    if (uint64_t{kHeader} + static_cast<uint64_t>(nOffset) + uint64_t{kEntry} * static_cast<uint64_t>(nCount) > nSize)
      return false;
  }
  return PointDataAt(pData, nSize) >= 0;
}

uint8_t* ModelEffects::GetEntry(void* pBlock, int32_t nGroup, int32_t i) {
  if (!pBlock || nGroup < 0 || nGroup >= kGroups || i < 0 || i >= GroupCount(pBlock, nGroup)) return nullptr;
  const int64_t at = int64_t{kHeader} + GroupOffset(pBlock, nGroup) + int64_t{kEntry} * i;
  if (at < kHeader) return nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (const SResolved* r = Find(pBlock))
      if (static_cast<uint64_t>(at) + kEntry > r->nSize) return nullptr;
  }
  return static_cast<uint8_t*>(pBlock) + at;
}

int32_t ModelEffects::GetCount(const void* pBlock, int32_t nGroup) {
  if (!pBlock || nGroup < 0 || nGroup >= kGroups) return 0;
  const int32_t n = GroupCount(pBlock, nGroup);
  return n > 0 ? n : 0;
}

// Both the flag byte and a side-table entry are required: the byte is part of the block's data and
// could arrive as 1 without Resolve having run. Takes g_mutex, so it must not be called with the
// lock held.
bool ModelEffects::IsResolved(const void* pBlock) {
  if (!pBlock || static_cast<const uint8_t*>(pBlock)[kResolvedAt] != 1) return false;
  std::lock_guard<std::mutex> lock(g_mutex);
  return Find(pBlock) != nullptr;
}

const uint8_t* ModelEffects::GetPointData(const void* pBlock) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const SResolved* r = pBlock ? Find(pBlock) : nullptr;
  return r ? r->pPoints : nullptr;
}

bool ModelEffects::Resolve(void* pBlock, size_t nSize) {
  if (!IsValidBlock(pBlock, nSize)) return false;
  // Gives back the vertex-list slots of the earlier pass before new ones are built; this also sets
  // the reference count to 0.
  if (IsResolved(pBlock)) Unresolve(pBlock);
  auto* b = static_cast<uint8_t*>(pBlock);
  const int64_t nPointsAt = PointDataAt(pBlock, nSize);
  SResolved entry{pBlock, nSize, b + nPointsAt, static_cast<uint32_t>(nSize - static_cast<size_t>(nPointsAt))};
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Stored before the loop below because GetEntry takes the block size from this table. An entry
    // left under the same address is reused before a free one is taken.
    SResolved* r = Find(pBlock);
    if (!r) r = Find(nullptr);
    if (!r) return false;  // the side table is full
    *r = entry;
  }
  const CBFX& bfx = CBFX::Get();
  const CBCF& bcf = CBCF::Get();
  CVertexList* pList = CLibrary::GetVertexList();
  for (int32_t g = 0; g < kGroups; ++g) {
    for (int32_t i = 0; i < GetCount(pBlock, g); ++i) {
      uint8_t* e = GetEntry(pBlock, g, i);
      if (!e) continue;
      const uint32_t uKey = static_cast<uint32_t>(Read32(e, 52));
      switch (Read16(e, 48)) {
        case 0: Write16(e, 50, bfx.FindKeyAnySlot(uKey)); break;
        case 1: Write16(e, 50, bcf.FindKey(uKey)); break;
        case 2: {
          Write16(e, 50, bfx.FindKeyAnySlot(uKey));
          // The slot starts at -1, so an entry whose points are not built ends with -1 at offset
          // 84.
          SPointListItem item{Read32(e, 80), static_cast<uint32_t>(Read32(e, 76)), -1};
          if (pList && item.nPointCount > 0 && Read32(e, 76) >= 0)
            pList->BuildFromPoints(&item, entry.pPoints, entry.nPointBytes);
          if (item.nSlot >= 0 && item.nSlot < CVertexList::kSlots) {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_apSlotOwner[item.nSlot] = pBlock;
          }
          Write32(e, 84, item.nSlot);
          break;
        }
        default: break;
      }
    }
  }
  b[kResolvedAt] = 1;
  Write32(pBlock, kRefCountAt, 0);
  return true;
}

int32_t ModelEffects::Unresolve(void* pBlock) {
  if (!IsResolved(pBlock)) return 0;
  auto* b = static_cast<uint8_t*>(pBlock);
  b[kResolvedAt] = 0;
  Write32(pBlock, kRefCountAt, 0);
  for (int32_t g = 0; g < kGroups; ++g) {
    for (int32_t i = 0; i < GetCount(pBlock, g); ++i) {
      uint8_t* e = GetEntry(pBlock, g, i);
      if (e && Read16(e, 48) == 2) Write32(e, 84, -1);
    }
  }
  CVertexList* pList = CLibrary::GetVertexList();
  // Locked only now, as GetEntry above takes the same non-recursive mutex. The side-table entry is
  // cleared last because that loop still needs its size.
  std::lock_guard<std::mutex> lock(g_mutex);
  for (int32_t n = 0; n < CVertexList::kSlots; ++n) {
    if (g_apSlotOwner[n] != pBlock) continue;
    SPointListItem item{0, 0, n};
    if (pList) pList->Release(&item);
    g_apSlotOwner[n] = nullptr;
  }
  if (SResolved* r = Find(pBlock)) *r = SResolved{};
  return 1;
}

// Finds the smallest nonzero value at offset 34 in group 64: 0, 7, 3 gives 3, and 0 means none was
// found. BindInstance writes that offset, so it calls this after its loop.
void ModelEffects::ComputeGroup64Min(void* pBlock) {
  int32_t nMin = 0;
  for (int32_t i = 0; i < GetCount(pBlock, 64); ++i) {
    const uint8_t* e = GetEntry(pBlock, 64, i);
    if (!e) continue;
    const int32_t n = Read16(e, 34);
    if (n != 0 && (nMin == 0 || n < nMin)) nMin = n;
  }
  Write32(pBlock, kGroup64At, nMin);
}

void ModelEffects::AddRef(void* pBlock) { Write32(pBlock, kRefCountAt, Read32(pBlock, kRefCountAt) + 1); }
void ModelEffects::Release(void* pBlock) { Write32(pBlock, kRefCountAt, Read32(pBlock, kRefCountAt) - 1); }
int32_t ModelEffects::GetRefCount(const void* pBlock) { return Read32(pBlock, kRefCountAt); }
int32_t ModelEffects::GetGroup64Min(const void* pBlock) { return Read32(pBlock, kGroup64At); }

int32_t ModelEffects::EntryEffectKind(const uint8_t* pEntry) {
  const int32_t n = Read16(pEntry, 48);
  return n == 2 ? 0 : n;
}

bool ModelEffects::BindInstance(void* pBlock, size_t nSize, const SModelEffectSkeleton* const apSkeleton[kSlots]) {
  // Resolve would zero the reference count, so it runs only for a block not yet resolved, and
  // later instances just add to the count.
  if (!IsResolved(pBlock) && !Resolve(pBlock, nSize)) return false;
  for (int32_t g = 0; g < kGroups; ++g) {
    for (int32_t i = 0; i < GetCount(pBlock, g); ++i) {
      uint8_t* e = GetEntry(pBlock, g, i);
      if (!e) continue;
      Write16(e, 32, -1);
      for (int32_t nSlot : kBindOrder) {
        const uint32_t uKey = static_cast<uint32_t>(Read32(e, 4 * static_cast<size_t>(nSlot)));
        const SModelEffectSkeleton* s = apSkeleton ? apSkeleton[nSlot] : nullptr;
        if (!uKey || !s || !s->puKeys || !s->puIndex) continue;
        for (int32_t j = 0; j < s->nCount; ++j) {
          if (s->puKeys[j] != uKey) continue;
          Write32(e, 40, nSlot);
          const int32_t k = s->puIndex[j];
          // Stored indices are one-based and 0 means no bone. Index 5 writes bone 4 at offset 32;
          // in group 56 a remap[4] of 9 puts 9 at offset 34, while other groups put 4 there too.
          if (k != 0) {
            const int32_t nBone = k - 1;
            int32_t nDraw = nBone;
            if (g == 56 && s->pnRemap && nBone < s->nRemapCount && s->pnRemap[nBone] != -1) nDraw = s->pnRemap[nBone];
            Write16(e, 32, nBone);
            Write16(e, 34, nDraw);
          }
          break;
        }
      }
    }
  }
  ComputeGroup64Min(pBlock);
  AddRef(pBlock);
  return true;
}

void ModelEffects::ReleaseInstance(void* pBlock) {
  if (!pBlock) return;
  Release(pBlock);
  if (GetRefCount(pBlock) <= 0) Unresolve(pBlock);
}

}  // namespace Effector
