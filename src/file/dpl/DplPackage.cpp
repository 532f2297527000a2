/*
 * Turns a plain package stream, arriving in pieces of any length, into a tree of items whose bytes
 * lie in memory blocks supplied by the caller. Begin lays out a context and a copy of the block
 * descriptors in block 0; Feed then collects the item table behind them, has DplBuilder create the
 * tree, and routes the remaining bytes to their blocks along a list sorted by stream offset. The
 * nodes of a tree share that one context and refer to each other by offsets from it. The blocks
 * and the FHM header are borrowed and must outlive the package.
 */
#include "file/dpl/DplPackage.h"

#include <cstring>
#include <new>

// Load context, at the start of block 0 (32 bytes). Every offset is from the
// context's own address and lies inside block 0, so 32 bits always suffice.
struct DplLoadContext {
  // Bytes of the stream consumed so far, table included; while it is below the table size, the
  // table is still arriving.
  uint32_t uStreamPos;
  uint32_t uBlockCount;
  // The loader's own copy of the descriptors; its used counts advance while the caller's array
  // stays as it was.
  uint32_t ofsDescriptors;
  uint32_t ofsTable;
  // Data items of size above 0 form a list sorted by stream offset (stable, so
  // table order breaks ties). The cursor is the first item whose range still
  // ends after the stream position: the next item to receive bytes, found in
  // amortised constant time instead of a walk over the whole table per step.
  uint32_t ofsCursor;
  uint32_t uFlags;
  const DplFhmHeader* pHeader;
};
static_assert(sizeof(DplLoadContext) == CDplPackage::kContextSize, "load context size");

namespace {

constexpr uint32_t kFlagBuilt = 1;
// Sticks to the context: once set, Feed refuses further data until Begin has made a new context.
constexpr uint32_t kFlagFailed = 2;

// Payload cell of a data item (16 bytes in block 0).
struct DplPayloadCell {
  uint8_t* pData;      // null until the item's first byte arrives
  uint32_t ofsRecord;  // the item's record in the table copy
  uint32_t ofsNext;    // next cell of the sorted data list
};
static_assert(sizeof(DplPayloadCell) == CDplPackage::kCellSize, "payload cell size");

inline uint8_t* Base(const DplLoadContext* pCtx) {
  return reinterpret_cast<uint8_t*>(const_cast<DplLoadContext*>(pCtx));
}
template <typename T>
inline T* At(const DplLoadContext* pCtx, uint32_t ofs) {
  return reinterpret_cast<T*>(Base(pCtx) + ofs);
}
// The pointer must lie behind the context in block 0, or the difference does not fit the unsigned
// 32 bits.
inline uint32_t OffsetOf(const DplLoadContext* pCtx, const void* p) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - Base(pCtx));
}
// Offsets inside the table come from the stream and need not be multiples of 4, hence the memcpy.
inline uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline DplItemRecord ReadRecord(const DplLoadContext* pCtx, uint32_t ofs) {
  DplItemRecord r;
  std::memcpy(&r, Base(pCtx) + ofs, sizeof(r));
  return r;
}
inline DplBlockDescriptor* Descriptors(const DplLoadContext* pCtx) {
  return At<DplBlockDescriptor>(pCtx, pCtx->ofsDescriptors);
}

}  // namespace

// Aligns the absolute address, not the offset in the block: base 0x1008 with nothing used and
// alignment 16 gives 8 bytes of padding. On failure the used count stays unchanged.
bool CDplPackage::BlockAlign(DplBlockDescriptor& d, uint32_t uAlignment) {
  if (uAlignment == 0) return true;
  uint8_t* pBase = d.GetBase();
  if (!pBase) return false;
  const uint64_t uAddr = reinterpret_cast<uintptr_t>(pBase) + d.uUsed;
  // The outer modulo turns a full step into 0 when the address is already aligned.
  const uint64_t uPad = (uAlignment - uAddr % uAlignment) % uAlignment;
  if (d.uUsed + uPad > d.uCapacity) return false;
  d.uUsed = static_cast<uint32_t>(d.uUsed + uPad);
  return true;
}

// Gives the next free byte. In a full block this is the address just past the end, so it may be
// written only after BlockAdvance has accepted the length.
uint8_t* CDplPackage::BlockAddress(const DplBlockDescriptor& d) {
  uint8_t* pBase = d.GetBase();
  if (!pBase || d.uUsed > d.uCapacity) return nullptr;
  return pBase + d.uUsed;
}

bool CDplPackage::BlockAdvance(DplBlockDescriptor& d, uint32_t n) {
  // Summed in 64 bits: with 16 used and n = 0xFFFFFFF8, a 32-bit sum would wrap to 8 and pass.
  if (static_cast<uint64_t>(d.uUsed) + n > d.uCapacity) return false;
  d.uUsed += n;
  return true;
}

bool CDplPackage::BlockWrite(DplBlockDescriptor& d, const void* pData, uint32_t n) {
  // The address is taken before the advance, which moves it past the new bytes. Either all n bytes
  // fit or none are written.
  uint8_t* p = BlockAddress(d);
  if (!p || !BlockAdvance(d, n)) return false;
  if (n) std::memcpy(p, pData, n);
  return true;
}

// Builds the item objects of a complete table in block 0.
struct DplBuilder {
  DplLoadContext* pCtx;
  DplBlockDescriptor* pBlock0;
  uint32_t uTableSize;
  const uint8_t* pTable;
  uint32_t ofsHead = 0;
  uint32_t ofsTail = 0;

  // Objects are placed behind the table in block 0, aligned to 16 and zeroed, so an item offset
  // that is not filled in reads as 0, meaning no object.
  void* Alloc(uint32_t n) {
    if (!CDplPackage::BlockAlign(*pBlock0, 16)) return nullptr;
    uint8_t* p = CDplPackage::BlockAddress(*pBlock0);
    if (!p || !CDplPackage::BlockAdvance(*pBlock0, n)) return nullptr;
    std::memset(p, 0, n);
    return p;
  }

  // uNode: offset of the table node within the table.
  bool BuildNode(CDplPackage* pNode, uint64_t uNode, int32_t nDepth) {
    // Targets come from the table and may lead back to a parent node; this limit ends such a
    // recursion. The root has depth 0.
    if (nDepth > kDplMaxDepth) return false;
    if (uNode + 4 > uTableSize) return false;
    const uint32_t uCount = ReadU32(pTable + uNode);
    // The check above makes sure the subtraction cannot wrap. With a table of 100 bytes and a node
    // at 80, 2 entries need 20 bytes and fit, 3 need 28 and fail.
    if (4 + 8ull * uCount > uTableSize - uNode) return false;
    pNode->m_pContext = pCtx;
    pNode->m_ofsTable = OffsetOf(pCtx, pTable + uNode);
    pNode->m_ofsItems = 0;
    if (uCount == 0) return true;
    // The product cannot overflow: 8 bytes per entry were just found to fit in a table with a
    // 32-bit size.
    uint32_t* pItems = static_cast<uint32_t*>(Alloc(4 * uCount));
    if (!pItems) return false;
    pNode->m_ofsItems = OffsetOf(pCtx, pItems);
    for (uint32_t i = 0; i < uCount; ++i) {
      const uint8_t* pEntry = pTable + uNode + 4 + 8ull * i;
      // An entry of any kind other than the two handled below is passed over and keeps offset 0,
      // which the getters answer with null or 0.
      const uint32_t uKind = ReadU32(pEntry);
      // Stored offsets count from the node, not from the table start: 24 in a node at 40 leads to
      // 64.
      const uint64_t uTarget = uNode + ReadU32(pEntry + 4);
      if (uKind == kDplKindPackage) {
        void* pMem = Alloc(CDplPackage::kNodeSize);
        if (!pMem) return false;
        CDplPackage* pChild = new (pMem) CDplPackage();
        if (!BuildNode(pChild, uTarget, nDepth + 1)) return false;
        pItems[i] = OffsetOf(pCtx, pChild);
      } else if (uKind == kDplKindData) {
        if (uTarget + sizeof(DplItemRecord) > uTableSize) return false;
        DplItemRecord rec;
        std::memcpy(&rec, pTable + uTarget, sizeof(rec));
        // FeedData indexes the descriptors with this block number unchecked, so it has to be
        // verified here. Empty items receive no bytes and may carry any number.
        if (rec.uSize > 0 && rec.uBlock >= pCtx->uBlockCount) return false;
        DplPayloadCell* pCell = static_cast<DplPayloadCell*>(Alloc(CDplPackage::kCellSize));
        if (!pCell) return false;
        pCell->pData = nullptr;
        // The cell refers to the record in the table copy, which therefore stays in block 0 as
        // long as the tree is used.
        pCell->ofsRecord = OffsetOf(pCtx, pTable + uTarget);
        pCell->ofsNext = 0;
        const uint32_t ofsCell = OffsetOf(pCtx, pCell);
        pItems[i] = ofsCell;
        // Empty items get a cell but stay off the data list, so their size reads 0 and their data
        // null.
        if (rec.uSize > 0) {
          if (ofsTail)
            At<DplPayloadCell>(pCtx, ofsTail)->ofsNext = ofsCell;
          else
            ofsHead = ofsCell;
          ofsTail = ofsCell;
        }
      }
    }
    return true;
  }

  uint32_t KeyOf(uint32_t ofsCell) const {
    return ReadRecord(pCtx, At<DplPayloadCell>(pCtx, ofsCell)->ofsRecord).uOffset;
  }

  // Stable bottom-up merge sort of the data list by stream offset.
  uint32_t SortList(uint32_t ofsList) {
    if (!ofsList) return 0;
    // Each pass merges neighbouring runs and doubles their length, relinking the cells without
    // extra memory. Offsets 30, 10, 20 become 10, 30 and 20 after the first pass; the second needs
    // one merge for 10, 20, 30 and ends the loop.
    for (uint64_t uRun = 1;; uRun *= 2) {
      uint32_t p = ofsList;
      ofsList = 0;
      uint32_t ofsLast = 0;
      uint32_t nMerges = 0;
      while (p) {
        ++nMerges;
        uint32_t q = p;
        uint64_t nP = 0;
        // Moves q to the start of the right run; the left run may be shorter than uRun at the end
        // of the list.
        for (uint64_t i = 0; i < uRun && q; ++i) {
          ++nP;
          q = At<DplPayloadCell>(pCtx, q)->ofsNext;
        }
        uint64_t nQ = uRun;
        while (nP > 0 || (nQ > 0 && q)) {
          uint32_t e;
          if (nP == 0) {
            e = q;
            q = At<DplPayloadCell>(pCtx, q)->ofsNext;
            --nQ;
          } else if (nQ == 0 || !q || KeyOf(p) <= KeyOf(q)) {
            // Equal offsets take the left cell first, which keeps the table order.
            e = p;
            p = At<DplPayloadCell>(pCtx, p)->ofsNext;
            --nP;
          } else {
            e = q;
            q = At<DplPayloadCell>(pCtx, q)->ofsNext;
            --nQ;
          }
          if (ofsLast)
            At<DplPayloadCell>(pCtx, ofsLast)->ofsNext = e;
          else
            ofsList = e;
          ofsLast = e;
        }
        p = q;
      }
      // The last cell may still link to its former successor; left in place, that link could close
      // the list into a ring.
      At<DplPayloadCell>(pCtx, ofsLast)->ofsNext = 0;
      if (nMerges <= 1) return ofsList;
    }
  }
};

// The flag lies in the shared context, so a failure counts for the whole tree.
int32_t CDplPackage::Fail() {
  if (m_pContext) m_pContext->uFlags |= kFlagFailed;
  return kDplError;
}

int32_t CDplPackage::Begin(const DplFhmHeader* pHeader, const DplBlockDescriptor* pDescriptors) {
  // A package whose items are built is left as it is and reports success; Clear must come first to
  // load another one into the same object.
  if (m_ofsItems != 0) return 0;
  if (!pHeader || std::memcmp(pHeader->acMagic, "FHM", 3) != 0 || pHeader->uVersion != kFhmVersion)
    return kDplError;
  const uint32_t uCount = pHeader->uBlockCount;
  if (uCount == 0 || !pDescriptors || !pDescriptors[0].GetBase()) return kDplError;

  // All reservations are made on a local copy, so the caller's descriptor is not changed and a
  // failure leaves the package's members as they were.
  DplBlockDescriptor d0 = pDescriptors[0];
  if (!BlockAlign(d0, 16)) return kDplError;
  uint8_t* pCtxMem = BlockAddress(d0);
  if (!pCtxMem || !BlockAdvance(d0, kContextSize)) return kDplError;
  if (!BlockAlign(d0, 16)) return kDplError;
  // With an aligned, unused block 0 and 3 blocks, the context takes bytes 0 to 31, the descriptors
  // 32 to 91, and the table starts at 96.
  const uint64_t uDescBytes = 20ull * uCount;
  if (d0.uUsed + uDescBytes > d0.uCapacity) return kDplError;
  uint8_t* pDescMem = BlockAddress(d0);
  std::memcpy(pDescMem, pDescriptors, static_cast<size_t>(uDescBytes));
  d0.uUsed += static_cast<uint32_t>(uDescBytes);
  if (!BlockAlign(d0, 16) || !BlockAddress(d0)) return kDplError;

  DplLoadContext* pCtx = new (pCtxMem) DplLoadContext();
  pCtx->uStreamPos = 0;
  pCtx->uBlockCount = uCount;
  pCtx->ofsDescriptors = OffsetOf(pCtx, pDescMem);
  pCtx->ofsTable = OffsetOf(pCtx, BlockAddress(d0));
  pCtx->ofsCursor = 0;
  pCtx->uFlags = 0;
  pCtx->pHeader = pHeader;
  std::memcpy(pDescMem, &d0, sizeof(d0));  // the copy's block 0 counts all of the above
  m_pContext = pCtx;
  // Stays 0 until the tree is built, so the getters report no items before that.
  m_ofsTable = 0;
  m_ofsItems = 0;
  return 0;
}

// Returns 1 while more of the stream is expected, 0 when it is complete, and kDplError on failure.
// Without a preceding Begin, a call with a header returns 0 and consumes nothing.
int32_t CDplPackage::Feed(const void* pDataIn, uint32_t uLength, const DplFhmHeader* pHeader) {
  const DplFhmHeader* pHdr = pHeader ? pHeader : (m_pContext ? m_pContext->pHeader : nullptr);
  if (!pHdr) return kDplError;
  if (!m_pContext) return 0;
  DplLoadContext* pCtx = m_pContext;
  if (pCtx->uFlags & kFlagFailed) return kDplError;
  if (!pCtx->pHeader || pCtx->uBlockCount == 0) return Fail();
  DplBlockDescriptor* pDesc = Descriptors(pCtx);
  if (!pDesc[0].GetBase()) return Fail();
  // The loop below reads one descriptor per block of the header, so the header must not name more
  // blocks than Begin copied.
  if (pHdr->uBlockCount > pCtx->uBlockCount) return Fail();
  for (uint32_t i = 0; i < pHdr->uBlockCount; ++i)
    if (pDesc[i].uCapacity > 0 && !pDesc[i].GetBase()) return Fail();
  if (uLength > 0 && !pDataIn) return Fail();
  const uint32_t uTableSize = pHdr->uTableSize;
  const uint32_t uStreamSize = pHdr->uStreamSize;
  if (uTableSize > uStreamSize) return Fail();

  const uint8_t* pData = static_cast<const uint8_t*>(pDataIn);
  // One piece may hold the end of the table and the first data: with a 100-byte table, a first
  // piece of 150 bytes gives 100 to the table and 50 to FeedData.
  while (pCtx->uStreamPos < uTableSize && uLength > 0) {
    if (FeedTable(pData, uLength, uTableSize) != 0) return Fail();
  }
  if (pCtx->uStreamPos < uStreamSize && uLength > uStreamSize - pCtx->uStreamPos)
    uLength = uStreamSize - pCtx->uStreamPos;  // bytes beyond the stream are ignored
  while (uLength > 0 && pCtx->uStreamPos < uStreamSize) {
    if (FeedData(pData, uLength) != 0) return Fail();
  }
  return pCtx->uStreamPos < uStreamSize ? 1 : 0;
}

int32_t CDplPackage::FeedTable(const uint8_t*& pData, uint32_t& uLength, uint32_t uTableSize) {
  DplLoadContext* pCtx = m_pContext;
  const uint32_t uRest = uTableSize - pCtx->uStreamPos;
  const uint32_t n = uLength < uRest ? uLength : uRest;
  const uint8_t* pChunk = pData;
  // Both references belong to Feed, which goes on with whatever is left of the piece.
  pData += n;
  uLength -= n;
  if (pCtx->uFlags & kFlagBuilt) {
    pCtx->uStreamPos += n;
    return 0;
  }
  DplBlockDescriptor& d0 = Descriptors(pCtx)[0];
  // The table area was placed at Begin; nothing else is allocated in block 0
  // until the table is complete, so the pieces land contiguously.
  if (OffsetOf(pCtx, BlockAddress(d0)) != pCtx->ofsTable + pCtx->uStreamPos) return kDplError;
  if (!BlockWrite(d0, pChunk, n)) return kDplError;
  pCtx->uStreamPos += n;
  if (pCtx->uStreamPos < uTableSize) return 0;

  // The builder works on the live descriptor of block 0, so what it allocates follows the table
  // and is counted there.
  DplBuilder b{pCtx, &d0, uTableSize, At<uint8_t>(pCtx, pCtx->ofsTable)};
  if (!b.BuildNode(this, 0, 0)) return kDplError;
  // Has to precede the range check, which walks the list from the cursor and relies on its order.
  pCtx->ofsCursor = b.SortList(b.ofsHead);
  if (!CheckItemRanges(uTableSize)) return kDplError;
  pCtx->uFlags |= kFlagBuilt;
  return 0;
}

// Every placed item must lie in [table end, stream size] and after the one
// before it: otherwise it would get fewer bytes than its record's size.
bool CDplPackage::CheckItemRanges(uint32_t uTableSize) const {
  const DplLoadContext* pCtx = m_pContext;
  const uint64_t uStreamSize = pCtx->pHeader->uStreamSize;
  uint64_t uEnd = uTableSize;
  for (uint32_t c = pCtx->ofsCursor; c; c = At<DplPayloadCell>(pCtx, c)->ofsNext) {
    const DplItemRecord rec = ReadRecord(pCtx, At<DplPayloadCell>(pCtx, c)->ofsRecord);
    // With the table ending at 100, an item from 100 to 150 passes, and a next one starting at 140
    // is rejected. Gaps are allowed; FeedData skips them.
    if (rec.uOffset < uEnd) return false;
    uEnd = static_cast<uint64_t>(rec.uOffset) + rec.uSize;
    if (uEnd > uStreamSize) return false;
  }
  return true;
}

// Each call serves at most one item. At position 100 with 200 bytes left and an item of 50 bytes
// at 120, it skips 20, writes 50 and returns with 130 left for the next call.
int32_t CDplPackage::FeedData(const uint8_t*& pData, uint32_t& uLength) {
  DplLoadContext* pCtx = m_pContext;
  const uint32_t p = pCtx->uStreamPos;
  // Next item: the first of the sorted list whose range still ends after p.
  uint32_t c = pCtx->ofsCursor;
  DplItemRecord rec{};
  while (c) {
    // The search resumes at the saved cursor; the position only grows, so items already passed are
    // not needed again.
    rec = ReadRecord(pCtx, At<DplPayloadCell>(pCtx, c)->ofsRecord);
    if (static_cast<uint64_t>(rec.uOffset) + rec.uSize > p) break;
    c = At<DplPayloadCell>(pCtx, c)->ofsNext;
  }
  pCtx->ofsCursor = c;
  // No item begins within this piece, so all of it is padding and is only counted.
  if (!c || rec.uOffset >= static_cast<uint64_t>(p) + uLength) {
    pData += uLength;
    pCtx->uStreamPos += uLength;
    uLength = 0;
    return 0;
  }
  if (rec.uOffset > p) {
    const uint32_t uSkip = rec.uOffset - p;
    pData += uSkip;
    uLength -= uSkip;
    pCtx->uStreamPos += uSkip;
  }
  DplPayloadCell* pCell = At<DplPayloadCell>(pCtx, c);
  DplBlockDescriptor& d = Descriptors(pCtx)[rec.uBlock];
  uint8_t* pStart = nullptr;
  // Alignment applies only before the first byte. Items are sorted and do not overlap, so no other
  // item writes in between and later pieces continue directly behind the earlier ones.
  if (!pCell->pData) {
    if (!BlockAlign(d, rec.uAlignment)) return kDplError;
    pStart = BlockAddress(d);
    if (!pStart) return kDplError;
  }
  // Uses the current stream position, not p, because a gap may just have been skipped.
  const uint64_t uItemRest = static_cast<uint64_t>(rec.uOffset) + rec.uSize - pCtx->uStreamPos;
  const uint32_t n = uLength < uItemRest ? uLength : static_cast<uint32_t>(uItemRest);
  if (!BlockWrite(d, pData, n)) return kDplError;
  // Published only once its first bytes are in place, so a query never sees
  // an address without data behind it.
  if (pStart) pCell->pData = pStart;
  pData += n;
  uLength -= n;
  pCtx->uStreamPos += n;
  return 0;
}

uint32_t CDplPackage::GetItemCount() const {
  if (!m_pContext || !m_ofsTable) return 0;
  return ReadU32(At<uint8_t>(m_pContext, m_ofsTable));
}

// Gives the offset of a payload cell or a sub-package. 0 can stand for no object because the
// context itself occupies offset 0.
uint32_t CDplPackage::GetItemObject(uint32_t uIndex) const {
  if (!m_pContext || !m_ofsItems || uIndex >= GetItemCount()) return 0;
  return At<uint32_t>(m_pContext, m_ofsItems)[uIndex];
}

namespace {
// An item offset does not tell what it leads to; the kind in the table entry decides which type
// the getters may read there.
inline uint32_t EntryKind(const DplLoadContext* pCtx, uint32_t ofsTable, uint32_t uIndex) {
  return ReadU32(At<uint8_t>(pCtx, ofsTable) + 4 + 8ull * uIndex);
}
}  // namespace

// Null until the item's first bytes are stored. A non-null result does not mean the item is
// complete, as the rest may still be on its way.
void* CDplPackage::GetItemData(uint32_t uIndex) const {
  const uint32_t w = GetItemObject(uIndex);
  if (!w || EntryKind(m_pContext, m_ofsTable, uIndex) != kDplKindData) return nullptr;
  return At<DplPayloadCell>(m_pContext, w)->pData;
}

// Taken from the table record, so the full size is known as soon as the tree is built, before the
// data arrives.
uint32_t CDplPackage::GetItemSize(uint32_t uIndex) const {
  const uint32_t w = GetItemObject(uIndex);
  if (!w || EntryKind(m_pContext, m_ofsTable, uIndex) != kDplKindData) return 0;
  return ReadRecord(m_pContext, At<DplPayloadCell>(m_pContext, w)->ofsRecord).uSize;
}

// The result lives in block 0 and shares this package's context; it must not be deleted.
CDplPackage* CDplPackage::GetSubPackage(uint32_t uIndex) const {
  const uint32_t w = GetItemObject(uIndex);
  if (!w || EntryKind(m_pContext, m_ofsTable, uIndex) != kDplKindPackage) return nullptr;
  return At<CDplPackage>(m_pContext, w);
}

uint32_t CDplPackage::GetBlockCount() const { return m_pContext ? m_pContext->uBlockCount : 0; }

// Gives the loader's live descriptor: a change to its used count moves the place where the next
// bytes are written.
DplBlockDescriptor* CDplPackage::GetBlockDescriptor(uint32_t uIndex) const {
  if (!m_pContext || uIndex >= m_pContext->uBlockCount) return nullptr;
  return Descriptors(m_pContext) + uIndex;
}

namespace {
// Sums in 64 bits, since many 32-bit sizes can exceed 4 GiB. A sub-package listed twice is counted
// twice.
uint64_t TotalSize(const CDplPackage& node, int32_t nDepth) {
  if (nDepth > kDplMaxDepth) return 0;
  uint64_t uTotal = 0;
  const uint32_t n = node.GetItemCount();
  for (uint32_t i = 0; i < n; ++i) {
    if (const CDplPackage* pSub = node.GetSubPackage(i))
      uTotal += TotalSize(*pSub, nDepth + 1);
    else
      uTotal += node.GetItemSize(i);
  }
  return uTotal;
}
void Walk(const CDplPackage& node, int32_t nDepth) {
  if (nDepth >= kDplMaxDepth) return;
  const uint32_t n = node.GetItemCount();
  for (uint32_t i = 0; i < n; ++i)
    if (const CDplPackage* pSub = node.GetSubPackage(i)) Walk(*pSub, nDepth + 1);
}
}  // namespace

uint64_t CDplPackage::GetTotalDataSize() const { return TotalSize(*this, 0); }

int32_t CDplPackage::CheckArenaBlock(uint32_t uIndex, uint32_t uSize) const {
  // Compares the whole capacity, not the space left: a block of 100 bytes with 90 used still
  // passes for 100.
  const DplBlockDescriptor* d = GetBlockDescriptor(uIndex);
  return (d && d->uCapacity >= uSize) ? 0 : kDplError;
}

// Only forgets the tree; the blocks belong to the caller and are neither freed nor wiped.
void CDplPackage::Clear() {
  m_pContext = nullptr;
  m_ofsTable = 0;
  m_ofsItems = 0;
}

void CDplPackage::DebugWalk() const { Walk(*this, 0); }

const DplFhmHeader* CDplPackage::GetHeader() const { return m_pContext ? m_pContext->pHeader : nullptr; }

// Counts from the start of the table and equals the header's stream size once the package is
// complete.
uint32_t CDplPackage::GetStreamPosition() const { return m_pContext ? m_pContext->uStreamPos : 0; }
