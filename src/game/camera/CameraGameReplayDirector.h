// The in-mission director replaying the camera the player saw: the replay playback feeds it the
// recorded camera records and camera-input words, which stand in for the live input while the
// base director runs.
#pragma once
#include <cstdint>
#include <vector>

#include "game/camera/CameraGameDirector.h"
#include "game/mission/ObjHandle.h"

namespace zylib {
class CZyUserInput;
}

#pragma pack(push, 1)
// A pending camera-event record (the recorder's layout past the kind and the object handle).
struct ReplayCameraEventRecord {
  int32_t nKind;  // -1 consumed
  ORV::COrv7ObjHandle object;
  uint8_t abRest[52];
};
#pragma pack(pop)
static_assert(sizeof(ReplayCameraEventRecord) == 60, "pending camera-event record");

// The global user-input record the recorded camera-input words are written into (null: none is
// registered, nothing is swapped).
zylib::CZyUserInput* GetReplayUserInputRecord();
void SetReplayUserInputRecord(zylib::CZyUserInput* p);

class COrv7CameraGameReplayDirector : public ORV::COrv7CameraGameDirector {
public:
  void Initialize(int32_t nMode) override;
  void Finalize() override;
  void Update(float fDelta) override;
  int32_t GetPendingEventCamera() override;
  void UpdateEventTriggers(float fDelta) override;

  // Record entry points of the replay playback (record kinds 27 to 32).
  void OnDefaultViewRecord();
  void OnCameraRecord(int32_t nCamera, int32_t nParameter, int32_t nComparedCamera, const void* pRecord);
  // Record kind 29: the modifier of the record's kind id restores the record (start flag set) or
  // fades out with its blend time; false when the record is dropped.
  bool OnModifierRecord(const void* pRecord, size_t uSize);
  void OnFocusRecord(int32_t nKind, bool bFlag);
  // Kind -1 and anything but a whole record are refused.
  bool AppendRecord(const void* pRecord, size_t uSize);
  void OnNamedPassRecord(const char* pszName, int32_t nValue, float fTime, int32_t nKind);

  std::vector<ReplayCameraEventRecord> m_pending;
  uint32_t m_auCameraInput[4] = {0, 0, 0, 0};
  uint8_t m_bTriggerEnable = 0;
};
