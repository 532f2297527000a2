/*
 * Rewrites a model-data block's offsets into self-relative ones, then lets callers walk the result
 * through one selection cursor. Planner first checks the whole block without writing and lists the
 * words to change; FixUpGroupedBlock applies that list only if the plan succeeds, so a refused
 * block keeps its bytes. After the fix-up, SetGroupedBlock makes a block current, SelectGroup and
 * SelectEntry store indices in its own header, and GetSelectedEntry and GetEntryField resolve from
 * there. The cursor is one file-wide variable with no lock.
 */
#include "engine/frontend/QxGroupedBlock.h"

#include <vector>

#include "core/RelOffset.h"

namespace {

using ORV::RelBlock;

// Byte positions of an entry's offset words. GetEntryField accepts the same four values, so the
// two must change together.
constexpr uint32_t kEntryFields[4] = {4, 12, 24, 28};
constexpr uint8_t kFixedUp = 0x80;

// Assembled byte by byte, low byte first, because a record may start at any byte of the block, odd
// ones included.
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void Write16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// One offset word to rewrite: where it is and the block offset it names.
struct Fix {
  // Both count from the start of the block, whatever base the stored offset used.
  size_t nWord;
  size_t nTarget;
};

// Checks the whole block before anything is written. Every word to rewrite and every field read
// is claimed once in the byte map, so no two records share bytes.
class Planner {
public:
  Planner(const uint8_t* p, size_t n) : m_p(p), m_n(n), m_used(n, 0) {}

  // On false the list may be partly filled; the caller must drop it.
  bool Plan(std::vector<Fix>* pFixes) {
    if (!Claim(0, kGroupedBlockHeader)) return false;
    const uint32_t nTable = ORV::RelReadU32(m_p);
    const uint32_t nGroups = Read16(m_p + 4);
    // Without groups the table word is not listed for rewriting. Readers never follow it, since no
    // group index passes the count.
    if (nGroups == 0) return nTable == 0 || Inside(nTable, 0);
    // A zero table offset with groups present fails here, because the header's bytes are already
    // claimed.
    if (!Claim(nTable, size_t{nGroups} * 4)) return false;
    pFixes->push_back({0, nTable});
    std::vector<size_t> entries;  // entries already planned (shared entries are fixed once)
    for (uint32_t g = 0; g < nGroups; ++g) {
      const size_t nSlot = nTable + size_t{g} * 4;
      const uint32_t nGroup = ORV::RelReadU32(m_p + nSlot);
      // A group record is 6 bytes: a 4-byte table offset and a 2-byte count. Unlike an entry slot,
      // a group slot may not be zero, and two slots may not name the same group.
      if (nGroup == 0 || !Claim(nGroup, 6)) return false;
      pFixes->push_back({nSlot, nGroup});
      const uint32_t nEntryTable = ORV::RelReadU32(m_p + nGroup);
      const uint32_t nEntries = Read16(m_p + nGroup + 4);
      if (nEntries == 0) {
        if (nEntryTable != 0) return false;
        continue;
      }
      if (nEntryTable == 0 || !Claim(nEntryTable, size_t{nEntries} * 4)) return false;
      pFixes->push_back({nGroup, nEntryTable});
      for (uint32_t e = 0; e < nEntries; ++e) {
        const size_t nEntrySlot = nEntryTable + size_t{e} * 4;
        const uint32_t nEntry = ORV::RelReadU32(m_p + nEntrySlot);
        if (nEntry == 0) continue;
        // Only the range is tested here, since several slots may share an entry; PlanEntry claims
        // its bytes on first sight.
        if (!Inside(nEntry, kGroupedBlockEntry)) return false;
        // A shared entry still needs a fix for each slot, as the distance differs from slot to
        // slot.
        pFixes->push_back({nEntrySlot, nEntry});
        bool bSeen = false;
        for (size_t s : entries) bSeen = bSeen || s == nEntry;
        if (bSeen) continue;
        entries.push_back(nEntry);
        if (!PlanEntry(nEntry, pFixes)) return false;
      }
    }
    return true;
  }

private:
  // Subtracting after the first test avoids overflow in nAt + nNeed. With 100 bytes, position 90
  // takes a need of 10 but not 11.
  bool Inside(size_t nAt, size_t nNeed) const { return nAt <= m_n && nNeed <= m_n - nAt; }
  bool Claim(size_t nAt, size_t nNeed) {
    if (!Inside(nAt, nNeed)) return false;
    // A byte's second claim finds its count at 1 and fails. Marks from a failed claim stay, which
    // is harmless because a failure ends the whole plan.
    for (size_t i = nAt; i < nAt + nNeed; ++i)
      if (m_used[i]++) return false;
    return true;
  }
  bool PlanEntry(size_t nEntry, std::vector<Fix>* pFixes) {
    if (!Claim(nEntry, kGroupedBlockEntry)) return false;
    for (uint32_t nField : kEntryFields) {
      const size_t nWord = nEntry + nField;
      const uint32_t nOffset = ORV::RelReadU32(m_p + nWord);
      if (nOffset == 0) continue;
      // Field offsets count from the entry, and the sum is 64-bit so it cannot wrap. Targets are
      // not claimed, so fields may share data.
      const uint64_t nTarget = uint64_t{nEntry} + nOffset;
      if (nTarget >= m_n) return false;
      pFixes->push_back({nWord, static_cast<size_t>(nTarget)});
    }
    return true;
  }

  const uint8_t* m_p;
  size_t m_n;
  std::vector<uint8_t> m_used;
};

struct Cursor {
  uint8_t* pBlock = nullptr;
  size_t nSize = 0;
};
// Holds the caller's pointer, not a copy, so the block must stay alive while it is current.
Cursor g_cursor;

// The header word's self-relative target with nNeed bytes, or null.
const uint8_t* Follow(const RelBlock& block, const uint8_t* pWord, size_t nNeed) {
  return ORV::RelResolveSelf(block, pWord, nNeed);
}

}  // namespace

bool FixUpGroupedBlock(void* pBlock, size_t nSize) {
  if (!pBlock || nSize < kGroupedBlockHeader) return false;
  auto* p = static_cast<uint8_t*>(pBlock);
  // Tested before the flag, so a version below 3 answers false even when the flag is set.
  if (Read16(p + 10) < 3) return false;
  // A second pass would read self-relative values as block offsets and corrupt them.
  if (p[12] & kFixedUp) return true;
  // Every target lies inside the block, so each self-relative offset fits 32 bits for any block
  // below 2 GiB; larger blocks are refused rather than truncated.
  if (nSize > 0x7FFFFFFFu) return false;
  std::vector<Fix> fixes;
  Planner planner(p, nSize);
  if (!planner.Plan(&fixes)) return false;
  for (const Fix& f : fixes) {
    // A word at 20 naming 100 stores 80; a word at 100 naming 20 stores -80, written as
    // 0xFFFFFFB0.
    const int64_t nSelf = static_cast<int64_t>(f.nTarget) - static_cast<int64_t>(f.nWord);
    ORV::RelWriteU32(p + f.nWord, static_cast<uint32_t>(static_cast<int32_t>(nSelf)));
  }
  p[12] |= kFixedUp;
  return true;
}

void SetGroupedBlock(void* pBlock, size_t nSize) {
  g_cursor.pBlock = pBlock && nSize >= kGroupedBlockHeader ? static_cast<uint8_t*>(pBlock) : nullptr;
  g_cursor.nSize = g_cursor.pBlock ? nSize : 0;
}

// Keeps the low 16 bits, so 65537 selects 1. The range is checked in GetSelectedEntry, and the
// entry selection is left as it was.
void SelectGroup(uint32_t nIndex) {
  if (g_cursor.pBlock) Write16(g_cursor.pBlock + 6, static_cast<uint16_t>(nIndex));
}
void SelectEntry(uint32_t nIndex) {
  if (g_cursor.pBlock) Write16(g_cursor.pBlock + 8, static_cast<uint16_t>(nIndex));
}

const uint8_t* GetSelectedEntry() {
  const uint8_t* p = g_cursor.pBlock;
  if (!p || !(p[12] & kFixedUp)) return nullptr;
  const RelBlock block{p, g_cursor.nSize};
  const uint32_t nGroups = Read16(p + 4), nGroup = Read16(p + 6), nEntry = Read16(p + 8);
  if (nGroup >= nGroups) return nullptr;
  // Each hop asks for the full size of the record or table it lands on, so the reads that follow
  // stay inside the block.
  const uint8_t* pTable = Follow(block, p, size_t{nGroups} * 4);
  if (!pTable) return nullptr;
  const uint8_t* pGroup = Follow(block, pTable + size_t{nGroup} * 4, 6);
  if (!pGroup) return nullptr;
  const uint32_t nEntries = Read16(pGroup + 4);
  if (nEntry >= nEntries) return nullptr;
  const uint8_t* pEntries = Follow(block, pGroup, size_t{nEntries} * 4);
  if (!pEntries) return nullptr;
  return Follow(block, pEntries + size_t{nEntry} * 4, kGroupedBlockEntry);
}

const uint8_t* GetEntryField(const uint8_t* pEntry, uint32_t nField) {
  if (!g_cursor.pBlock || (nField != 4 && nField != 12 && nField != 24 && nField != 28)) return nullptr;
  const RelBlock block{g_cursor.pBlock, g_cursor.nSize};
  if (!block.Contains(pEntry, kGroupedBlockEntry)) return nullptr;
  // Only one byte at the target is checked; the caller must bound anything longer it reads there.
  return Follow(block, pEntry + nField, 1);
}
