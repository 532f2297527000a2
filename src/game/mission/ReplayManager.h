// The owner of all replay state: the data (ring, events, object table, header, settings), the
// recorder and the player, and the state word (0 idle, 1 recording, 2 playing, 3 playback start
// failed, 4 playback finished). The game framework makes it in its "Replay" step and deletes it
// with the mission. The replay cameras also read it: the records of the loaded replay as they
// list them, the playback window's first record, their state word and viewer flags, the
// playback's mission time and the replayed pose of an object.
#pragma once
#include <cstdint>
#include <vector>

#include "core/math/Locator.h"
#include "game/mission/ReplayStore.h"
#include "game/mission/replay/ReplayData.h"
#include "game/mission/replay/ReplayPlay.h"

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
  enum : int32_t { kIdle = 0, kRecording = 1, kPlaying = 2, kStartFailed = 3, kFinished = 4 };

  COrv7ReplayManager();
  virtual ~COrv7ReplayManager();
  COrv7ReplayManager(const COrv7ReplayManager&) = delete;
  COrv7ReplayManager& operator=(const COrv7ReplayManager&) = delete;

  // Null outside replays.
  static COrv7ReplayManager* GetInstance();
  static void SetInstance(COrv7ReplayManager* p);
  // The singleton made (and initialised) once; deleted.
  static void Create();
  static void Destroy();

  // Buffers only offline, in pilot missions and for non-helicopters; the viewer's image is
  // mapped during replay play.
  void Initialize();
  void SetMode(int32_t nState);
  int32_t GetMode() const { return m_nState; }
  bool StartPlay(int32_t nType);
  void Update(float fDelta);
  void LateUpdate(float fDelta);
  void ResetForRestart(int32_t nKeep);
  bool CanSave() const;
  void RefreshHeader() { m_data.CaptureHeader(); }
  // The recording as the save system stores it. CloseRecording ends the recording and takes its
  // header (false without one, or for a played-back replay); the chunks are the saved image's
  // (size and bytes; false outside 0..count-1); the length is the last frame time minus the first.
  bool CloseRecording();
  int32_t GetChunkCount() const { return m_data.GetSaveChunkCount(); }
  bool GetChunk(int32_t nIndex, uint32_t* puSize, const void** ppData) const;
  float GetLength() const { return m_data.GetDuration(); }
  // The game menu's replay queries: 8101 the playback's whole minutes, 8102 its seconds within
  // the minute (from the oldest frame header), 6013 1 when the save system is ready and enabled
  // and the replay can be saved; other queries 0.
  int32_t QueryMenuValue(int32_t nQuery) const;
  // The replay progress bar's length: 1025 times the playback's progress.
  float GetProgressBarLength() const { return 1025.0f * GetPlaybackProgress(); }
  // (current time - start time) / (end time - start time) of the loaded replay, 0 without one.
  virtual float GetPlaybackProgress() const { return m_play.GetProgress(m_play.GetTime()); }

  COrv7ReplayData& GetData() { return m_data; }
  COrv7ReplayStore& GetStore() { return m_store; }
  COrv7ReplayPlay& GetPlay() { return m_play; }
  const COrv7ReplayData& GetData() const { return m_data; }
  const COrv7ReplayPlay& GetPlay() const { return m_play; }
  const COrv7ReplayStore& GetStore() const { return m_store; }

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

private:
  COrv7ReplayData m_data;
  COrv7ReplayStore m_store;
  COrv7ReplayPlay m_play;
  int32_t m_nState = kIdle;
};

// The whole check of a replay file image (settings block, then the data image mapped without the
// object and unit counts; the mission and aircraft of the settings known): true applies the
// settings. The replay viewer's image check.
bool CheckReplayImage(const void* pImage, int32_t nSize);
