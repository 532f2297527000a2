// A loaded cut: its decoded file, frame range, frame index and the dispatcher that delivers a
// frame's records to the game's object.
#pragma once
#include <cstdint>

#include "engine/cinematics/Cinema.h"
#include "engine/cinematics/CutReader.h"

namespace QX::FW::IngameCinematics {

class CutData;

namespace Cut {
class Impl : public Base {
 public:
  explicit Impl(CutData* pData) : m_pData(pData) {}
  virtual ~Impl() = default;
  virtual bool Dispatch(uint32_t uSegmentID, uint32_t uTrackID, float fFrame, float fFrameStep) = 0;

 protected:
  CutData* m_pData;
};
class ImplDefault : public Impl {
 public:
  using Impl::Impl;
  bool Dispatch(uint32_t uSegmentID, uint32_t uTrackID, float fFrame, float fFrameStep) override;
};
}  // namespace Cut

struct FrameIndexEntry {
  const uint8_t* Record = nullptr;
  uint32_t Index = 0;
};

class CutData : public Base {
 public:
  // Valid() tells whether the bytes decoded and the dispatcher was allocated.
  CutData(Context* pOwner, const void* pData, uint64_t uSize);
  ~CutData();
  CutData(const CutData&) = delete;
  CutData& operator=(const CutData&) = delete;

  bool Valid() const { return m_bValid; }
  // Puts the record cursor on the stream start (first frame) or on frame f's begin record.
  // False outside [first, last] or when the stream has no begin record for f before its end.
  bool Seek(uint32_t uFrame);
  // Reports the format, then binds every instance and parameter to the object.
  void Bind(uint32_t uSegmentID);
  bool Dispatch(uint32_t uSegmentID, uint32_t uTrackID, float fFrame, float fFrameStep) {
    return m_pDispatcher->Dispatch(uSegmentID, uTrackID, fFrame, fFrameStep);
  }

  const char* GetInstanceName(uint16_t uId) const { return CutReader::FindName(m_reader.InstanceNames, uId); }
  const char* GetInstanceKindName(uint16_t uId) const {
    return CutReader::FindName(m_reader.InstanceKindNames, uId);
  }
  const char* GetParameterName(uint16_t uId) const { return CutReader::FindName(m_reader.ParameterNames, uId); }
  const char* GetObjectName(uint16_t uId) const { return CutReader::FindName(m_reader.ObjectNames, uId); }
  uint32_t GetCutID() const { return m_reader.CutID; }
  const char* GetCutName() const { return m_reader.CutName; }
  uint32_t GetFirstFrame() const { return m_uFirstFrame; }
  uint32_t GetLastFrame() const { return m_uLastFrame; }

  Context* GetOwner() const { return m_pOwner; }
  RecordCursor& GetCursor() { return m_reader.Records; }
  // Frame number of the record under the cursor.
  uint32_t CurrentFrameNumber() const;

 private:
  Context* m_pOwner;
  CutReader m_reader;
  uint32_t m_uFirstFrame = 0;
  uint32_t m_uLastFrame = 0;
  Cut::Impl* m_pDispatcher = nullptr;
  FrameIndexEntry* m_pFrameIndex = nullptr;
  uint32_t m_uFrameIndexSize = 0;
  bool m_bValid = false;
};

}  // namespace QX::FW::IngameCinematics
