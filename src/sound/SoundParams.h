// The sound parameter block (data item 14 of the DPL list's entry 9) that the sound objects read at
// fixed offsets, and the child lookup of a packed parameter tree.
#pragma once
#include <cstddef>
#include <cstdint>

class COrv7SoundParams {
public:
  // Bytes a block must hold to count as present: the furthest field read ends there.
  static constexpr size_t kMinSize = 0x12C + 4;
  static constexpr uint32_t kDataItem = 14;

  // A holder over a given record (null when the block is absent or too short).
  static COrv7SoundParams* Create(const void* pRecord, size_t uSize);
  // Points the holder at data item 14 again (absent: no record).
  void Reload();
  const void* GetRecord() const { return m_pRecord; }
  bool HasRecord() const { return m_pRecord != nullptr; }
  // A float field at a byte offset; the fallback when absent or out of the block.
  float GetFloat(size_t uOffset, float fFallback) const;
  // The missile alert tone's minimum and maximum repeat interval in seconds.
  float GetAlertMinInterval() const { return GetFloat(12, 0.0f); }
  float GetAlertMaxInterval() const { return GetFloat(16, 0.0f); }

private:
  const void* m_pRecord = nullptr;
  size_t m_uSize = 0;
};

// Creates and publishes a holder over data item 14 (replacing none); FreeSoundParams deletes it.
void LoadSoundParams();
void FreeSoundParams();
COrv7SoundParams* GetSoundParams();
// A float of the published block at a byte offset; 0 without one.
float SoundParam(size_t uOffset);
// Publishes a holder made elsewhere (owned from then on; null frees the published one).
void PublishSoundParams(COrv7SoundParams* p);
// The Init worker's sound parameter step: LoadSoundParams when none is published.
void SetupSoundParameters();

// A packed parameter tree's entry table: an 8-byte header (second word: the entry count), then
// 8-byte entries (key word: bits 0..29 the key, bit 30 last child, bit 31 group; then the offset
// of the first child from the table's start).
struct SParamTree {
  const void* pTable = nullptr;
  size_t uSize = 0;  // bytes of the table
};
// The index of the entry with the key among the children of parentIndex, from startIndex
// (0: the parent's first child; with parentIndex -1 there is none, so only a start index
// searches); the search ends at an entry with the last-child bit. -1 when none, for a parent
// that is not a group, and for indices outside the table.
int32_t FindParamChild(const SParamTree* pTree, int32_t nParentIndex, uint32_t uKey, int32_t nStartIndex);
