/*
 * Keeps one replay manager behind a file-level pointer and lets m_nState decide whether a frame
 * records through m_store or plays back through m_play, both bound to the same m_data. Update and
 * LateUpdate each do half of a frame, and playback that runs out moves the state to kFinished. The
 * save system pulls the recording through callbacks registered during static initialization.
 * CheckReplayImage stands apart and tests a stored image without a manager.
 */
#include "game/mission/ReplayManager.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "game/mission/replay/ReplayWorld.h"
#include "save/SaveLoadManager.h"

using namespace ORV::Replay;

namespace {
COrv7ReplayManager* g_pReplay = nullptr;

// The save system's replay save stores the recording of the replay there is.
bool SourceClose() { return g_pReplay && g_pReplay->CloseRecording(); }
int32_t SourceChunkCount() { return g_pReplay ? g_pReplay->GetChunkCount() : 0; }
bool SourceChunk(int32_t n, uint32_t* puSize, const void** ppData) {
  return g_pReplay && g_pReplay->GetChunk(n, puSize, ppData);
}
float SourceLength() { return g_pReplay ? g_pReplay->GetLength() : 0.0f; }

// Initialized for its side effect: the callbacks are registered before any replay exists, so each
// one answers false or 0 while g_pReplay is null.
const bool g_bReplaySource = [] {
  COrv7SaveLoadManager::SReplaySource source;
  source.pfnClose = SourceClose;
  source.pfnChunkCount = SourceChunkCount;
  source.pfnChunk = SourceChunk;
  source.pfnLength = SourceLength;
  COrv7SaveLoadManager::SetReplaySource(source);
  return true;
}();
}  // namespace

// Refuses a mapped image, since only a recording made in own buffers is handed out. Recording
// stops before the header is refreshed; an empty ring still yields false.
bool COrv7ReplayManager::CloseRecording() {
  if (!m_data.HasBuffers() || m_data.IsMapped()) return false;
  if (m_nState == kRecording) SetMode(kIdle);
  RefreshHeader();
  return m_data.m_ring.Front() != nullptr;
}

// Passes on the chunk's pointer without copying its bytes; on false neither output is written.
bool COrv7ReplayManager::GetChunk(int32_t nIndex, uint32_t* puSize, const void** ppData) const {
  if (nIndex < 0 || nIndex >= GetChunkCount() || !puSize || !ppData) return false;
  SReplaySaveChunk c{};
  m_data.GetSaveChunk(&c, nIndex);
  *puSize = c.uSizeLow;
  *ppData = c.pData;
  return true;
}

COrv7ReplayManager::COrv7ReplayManager() {
  m_store.Bind(&m_data);
  m_play.Bind(&m_data);
}

COrv7ReplayManager::~COrv7ReplayManager() {
  // SetInstance may have put another manager in place, and that one must stay reachable.
  if (g_pReplay == this) g_pReplay = nullptr;
  m_store.Release();
  m_play.Release();
  m_data.Release();
}

COrv7ReplayManager* COrv7ReplayManager::GetInstance() { return g_pReplay; }
// Does not delete the former instance; Destroy later deletes whichever one is set.
void COrv7ReplayManager::SetInstance(COrv7ReplayManager* p) { g_pReplay = p; }

void COrv7ReplayManager::Create() {
  if (g_pReplay) return;
  g_pReplay = new COrv7ReplayManager();
  g_pReplay->Initialize();
}

void COrv7ReplayManager::Destroy() {
  delete g_pReplay;
  g_pReplay = nullptr;
}

void COrv7ReplayManager::Initialize() {
  IReplayWorld& world = GetReplayWorld();
  // Returning here leaves the manager alive but without buffers, so CloseRecording fails.
  if (world.IsOnline() || !world.IsPilotMission() || world.GetAircraftCategory() == 3) return;
  m_data.Allocate();
  m_play.Init();
  m_store.Init();
}

void COrv7ReplayManager::SetMode(int32_t nState) {
  m_nState = nState;
  IReplayWorld& world = GetReplayWorld();
  const int32_t nCategory = world.GetAircraftCategory();
  // Read before the switch so that only a change from inactive to active opens a frame; a repeated
  // SetMode(kRecording) adds no second header.
  const bool bWas = m_store.IsActive();
  m_store.SetRecording(nState == kRecording && world.IsPilotMission() && nCategory >= 0 && nCategory <= 2);
  // Recording that starts in the middle of a frame opens a frame at once: every record follows a
  // frame header the playback walks.
  if (!bWas && m_store.IsActive()) m_store.RecordFrameHeader();
}

bool COrv7ReplayManager::StartPlay(int32_t nType) {
  // Set before Start, so code that asks for the state during the start already sees playback.
  // After a failure neither half of the frame does anything.
  m_nState = kPlaying;
  m_store.SetRecording(false);
  const bool bOk = m_play.Start(nType);
  if (!bOk) m_nState = kStartFailed;
  return bOk;
}

void COrv7ReplayManager::Update(float fDelta) {
  if (m_nState == kRecording) {
    m_store.RecordPlayerState();
  } else if (m_nState == kPlaying) {
    m_play.Update(fDelta);
    m_fMissionTime = m_play.GetTime();
    if (m_play.IsFinished()) {
      m_nState = kFinished;
      m_store.SetRecording(false);
    }
  }
}

void COrv7ReplayManager::LateUpdate(float fDelta) {
  if (m_nState == kRecording) {
    m_store.SampleObjects();
  } else if (m_nState == kPlaying) {
    m_play.LateUpdate(fDelta);
    // Either half can reach the end. When Update did, the state is no longer kPlaying and this
    // half is skipped.
    if (m_play.IsFinished()) {
      m_nState = kFinished;
      m_store.SetRecording(false);
    }
  }
}

// Any value other than 0 or 1 keeps the whole recording.
void COrv7ReplayManager::ResetForRestart(int32_t nKeep) {
  if (nKeep == 0) {
    m_store.ResetAll();
  } else if (nKeep == 1) {
    m_store.ResetToStartTime();
  }
}

bool COrv7ReplayManager::CanSave() const {
  const int32_t nType = m_play.GetStartType();
  if (nType == 1 || nType == 3 || nType == 4) return false;
  const SReplayData* pNewest = m_play.FindNewestHeader();
  const SReplayData* pStart = m_play.FindWindowStart(pNewest, 30.0f);
  // The negated comparison also refuses a NaN length.
  if (!pNewest || !pStart || !(pNewest->fTime - pStart->fTime >= COrv7ReplayPlay::kMinimumLength)) return false;
  return GetReplayWorld().IsSaveEnabled();
}

int32_t COrv7ReplayManager::QueryMenuValue(int32_t nQuery) const {
  if (nQuery == 6013) return GetSaveLoadManager().IsReady() && CanSave() ? 1 : 0;
  if (nQuery != 8101 && nQuery != 8102) return 0;
  const SReplayData* pOldest = m_play.FindOldestHeader();
  // Counts from the oldest header still held, not from the mission start.
  const float fElapsed = pOldest ? m_play.GetTime() - pOldest->fTime : 0.0f;
  // A clock outside a day of play reads 0.
  if (!(fElapsed >= 0.0f && fElapsed < 86400.0f)) return 0;
  const int32_t nSeconds = static_cast<int32_t>(fElapsed);
  // With 125.7 seconds elapsed, 8101 gives 2 and 8102 gives 5.
  return nQuery == 8101 ? nSeconds / 60 : nSeconds % 60;
}

const ReplayRecord* COrv7ReplayManager::GetRecord(int32_t n) const {
  if (n < 0 || n >= GetRecordCount()) return nullptr;
  return &m_records[static_cast<std::size_t>(n)];
}

int32_t COrv7ReplayManager::GetFirstRecord() const {
  return m_nFirstRecord >= 0 && m_nFirstRecord < GetRecordCount() ? m_nFirstRecord : -1;
}

// Looks the object up by its handle id, not its address; pOut stays untouched on failure.
bool COrv7ReplayManager::GetPoseAt(zylib::CZyLocator* pOut, const ORV::COrv7ObjBase* pObj, float fAhead) const {
  if (!pOut || !pObj || m_nState != kPlaying) return false;
  ORV::COrv7ObjHandle h;
  h.Set(pObj);
  SReplayPose pose;
  if (!m_play.GetObj().GetObjectPoseAt(&pose, h.m_nId, fAhead)) return false;
  pOut->ResetAt(pose.afAngles[0], pose.afAngles[1], pose.afAngles[2]);
  pOut->GetPosition() = {pose.afPosition[0], pose.afPosition[1], pose.afPosition[2], 1.0f};
  return true;
}

bool CheckReplayImage(const void* pImage, int32_t nSize) {
  if (!pImage || nSize < 688 || !SReplaySettingBlock::IsValid(pImage)) return false;
  SReplaySettingBlock block;
  // Copied out because pImage need not be aligned for the block.
  std::memcpy(&block, pImage, sizeof(block));
  IReplayWorld& world = GetReplayWorld();
  if (!world.MissionExists(block.nMissionId) || !world.AircraftExists(block.nAircraftId)) return false;
  {
    // A holder that only checks: it frees nothing.
    COrv7ReplayData check;
    // Set before mapping, so a failed map also leaves the caller's memory alone.
    check.m_bOwnsBuffers = false;
    if (check.MapImage(static_cast<const uint8_t*>(pImage) + SReplaySettingBlock::kSize,
                       nSize - SReplaySettingBlock::kSize, true) != 0)
      return false;
  }
  COrv7ReplaySetting setting;
  return setting.Load(pImage);
}
