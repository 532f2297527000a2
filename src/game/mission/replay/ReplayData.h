// The replay's data: the frame ring, the event queue, the per-object table, the file header and
// the settings block; their save chunks and the mapping of a loaded image.
#pragma once
#include <cstdint>

#include "core/Queue.h"
#include "game/mission/replay/ReplayRecords.h"

// The settings block saved ahead of the records: what re-creates the play a replay came from.
class COrv7ReplaySetting {
public:
  virtual ~COrv7ReplaySetting() = default;
  void Init() { m_block.Init(); }
  // Bytes 12..91 from the current play record, the property's aircraft and weapon and the
  // player setup.
  void Capture();
  // Writes them back into the play record and the player setup.
  void Apply() const;
  // False unless the block is valid; else copies and applies it.
  bool Load(const void* pBlock);

  ORV::Replay::SReplaySettingBlock m_block{};
};

class COrv7ReplayData {
public:
  using Record = ORV::Replay::SReplayData;
  static constexpr int32_t kEventCapacity = 16;
  static constexpr int64_t kMinRingBytes = 1 << 20;
  static constexpr int64_t kMaxRingBytes = 20 << 20;
  static constexpr int64_t kReservedBytes = 6 << 20;

  // Map codes.
  enum : int32_t { kMapOk = 0, kMapBadImage = 1, kMapRecordSize = 3, kMapUnitCount = 4, kMapObjectCount = 5, kMapSize = 6 };

  COrv7ReplayData();
  virtual ~COrv7ReplayData();
  COrv7ReplayData(const COrv7ReplayData&) = delete;
  COrv7ReplayData& operator=(const COrv7ReplayData&) = delete;

  // The settings captured; during replay play the viewer's loaded image mapped, otherwise the
  // two queues and the object table allocated.
  void Allocate();
  void Release();
  // The ring's byte size for the free physical memory and play-sequence mode.
  static int64_t RingBytesFor(int64_t nAvailable, int32_t nSequenceMode);

  int32_t MapImage(const void* pImage, int32_t nSize, bool bSkipCounts);
  int32_t CheckHeader(const void* pImage, int32_t nSize, bool bSkipCounts) const;
  int32_t CheckRecordCrc() const;
  // 1 when a record of either queue has a kind outside the table, a time that is not finite or
  // one earlier than the record before it; else 0.
  int32_t CheckRecordOrder() const;
  int32_t GetSaveChunkCount() const;
  void GetSaveChunk(ORV::Replay::SReplaySaveChunk* pOut, int32_t nIndex) const;
  // The saved image's size in bytes.
  int64_t GetImageSize() const;
  float GetDuration() const;
  void ClearAll();
  void ClearAfter(float t);
  ORV::Replay::SReplayObjectEntry* GetObjectEntry(int32_t nSlot) const;
  int32_t GetSkillSlot(uint32_t i) const;
  // Mission, aircraft, counts, skill deck and the two ring CRCs into the header.
  void CaptureHeader();

  bool HasBuffers() const { return m_ring.m_pBuffer != nullptr && m_events.m_pBuffer != nullptr; }
  bool IsMapped() const { return m_bMapped; }

  ORV::Util::CQueueReleaseBase<Record> m_ring;
  ORV::Util::CQueueStockBase<Record> m_events;
  Record* m_pRingBuffer = nullptr;
  Record* m_pEventBuffer = nullptr;
  int32_t m_nObjectCount = 0;
  ORV::Replay::SReplayObjectEntry* m_pObjects = nullptr;
  ORV::Replay::SReplayFileHeader m_header{};
  bool m_bOwnsBuffers = true;
  bool m_bMapped = false;  // the buffers lie in a loaded image
  COrv7ReplaySetting m_setting;
};

// The CRC of one 112-byte record.
uint32_t ReplayRecordCrc(const ORV::Replay::SReplayData* p);
