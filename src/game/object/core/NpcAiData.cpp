/*
 * Turns the AI data block, whose slots are 32-bit offsets, into native tables that hold pointers.
 * Bind first clears the table, then checks the entries and collects indices; command records are
 * shared by offset, and sequences, sets and flag lists refer to ranges of growing vectors. Finish
 * converts those ranges to pointers once the vectors have their final size. The getters give data
 * after Bind returns true, and the pointers they return last until the next Bind or Clear.
 */
#include "game/object/core/NpcAiData.h"

#include <cstring>

namespace ORV {

namespace {

bool IsFill(uint32_t u) { return u == kNpcFillWordA || u == kNpcFillWordB; }

}  // namespace

void NpcActionPatternTable::Clear() {
  m_pBlock = nullptr;
  m_nSize = 0;
  for (float& f : m_afTuning) f = 0.0f;
  m_nTuning = 0;
  m_bHasFlagList = false;
  m_commands.clear();
  m_commandOffsets.clear();
  m_sequenceIndex.clear();
  m_sequenceSlots.clear();
  m_pending.clear();
  m_patterns.clear();
  for (SetRange& r : m_setRanges) r = {false, 0, 0};
  for (NpcPatternSet& s : m_sets) s = {};
  m_pendingFlags.clear();
  m_flagCommands.clear();
}

int32_t NpcActionPatternTable::ResolveCommand(uint32_t uOffset) {
  if (IsFill(uOffset) || uOffset == 0) return -1;
  // The remaining size is compared by subtraction so that a large offset cannot wrap around. With
  // a block of 100 bytes, offset 64 leaves exactly 36 and is accepted; 65 leaves 35 and gives -1.
  if (uOffset > m_nSize || m_nSize - uOffset < kNpcCommandBytes) return -1;
  // Sequences that name the same offset share one record, so the command budget counts distinct
  // records.
  const auto it = m_commandOffsets.find(uOffset);
  if (it != m_commandOffsets.end()) return it->second;
  if (m_commands.size() >= static_cast<size_t>(kMaxCommands)) return -1;
  const uint8_t* p = m_pBlock + uOffset;
  SNpcCommand c;
  // One copy fills the eight consecutive floats from fDuration to fYawInput, so their order and
  // packing must match the image.
  std::memcpy(&c.fDuration, p, 32);
  c.uKind = p[32];
  c.auSpare[0] = p[33];
  c.auSpare[1] = p[34];
  c.uSpeedMode = p[35];
  m_commands.push_back(c);
  m_commandOffsets.emplace(uOffset, static_cast<int32_t>(m_commands.size() - 1));
  return static_cast<int32_t>(m_commands.size() - 1);
}

bool NpcActionPatternTable::ResolveSequence(uint32_t uOffset, int32_t* pnFirst, int32_t* pnCount) {
  *pnFirst = static_cast<int32_t>(m_sequenceIndex.size());
  *pnCount = 0;
  if (IsFill(uOffset) || uOffset == 0 || uOffset >= m_nSize) return false;
  const uint32_t n = m_pBlock[uOffset];
  // The count byte is followed directly by unaligned slots. For a block of 20 bytes and offset 7,
  // (20 - 7 - 1) / 4 gives room for 3.
  const size_t nSlots = (m_nSize - uOffset - 1) / 4;
  if (n > nSlots || m_sequenceIndex.size() + n > static_cast<size_t>(kMaxSequenceSlots)) return false;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t u;
    std::memcpy(&u, m_pBlock + uOffset + 1 + 4 * i, 4);
    if (IsFill(u)) break;  // the list's end
    const int32_t c = ResolveCommand(u);
    if (c < 0) {
      // A bad command rejects the whole sequence: the indices already added are dropped, while
      // records added to m_commands stay for later sequences to share.
      m_sequenceIndex.resize(static_cast<size_t>(*pnFirst));
      *pnCount = 0;
      return false;
    }
    m_sequenceIndex.push_back(c);
    ++*pnCount;
  }
  return true;
}

bool NpcActionPatternTable::Bind(const uint8_t* pBlock, size_t nSize, size_t nTable) {
  Clear();
  if (!pBlock || nTable > nSize || nSize - nTable < 4u * kSlots || nSize > 0xFFFFFFFFu) return false;
  m_pBlock = pBlock;
  m_nSize = nSize;
  uint32_t auSlot[kSlots];
  std::memcpy(auSlot, pBlock + nTable, sizeof(auSlot));

  // Entry 0: the tuning row, as many of its values as the block holds.
  if (!IsFill(auSlot[0]) && auSlot[0] != 0 && auSlot[0] < nSize) {
    // A row cut off by the block's end is shortened: 10 bytes left give 2 values, and the rest
    // stay 0 from Clear.
    const size_t nFit = (nSize - auSlot[0]) / 4;
    m_nTuning = static_cast<int32_t>(nFit < kTuningValues ? nFit : kTuningValues);
    std::memcpy(m_afTuning, pBlock + auSlot[0], 4u * static_cast<size_t>(m_nTuning));
  }

  // Entries 1..16 and 18: a 32-bit count, then (pattern header, command sequence) pairs.
  for (int32_t k = 1; k <= kVirtualSet; ++k) {
    if (k == 17) continue;
    const uint32_t u = auSlot[k];
    if (IsFill(u) || u == 0 || u > nSize || nSize - u < 4) continue;
    uint32_t n;
    std::memcpy(&n, pBlock + u, 4);
    if (n > static_cast<uint32_t>(kMaxListCount) || (nSize - u - 4) / 8 < n) continue;
    // One bad pair makes the whole set absent.
    SetRange& r = m_setRanges[k];
    r = {true, static_cast<int32_t>(m_pending.size()), 0};
    for (uint32_t i = 0; i < n && r.bPresent; ++i) {
      uint32_t uHeader, uSequence;
      std::memcpy(&uHeader, pBlock + u + 4 + 8 * i, 4);
      std::memcpy(&uSequence, pBlock + u + 8 + 8 * i, 4);
      // A fill word in either half ends the set early but keeps the pairs read before it.
      if (IsFill(uHeader) || IsFill(uSequence)) break;
      int32_t nFirst, nCount;
      // Three header bytes must fit because the weight is read from byte 2.
      if (uHeader == 0 || uHeader > nSize || nSize - uHeader < 3 || !ResolveSequence(uSequence, &nFirst, &nCount)) {
        r.bPresent = false;
        break;
      }
      m_pending.push_back({pBlock[uHeader + 2], nFirst, nCount});
      ++r.nCount;
    }
    // The pending patterns of a rejected set are removed, which keeps the ranges of later sets
    // contiguous; a set without pairs counts as absent too.
    if (!r.bPresent || r.nCount == 0) {
      m_pending.resize(static_cast<size_t>(r.nFirst));
      r = {false, 0, 0};
    }
  }

  // Entry 17: a count, then (flag number, command list) pairs of offsets.
  const uint32_t uList = auSlot[17];
  if (!IsFill(uList) && uList != 0 && uList <= nSize && nSize - uList >= 4) {
    uint32_t n;
    std::memcpy(&n, pBlock + uList, 4);
    if (n <= static_cast<uint32_t>(kMaxListCount) && (nSize - uList - 4) / 8 >= n) {
      m_bHasFlagList = true;
      for (uint32_t i = 0; i < n; ++i) {
        uint32_t uFlag, uCommands;
        std::memcpy(&uFlag, pBlock + uList + 4 + 8 * i, 4);
        std::memcpy(&uCommands, pBlock + uList + 8 + 8 * i, 4);
        if (IsFill(uFlag) || IsFill(uCommands)) break;
        // A flag record that does not fit leaves -1, yet the entry is still stored, so later
        // entries keep their list positions.
        int32_t nFlag = -1;
        if (uFlag != 0 && uFlag <= nSize && nSize - uFlag >= 2) {
          int16_t s;
          std::memcpy(&s, pBlock + uFlag, 2);
          nFlag = s;
        }
        int32_t nFirst, nCount;
        if (!ResolveSequence(uCommands, &nFirst, &nCount)) {
          nFlag = -1;  // a bad list never runs
          nCount = 0;
        }
        m_pendingFlags.push_back({nFlag, nFirst, nCount});
      }
    }
  }
  // This must follow the last ResolveCommand and ResolveSequence, because a growing vector could
  // move elements that a pointer already names.
  Finish();
  m_pBlock = nullptr;  // nothing reads the image after binding
  return true;
}

void NpcActionPatternTable::Finish() {
  m_sequenceSlots.resize(m_sequenceIndex.size());
  for (size_t i = 0; i < m_sequenceIndex.size(); ++i)
    m_sequenceSlots[i] = &m_commands[static_cast<size_t>(m_sequenceIndex[i])];
  const auto sequence = [this](int32_t nFirst, int32_t nCount) {
    NpcCommandSequence s;
    s.ppCommands = nCount > 0 ? m_sequenceSlots.data() + nFirst : nullptr;
    s.nCount = nCount;
    return s;
  };
  m_patterns.resize(m_pending.size());
  for (size_t i = 0; i < m_pending.size(); ++i)
    m_patterns[i] = {m_pending[i].uWeight, sequence(m_pending[i].nFirst, m_pending[i].nCount)};
  for (int32_t k = 1; k <= kVirtualSet; ++k) {
    const SetRange& r = m_setRanges[k];
    m_sets[k] = {r.bPresent ? m_patterns.data() + r.nFirst : nullptr, r.nCount};
  }
  m_flagCommands.resize(m_pendingFlags.size());
  for (size_t i = 0; i < m_pendingFlags.size(); ++i)
    m_flagCommands[i] = {m_pendingFlags[i].nFlag, sequence(m_pendingFlags[i].nFirst, m_pendingFlags[i].nCount)};
  m_pending.clear();
  m_pendingFlags.clear();
}

float NpcActionPatternTable::GetTuning(int32_t i) const { return i >= 0 && i < m_nTuning ? m_afTuning[i] : 0.0f; }

const NpcPatternSet* NpcActionPatternTable::GetSet(int32_t nCode) const {
  // Code 17 is the flag list's slot and has no pattern set.
  if (nCode < 1 || nCode > kVirtualSet || nCode == 17 || !m_setRanges[nCode].bPresent) return nullptr;
  return &m_sets[nCode];
}

const NpcFlagCommand* NpcActionPatternTable::GetFlagCommand(int32_t i) const {
  return i >= 0 && i < GetFlagCommandCount() ? &m_flagCommands[static_cast<size_t>(i)] : nullptr;
}

}  // namespace ORV
