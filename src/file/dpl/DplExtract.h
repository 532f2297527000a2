// Segment stream of packed packages: records of a 16-byte header and a
// (possibly scrambled) compressed payload. The extractor cuts fed chunks into
// segments, decodes them in batches on a job-manager task thread and hands the
// plain outputs back in stream order.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/Task.h"
#include "file/dpl/Decompress.h"

namespace ORV {

// Segment record header (little-endian, 16 bytes).
struct SegmentHeader {
  uint8_t uReserved;
  uint8_t uCompType;  // COrv7Decompress type: 0 LZ tokens, 1 DEFLATE, 2 stored
  uint16_t uReserved2;
  uint32_t uTag;
  uint32_t uPlainSize;   // at most kSegmentUnitSize
  uint32_t uPackedSize;  // payload bytes after the header
};
static_assert(sizeof(SegmentHeader) == 16, "segment header is 16 bytes");

constexpr uint32_t kSegmentUnitSize = 131072;  // plain bytes of one unit
// Largest record that may be cut by a chunk end: a header and a full unit of payload, so a
// stored segment of the largest plain size completes from the next chunk like any other.
constexpr uint32_t kSegmentCarrySize = sizeof(SegmentHeader) + kSegmentUnitSize;
constexpr int32_t kSegmentUnitCount = 8;       // units in the whole process

// Work unit of one segment (131136 bytes): a 64-byte head, then the output area.
struct SegmentUnit {
  uint8_t bSubmitted;
  uint8_t bDecodeFailed;  // written by the task: the segment did not decode to its plain size
  uint8_t abReserved[2];
  uint32_t uSequence;     // stream order within the accepted chunk
  SegmentHeader header;
  uint32_t uMisalign;     // payload address mod 16
  uint32_t uReserved;
  uint8_t* pAlignedPayload;
  SegmentUnit* pNextFree;
  uint8_t abHeadPad[16];
  uint8_t abOutput[kSegmentUnitSize];
};
static_assert(offsetof(SegmentUnit, abOutput) == 64, "output area starts 64 bytes into a unit");
static_assert(sizeof(SegmentUnit) == 131136, "segment unit size");

// Process-wide pool of kSegmentUnitCount units. Null when all are taken.
SegmentUnit* AcquireSegmentUnit();
void ReleaseSegmentUnit(SegmentUnit* pUnit);  // null is ignored
int32_t GetFreeSegmentUnitCount();

// Decodes one batch of segments on a task thread.
class COrv7DecompSegmentTask : public COrv7Task {
public:
  static constexpr int32_t kMaxBatch = 16;

  COrv7DecompSegmentTask() = default;
  // Slot 0: descrambles and decodes batch item nItem into its unit.
  void RunItem(int32_t nItem) override { DecodeSegment(nItem); }
  // Slot 1: every item of the batch in order.
  void Run() override;

  void DecodeSegment(int32_t nItem);
  void SetBatch(int32_t nCount, SegmentUnit* const* ppUnits, const int32_t* pKeyIndex, const uint8_t* pKey);

private:
  int32_t m_nCount = 0;
  SegmentUnit* m_apUnits[kMaxBatch] = {};
  const int32_t* m_pKeyIndex = nullptr;
  const uint8_t* m_pKey = nullptr;
  COrv7Decompress m_Decoder;
};

class COrv7DplExtract {
public:
  // Feed results.
  enum : int32_t {
    kFeedBusy = 1,     // chunk not taken (busy), flush with nothing pending, or the stream failed
    kFeedWorking = 2,  // a batch was submitted or nothing could be yet; finished units may be ready
    kFeedCut = 3,      // idle, chunk used up, a record cut at its end waits for the next chunk
    kFeedIdle = 4,     // idle, chunk used up, nothing cut
  };

  COrv7DplExtract();
  virtual ~COrv7DplExtract();
  COrv7DplExtract(const COrv7DplExtract&) = delete;
  COrv7DplExtract& operator=(const COrv7DplExtract&) = delete;

  // Offers a chunk (or polls with null / 0). Once the stream is found corrupt
  // (a segment that fails to decode, a plain size above the unit, a cut record
  // larger than the carry buffer) every call returns kFeedBusy and no further
  // unit is handed out, until Reset.
  int32_t Feed(const void* pChunk, uint32_t uSize, bool bFlush);
  // The finished unit with the next sequence number, or null. The caller
  // releases it with ReleaseSegmentUnit.
  SegmentUnit* TakeNextUnit();
  bool HasPending() const;
  bool HasFinished() const;
  bool HasFailed() const { return m_bFailed; }
  void SetKeyIndex(int32_t nKeyIndex);
  // Returns every unit to the pool and clears all state (key index -1). Only
  // after a feed reported 3, 4 or 1: no batch may be running.
  void Reset();

private:
  enum class Parse { Done, NoUnit, Corrupt };
  Parse ParseSegments();
  bool FillUnit(SegmentUnit* pUnit, const SegmentHeader& h, uint8_t* pPayload);
  void ReleaseAll();

  COrv7DecompSegmentTask m_Task;
  SegmentUnit* m_apPending[kSegmentUnitCount];
  int32_t m_nPending;
  SegmentUnit* m_apFinished[kSegmentUnitCount];
  int32_t m_nFinished;
  mutable std::mutex m_Lock;
  bool m_bInFlight;
  bool m_bFailed;
  int32_t m_nKeyIndex;
  uint8_t m_abKey[8];
  uint32_t m_uNextSequence;
  uint32_t m_uNextOut;
  const uint8_t* m_pChunk;
  uint32_t m_uChunkSize;
  uint32_t m_uReadOffset;
  bool m_bCarryInUse;
  uint32_t m_uCarried;
  uint32_t m_uCarryNeeded;
  alignas(16) uint8_t m_abCarry[kSegmentCarrySize];
};

}  // namespace ORV
