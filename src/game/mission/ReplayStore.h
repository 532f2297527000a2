// The replay recorder: the frame headers, the player's state streams, the object samples at
// rates that fall with distance, and the events the game reports, all as 112-byte records in
// the replay data's frame ring and event queue. Nothing records unless recording is on and
// both queues exist.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/mission/replay/ReplayRecords.h"

class COrv7ReplayData;
namespace ORV::Replay {
struct SReplayObjView;
}

class COrv7ReplayStore {
public:
  using Record = ORV::Replay::SReplayData;
  static constexpr uint32_t kRecording = 0x1u;

  COrv7ReplayStore() = default;
  virtual ~COrv7ReplayStore();
  COrv7ReplayStore(const COrv7ReplayStore&) = delete;
  COrv7ReplayStore& operator=(const COrv7ReplayStore&) = delete;

  void Bind(COrv7ReplayData* pData) { m_pData = pData; }
  void Init();
  void Release();
  void SetRecording(bool bOn);
  // Recording on and both queue buffers present.
  bool IsActive() const;
  void Reset();
  void ResetAll();
  void ResetToStartTime();
  void MarkStartTime();
  void SetStartTime(float t) { m_fStartTime = t; }
  float GetStartTime() const { return m_fStartTime; }

  // The record of a kind (1..33) with the payload bytes (at most 104), into the ring or, for
  // PushEvent2, the event queue; the push result (0 refused).
  int32_t PushEvent(const void* pPayload, size_t uSize, uint32_t uKind);
  int32_t PushEvent2(const void* pPayload, size_t uSize, uint32_t uKind);

  // Per frame.
  void RecordFrameHeader();
  void RecordPlayerState();
  void RecordPlayerStream(uint32_t uKind);
  void SampleObjects();
  bool SampleObject(int32_t nSlot);
  float GetSampleInterval(const ORV::Replay::SReplayObjView& view) const;

  // Units and objects.
  void OnUnitAppear(int32_t nUnitId);
  void OnUnitRespawn(int32_t nUnitId, bool bPlayerUnit);
  void MarkDestroyTime(int32_t nSlot);
  void RecordDeactivate(int32_t nSlot);
  void RecordCreate(int32_t nSlot);
  void RecordTarget(int32_t nSlot);

  // Events.
  void RecordPlayerBlock(const ORV::Replay::SReplayPlayerBlockD& block);
  void RecordLaunch(const ORV::Replay::SReplayLaunchData& launch);
  void RecordArmsDestroy(const ORV::Replay::SArmsDestroyData& data);
  void RecordArmsImpact(const uint8_t* pImpact56);
  void RecordRadio(int32_t nSet, int32_t nLine);
  void RecordFade(float fDuration, int32_t nMode);
  void RecordCut(uint8_t uValue);
  void RecordEffect(const ORV::COrv7ObjHandle& h, int32_t nKind, int32_t nValue, int32_t nFlags);
  void RecordState(const ORV::COrv7ObjHandle& h, int32_t nState);
  void RecordMusic(int32_t nWord0, int32_t nWord1);
  void RecordSoundCue(int32_t nCode, int32_t nArgument);
  void RecordCamera(uint32_t uKind, const void* pRecord, size_t uSize);

  // The latest sample of an object slot (null none).
  const Record* GetLatestSample(int32_t nSlot) const;
  const Record* GetCurrentFrame() const { return m_pFrame; }
  // The latest record of a player-state stream (0..3: kinds 6, 7, 8, 10), null none.
  const Record* GetLatestStream(int32_t i) const { return i >= 0 && i < 4 ? m_apStream[i] : nullptr; }
  uint32_t GetFlags() const { return m_uFlags; }

  // The callers in the objects and cameras; each goes to the running replay's store.
  static void RecordObjEffect(const void* pObj, int32_t nKind, int32_t nValue);
  static void RecordObjEffectStop(const void* pObj, int32_t nWhich);
  // A camera-modifier start or stop (record kind 29, 44 bytes); nothing while playback runs.
  static void RecordCameraEvent(const void* pRecord, size_t uSize) {
    CameraEvents& e = GetCameraEvents();
    if (!pRecord || uSize != sizeof(e.abLast)) return;
    std::memcpy(e.abLast, pRecord, uSize);
    ++e.nCount;
    RecordToRunning(ORV::Replay::kKindCameraModifier, pRecord, uSize);
  }
  // A camera event the game director handled (40 bytes); nothing while playback runs.
  static void RecordDirectorEvent(const void* pRecord, size_t uSize) {
    DirectorEvents& e = GetDirectorEvents();
    if (!pRecord || uSize != sizeof(e.abLast)) return;
    std::memcpy(e.abLast, pRecord, uSize);
    ++e.nCount;
  }
  struct DirectorEvents {
    int32_t nCount = 0;
    uint8_t abLast[40] = {};
  };
  static DirectorEvents& GetDirectorEvents() {
    static DirectorEvents s;
    return s;
  }
  struct CameraEvents {
    int32_t nCount = 0;
    uint8_t abLast[44] = {};
  };
  static CameraEvents& GetCameraEvents() {
    static CameraEvents s;
    return s;
  }

private:
  static void RecordToRunning(uint32_t uKind, const void* pRecord, size_t uSize);
  // The distance from a to b minus one, or the capacity when there is none.
  int32_t LinkDistance(const Record* a, const Record* b) const;
  // Ring position of a record (0 oldest), -1 outside.
  int32_t RingPosition(const Record* p) const;
  float Now() const;

  float m_afReference[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  COrv7ReplayData* m_pData = nullptr;
  uint32_t m_uFlags = 0;
  Record** m_ppLatest = nullptr;
  int32_t m_nLatest = 0;
  Record* m_apStream[4] = {};  // kinds 6, 7, 8, 10
  Record* m_pFrame = nullptr;
  Record* m_pMusic = nullptr;
  float m_fStartTime = 0.0f;
  int32_t m_nParity = 0;
};
