// Replay playback: the playback clock walks the frame ring and the event queue in time order and
// re-applies each record; objects follow their samples, the player its state streams.
#pragma once
#include <cstdint>

#include "game/mission/replay/ReplayRecords.h"

class COrv7ReplayData;

// The objects' side of the playback: the current and next sample of every object slot and the
// current record of each player-state stream.
class COrv7ReplayPlay_Obj {
public:
  using Record = ORV::Replay::SReplayData;

  COrv7ReplayPlay_Obj() = default;
  virtual ~COrv7ReplayPlay_Obj();
  COrv7ReplayPlay_Obj(const COrv7ReplayPlay_Obj&) = delete;
  COrv7ReplayPlay_Obj& operator=(const COrv7ReplayPlay_Obj&) = delete;

  void Bind(COrv7ReplayData* pData) { m_pData = pData; }
  void Init();
  void Release();
  void SetRange(const Record* pStart, const Record* pEnd) {
    m_pStart = pStart;
    m_pEnd = pEnd;
  }
  void Reset(float t);
  void TakeSample(const Record* r, bool bSeek);
  void SetStream(uint32_t uKind, const Record* r, bool bSeek);
  void ClearUnit(uint16_t uUnitId);
  void Update(float fDelta, float t);
  bool InterpolatePose(float* pPos3, float* pRot3, const Record* a, const Record* b, float t) const;
  bool InterpolateVelocity(float* pVel3, const Record* a, const Record* b, float t) const;
  bool GetObjectPoseAt(ORV::Replay::SReplayPose* pOut, int32_t nSlot, float fAhead) const;
  const ORV::Replay::SReplayPlayerBlockD* GetPlayerBlockD() const;
  // A sample's position plus its frame's origin; false when that is not finite.
  bool WorldPosition(const Record* pSample, float* pOut3) const;
  // The sample the forward link of a sample names: same object, not older; else null.
  const Record* NextSample(const Record* p) const;
  const Record* PrevSample(const Record* p) const;

  const Record* GetCurrent(int32_t nSlot) const { return Valid(nSlot) ? m_ppCurrent[nSlot] : nullptr; }
  const Record* GetNext(int32_t nSlot) const { return Valid(nSlot) ? m_ppNext[nSlot] : nullptr; }
  const Record* GetStream(int32_t i) const { return i >= 0 && i < 5 ? m_apStream[i] : nullptr; }
  float GetTime() const { return m_fTime; }

private:
  bool Valid(int32_t nSlot) const { return m_ppCurrent && nSlot >= 0 && nSlot < m_nSlots; }
  void ApplyStream(int32_t i, float t);

  COrv7ReplayData* m_pData = nullptr;
  const Record** m_ppCurrent = nullptr;
  const Record** m_ppNext = nullptr;
  int32_t m_nSlots = 0;
  const Record* m_pStart = nullptr;
  const Record* m_pEnd = nullptr;
  const Record* m_apStream[5] = {};  // kinds 6, 7, 9, 8, 10
  float m_fTime = 0.0f;
};

class COrv7ReplayPlay {
public:
  using Record = ORV::Replay::SReplayData;
  static constexpr uint32_t kFinished = 0x1u;
  static constexpr float kMinimumLength = 3.5f;

  // What the playback applies, for whoever watches it (tests, tools); null: nobody.
  using ApplyObserver = void (*)(const Record& r, float fTime);
  static void SetApplyObserver(ApplyObserver pfn);

  COrv7ReplayPlay() = default;
  virtual ~COrv7ReplayPlay() = default;
  COrv7ReplayPlay(const COrv7ReplayPlay&) = delete;
  COrv7ReplayPlay& operator=(const COrv7ReplayPlay&) = delete;

  void Bind(COrv7ReplayData* pData) {
    m_pData = pData;
    m_obj.Bind(pData);
  }
  void Init() { m_obj.Init(); }
  void Release() { m_obj.Release(); }
  bool Start(int32_t nType);
  const Record* FindStart(int32_t nType) const;
  const Record* FindWindowStart(const Record* r, float fSeconds) const;
  const Record* FindOldestHeader() const;
  const Record* FindNewestHeader() const;
  static bool HasMinimumLength(const Record* a, const Record* b);
  void Seek(const Record* pHeader);
  void Update(float fDelta);
  void LateUpdate(float /*fDelta*/) {}
  void FadeIn(float fSeconds, bool bBlack);
  void FadeOut(float fSeconds, bool bBlack);
  void FadeInCut(uint8_t uValue);
  float GetProgress(float t) const;

  bool IsFinished() const { return (m_uFlags & kFinished) != 0; }
  int32_t GetStartType() const { return m_nStartType; }
  float GetTime() const { return m_fTime; }
  uint32_t GetWarning() const { return m_uWarning; }
  float GetFadeTimer() const { return m_fFadeTimer; }
  const Record* GetCursor() const { return m_pCursor; }
  const Record* GetLoopStart() const { return m_pLoopStart; }
  const Record* GetEnd() const { return m_pEnd; }
  const Record* GetNextCut() const { return m_pNextCut; }
  const Record* GetMusic() const { return m_pMusic; }
  const float* GetOrigin() const { return m_afOrigin; }
  COrv7ReplayPlay_Obj& GetObj() { return m_obj; }
  const COrv7ReplayPlay_Obj& GetObj() const { return m_obj; }
  // The time scale the speed inputs gave in the last played frame (1: normal speed).
  float GetSpeedScale() const { return m_fSpeedScale; }

private:
  void ApplySpeed();
  float m_fSpeedScale = 1.0f;
  void FindNextCut(bool bLaterOnly);
  void ApplyEvents();
  void ApplyRecords(bool bSeek);
  void Dispatch(const Record& r, bool bSeek);
  // A launch with its frame's origin added: the shooter's position (a player's) added, issued.
  void LaunchFrom(ORV::Replay::SReplayLaunchData l);
  void LaunchPending();
  // The frame header the cursor's forward link names, when the chain holds there.
  const Record* NextHeader(const Record* p) const;

  float m_afOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  COrv7ReplayData* m_pData = nullptr;
  int32_t m_nStartType = 2;
  uint32_t m_uFlags = 0;
  uint32_t m_uWarning = 0;
  float m_fTime = 0.0f;
  float m_fFadeTimer = 0.0f;
  float m_fFadeStart = 0.0f;
  bool m_bFadeRunning = false;
  bool m_bPlayedSinceSeek = false;
  COrv7ReplayPlay_Obj m_obj;
  const Record* m_pCursor = nullptr;
  const Record* m_pWindowStart = nullptr;
  const Record* m_pNewest = nullptr;
  const Record* m_pLoopStart = nullptr;
  const Record* m_pEnd = nullptr;
  const Record* m_pNextCut = nullptr;
  const Record* m_pEvent = nullptr;
  const Record* m_pMusic = nullptr;
  static constexpr int32_t kLaunchesPerFrame = 16;
  ORV::Replay::SReplayLaunchData m_aLaunches[kLaunchesPerFrame] = {};
  int32_t m_nLaunches = 0;
};
