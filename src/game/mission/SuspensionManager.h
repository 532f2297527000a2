// The checkpoint store: the "Susp" record from which a retry resumes and which the campaign save
// carries so that an interrupted campaign mission resumes later. The working record is filled
// during play; the committed one is what a retry or a resumption starts from.
#pragma once
#include <cstddef>
#include <cstdint>

#include "save/SuspensionRecord.h"

class COrv7SuspensionManager {
public:
  enum : uint32_t { kAvailable = 0x1, kRestoreRequested = 0x2, kRecording = 0x4 };
  static constexpr int32_t kUnits = 310;
  static constexpr int32_t kObjectSlots = 2048;
  static constexpr uint32_t kRemovalAttribute = 0x100000;
  // The part of the record the campaign save is compared on: bytes 44 to 3135.
  static constexpr size_t kExtractOffset = 44;
  static constexpr size_t kExtractSize = 3092;

  COrv7SuspensionManager();
  virtual ~COrv7SuspensionManager() = default;
  static COrv7SuspensionManager& GetInstance();

  // Start kinds 0 first start, 1 retry from the beginning, 2 retry from the checkpoint, 3 resume
  // of a suspended campaign mission; others do nothing.
  void PrepareStart(int32_t nKind);
  // Parts 0 control and tutorial, 1 player aircraft, 2 unit times, 3 object removal times.
  void Save(int32_t nPart);
  void Restore(int32_t nPart);
  // Recording is on only under mission rules; returns whether the play has mission rules.
  bool SetRecording(int32_t nFlag);
  bool IsRecording() const { return (m_uFlags & kRecording) != 0; }
  bool IsActive() const { return (m_uFlags & (kAvailable | kRestoreRequested)) != 0; }
  void MarkAvailable() { m_uFlags |= kAvailable; }
  void MarkRestoreRequested() { m_uFlags |= kRestoreRequested; }
  void ClearRequests() { m_uFlags &= ~(kAvailable | kRestoreRequested); }
  // All flags 0; the records stay.
  void Clear() {
    m_uFlags = 0;
    ++m_nClears;
  }
  // The checkpoint mode's resume of the campaign mission.
  void RequestResume() { MarkAvailable(); }

  // While recording: the first time of an object (with the removal attribute, slot 0..2047) or
  // a unit (id 0..309, with a member of type 2) is kept.
  void RecordObjectRemoved(int32_t nSlot, uint32_t uAttributes);
  void RecordUnitAppeared(int32_t nUnit, bool bHasType2Member);
  void RecordUnitEnded(int32_t nUnit, bool bHasType2Member);

  // A record from the campaign save: taken only when it holds a whole record with a fresh
  // header; nothing past the record's size is read. Returns whether it was taken.
  bool LoadFromSave(const void* pRecord, size_t nSize);
  void CommitToCampaign();
  void DiscardCampaignSuspend();
  // The suspended flag of the play record the sequence mode selects.
  static void SetPlaySuspended(int32_t nValue);

  const ORV::SuspensionRecord& GetWorkingRecord() const { return m_working; }
  ORV::SuspensionRecord& GetWorkingRecord() { return m_working; }
  const ORV::SuspensionRecord& GetCommittedRecord() const { return m_committed; }
  // The objective number of the saved checkpoint (the working record), within -1 and the last
  // objective a phase list holds.
  int32_t GetSavedObjective() const;
  float GetUnitAppearTime(int32_t nUnit) const { return InUnits(nUnit) ? m_afUnitAppear[nUnit] : kUnset; }
  float GetUnitEndTime(int32_t nUnit) const { return InUnits(nUnit) ? m_afUnitEnd[nUnit] : kUnset; }
  float GetObjectRemovalTime(int32_t nSlot) const { return InSlots(nSlot) ? m_afObjectRemoved[nSlot] : kUnset; }

  static constexpr float kUnset = 3.4028235e38f;
  // A time that is not finite reads as not set.
  static float SanitizeTime(float f);

  uint32_t m_uFlags = 0;
  int32_t m_nClears = 0;

private:
  static bool InUnits(int32_t n) { return n >= 0 && n < kUnits; }
  static bool InSlots(int32_t n) { return n >= 0 && n < kObjectSlots; }
  // Outside the campaign or for a mission with the no-copy flag, nothing reaches the committed
  // record or the campaign save.
  static bool IsCampaignCopy();
  void CopyTablesFromRecord();

  ORV::SuspensionRecord m_working;
  ORV::SuspensionRecord m_committed;
  uint8_t m_abExtract[kExtractSize];
  float m_afUnitAppear[kUnits];
  float m_afUnitEnd[kUnits];
  float m_afObjectRemoved[kObjectSlots];
};
