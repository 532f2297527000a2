// The trail segment table: per frame half up to 512 segment slots (at most 511 used a frame),
// each a run of 16-byte elements in the half's 4 MiB trail vertex buffer, filled once a frame
// from the points of the trail kinds (1 missile smoke, 2 rising smoke, 15 line vapour, 16 tank
// smoke) in the record buffer and bound as vertex streams by their draws.
#pragma once
#include <cstdint>

namespace VirtualGPU {
class CVertexBuffer;
}

namespace Effector {

class CRecordBuffer;

// One segment. The kinds keep what their draws need in auKind.
struct STrailSegment {
  int32_t nNewestIndex;  // rising smoke: number of the newest emission
  float fEndTime;        // single-vertex mode: the time weighed towards the last point
  float fStartTime;      // single-vertex mode: the time weighed towards the first point
  float fNow;            // the generator's current time
  int32_t nPointCount;
  int32_t nStrideBase;  // vertex stride before scaling, in bytes
  uint32_t uCleared;
  int32_t nPointStart;  // the first point's element in the record buffer
  uint32_t uVertexStart;
  uint32_t uElementCount;
  uint16_t uClearedHalf;
  uint8_t bSingleVertex;  // 1: one vertex per point (missile smoke)
  uint8_t bPad;
  uint32_t auKind[8];
};

class TrailSegments {
public:
  static constexpr int32_t kSlots = 512, kMaxSegments = 511;
  static constexpr uint32_t kElements = 0x40000, kBufferBytes = kElements * 16;

  static TrailSegments& Get();

  // The two dynamic trail buffers (the library's set-up); Destroy at tear-down.
  void CreateBuffers();
  void DestroyBuffers();
  bool HasBuffers() const { return m_apBuffer[0] && m_apBuffer[1]; }

  // A segment of n elements in the current frame half owned by the definition: its record and
  // index; null and -1 with 511 segments used, n <= 0 or the buffer's elements reached.
  STrailSegment* Add(const uint8_t* pDefinition, int32_t nElements, int32_t* pIndex);
  void ResetFrame();
  // The vertices of every segment of the current half, from the record buffer's points.
  void Fill();
  void Fill(uint32_t nHalf, const CRecordBuffer& records);
  // The half Add fills now (the frame being prepared). A draw record keeps it beside its segment
  // index: the render thread binds the half its frame's prepare filled, never the half the main
  // thread has moved on to.
  static uint32_t PrepareHalf();
  // Stream a at the segment's first element of frame half nHalf; b and c (when 0 or more) one
  // and two elements later. The stride is the scaled base cut to 16 bytes; the scale is 1 again
  // after.
  void BindStreams(uint32_t nHalf, int32_t nIndex, int32_t nStreamA, int32_t nStreamB, int32_t nStreamC);
  // One stream at the segment's first element plus nOffset; the scale is kept.
  void BindStream(uint32_t nHalf, int32_t nIndex, int32_t nStream, int32_t nOffset);
  void SetStrideScale(float f) { m_fStrideScale = f; }
  float GetStrideScale() const { return m_fStrideScale; }

  int32_t GetSegmentCount() const { return m_nSegments; }
  uint32_t GetElementCount() const { return m_nElements; }
  STrailSegment* GetSegment(uint32_t nHalf, int32_t nIndex);
  VirtualGPU::CVertexBuffer* GetBuffer(uint32_t nHalf) const { return m_apBuffer[nHalf & 1]; }
  // The vertices one segment writes (in 16-byte elements) by the definition's kind.
  static uint32_t FilledElements(const uint8_t* pDefinition, const STrailSegment& r);

private:
  uint32_t Stride(const STrailSegment& r) const;
  static void FillSegment(uint8_t* pBase, const uint8_t* pDefinition, const STrailSegment& r, const CRecordBuffer& records);

  VirtualGPU::CVertexBuffer* m_apBuffer[2] = {nullptr, nullptr};
  const uint8_t* m_apOwner[2 * kSlots] = {};
  STrailSegment m_aRecord[2 * kSlots] = {};
  int32_t m_nSegments = 0;
  uint32_t m_nElements = 0;
  float m_fStrideScale = 1.0f;
};

}  // namespace Effector
