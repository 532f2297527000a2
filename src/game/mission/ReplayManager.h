// The replay object as the replay cameras read it: the records of the loaded replay in file
// order, the playback window's first record, the current state word, the viewer flags, the
// playback's mission time and the replayed pose of an object. Nothing loads or plays a replay
// yet: the records are what the owner puts here, and without a pose source the lookup fails.
#pragma once
#include <cstdint>
#include <vector>

#include "core/math/Locator.h"

namespace ORV {
class COrv7ObjBase;
}

// One replay record as the cameras read it (the file's own layout is the recorder's).
struct ReplayRecord {
  int32_t nKind = 0;       // 1 camera, 12 weapon fire, 17 hit
  float fTime = 0.0f;      // mission seconds
  uint32_t uFlags = 0;     // the state flags at this record
  int32_t nUnit = -1;      // firing / hit unit, -1 none
  int32_t nWeaponClass = 0;
  int32_t nArmsId = 0;
  int32_t nTargetId = -1;  // the recorded target object's id, -1 none
  zylib::Vector4 vVector = {0.0f, 0.0f, 0.0f, 0.0f};  // kind 1: stored vector; kind 12: offset
};

class COrv7ReplayManager {
public:
  static constexpr uint32_t kViewerPause = 0x2u;

  virtual ~COrv7ReplayManager();
  // Null outside replays.
  static COrv7ReplayManager* GetInstance();
  static void SetInstance(COrv7ReplayManager* p);

  int32_t GetRecordCount() const { return static_cast<int32_t>(m_records.size()); }
  // Null outside 0..count-1.
  const ReplayRecord* GetRecord(int32_t n) const;
  // The playback window's first record index, -1 when there is none.
  int32_t GetFirstRecord() const;
  // The replayed pose of the object fAhead seconds after the playback position; false when the
  // replay holds none.
  virtual bool GetPoseAt(zylib::CZyLocator* pOut, const ORV::COrv7ObjBase* pObj, float fAhead) const;

  std::vector<ReplayRecord> m_records;
  int32_t m_nFirstRecord = -1;
  uint32_t m_uStateWord = 0;     // bits 0x30 and 0x180: events worth the player's own camera
  uint32_t m_uViewerFlags = 0;   // bit 1 pauses the viewer zoom
  float m_fMissionTime = 0.0f;
};
