// The game's one sound manager over the audio kit: cue banks in slots, 128 one-shot voices with a
// stealing priority list, the stream-voice pools, pause reasons, categories and the 3D listener.
// The platform manager (CSound, PlatformSound.h) derives from it.
#pragma once
#include <cstdint>
#include <string>

#include "sound/SoundPlayer.h"
#include "sound/SoundStream.h"

struct CRITICAL_SECTION;
class XAudio2Brix;
namespace audiokit {
struct Sheet;
struct Listener;
struct VoicePool;
}  // namespace audiokit
namespace zylib {
struct Matrix44;
}

class COrv7Sound {
public:
  static constexpr int kOneShotVoices = 128;
  static constexpr int kMaxBankSlots = 12;
  static constexpr int kStreamBankSlots = 8;
  static constexpr float kDefaultMaxDistance = 100.0f;

  COrv7Sound();
  virtual ~COrv7Sound();
  // Once a frame.
  virtual void Update();
  // Finalises the platform's kit libraries (the derived class).
  virtual int32_t PlatformShutdown() = 0;
  // Maps a device-prefixed path to the kit's form (the derived class).
  virtual void ResolvePath(std::string* pOut, const char* pszIn) = 0;
  // Plays a cue of a bank slot without a handle; 1 when a voice was acquired and started.
  virtual int32_t PlayOneShot(int32_t nSlot, int32_t nCueId, int32_t nPriority);

  // 1 on success, 0 at the first failure; every play, load and query fails before it.
  int32_t Initialize(uint32_t uSlotCount, uint32_t uStreamVoices, uint32_t uMonoVoices);
  int32_t RegisterAcf(const void* pData, uint32_t uSize);
  // The DSP bus settings of the common data: the kit's global settings data.
  int32_t LoadDspSettings(const void* pData, uint32_t uSize) { return RegisterAcf(pData, uSize); }
  void StopAndClear();
  void StopAndReleaseAll();
  // Stops and releases everything and deletes the manager (nothing without one).
  static void Shutdown();

  // Cue banks.
  int32_t LoadBank(const void* pData, uint32_t uSize, uint32_t uSlot);
  int32_t LoadBankToFreeSlot(uint32_t* pOutSlot, const void* pData, uint32_t uSize);
  void UnloadBank(uint32_t uSlot);
  void SwapBanks(uint32_t a, uint32_t b);
  bool HasBank(uint32_t uSlot) const;
  int32_t GetCueCount(uint32_t uSlot) const;
  bool AllBanksEmpty() const;
  bool HasCue(uint32_t uSlot, int32_t nCueId) const;
  bool HasCueByName(uint32_t uSlot, const char* pszName) const;
  int32_t GetCueId(uint32_t uSlot, const char* pszName) const;
  int32_t GetCueLimit(uint32_t uSlot, int32_t nCueId) const;
  int32_t GetCueLimitByName(uint32_t uSlot, const char* pszName) const;
  int32_t GetCuePlayingCount(uint32_t uSlot, int32_t nCueId) const;
  int32_t GetCuePlayingCountByName(uint32_t uSlot, const char* pszName) const;
  bool IsCueAtLimit(uint32_t uSlot, int32_t nCueId) const;
  bool IsCueAtLimitByName(uint32_t uSlot, const char* pszName) const;
  float GetCueMaxDistance(uint32_t uSlot, int32_t nCueId) const;
  float GetCueMaxDistanceByName(uint32_t uSlot, const char* pszName) const;
  bool IsInCueRange(uint32_t uSlot, int32_t nCueId, const zylib::Vector4* pPosition) const;
  bool IsInCueRangeByName(uint32_t uSlot, const char* pszName, const zylib::Vector4* pPosition) const;

  // One-shot voices.
  COrv7SoundPlayer* AcquireVoice(uint32_t uSlot, int32_t nCueId, uint16_t nPriority);
  // The voice a full pool gives up: the oldest of those with the largest priority value.
  COrv7SoundPlayer* FindStealVictim() const;
  COrv7SoundPlayer* AcquireVoiceByName(uint32_t uSlot, const char* pszName, uint16_t nPriority);
  int32_t PlayOneShotByName(uint32_t uSlot, const char* pszName, int32_t nPriority);
  int32_t Play(COrv7SoundHandle* pHandle, uint32_t uSlot, int32_t nCueId, int32_t nPriority);
  int32_t PlayByName(COrv7SoundHandle* pHandle, uint32_t uSlot, const char* pszName, int32_t nPriority);
  int32_t Bind(COrv7SoundHandle* pHandle, uint32_t uSlot, int32_t nCueId, int32_t nPriority);
  int32_t BindByName(COrv7SoundHandle* pHandle, uint32_t uSlot, const char* pszName, int32_t nPriority);
  int32_t PlayAt(COrv7SoundHandle* pHandle, uint32_t uSlot, int32_t nCueId, const zylib::Vector4* pPosition,
                 int32_t nPriority);
  int32_t PlayAtByName(COrv7SoundHandle* pHandle, uint32_t uSlot, const char* pszName,
                       const zylib::Vector4* pPosition, int32_t nPriority);

  // Stopping and pausing.
  void StopAllOneShots();
  void StopBankVoices(uint32_t uSlot);
  void StopStreamVoice(uint32_t uIndex);
  void StopMonoStreamVoice(uint32_t uIndex);
  void StopAllStreamVoices();
  void StopAllMonoStreamVoices();
  void StopAll();
  void Pause(uint32_t nReason);
  void Resume(uint32_t nReason);
  void PauseBankVoices(uint32_t uSlot);
  void ResumeBankVoices(uint32_t uSlot);
  void PauseStreams();
  void ResumeStreams();
  // One pool at a time: the one-shots, the stream pool, the mono-stream pool.
  void PauseOneShots();
  void ResumeOneShots();
  void PauseStreamPool();
  void ResumeStreamPool();
  void ResumeMonoPool();
  uint32_t GetPauseReasons() const { return m_nPauseReasons; }

  // Stream banks (slots 0..7): an archive by path with cue sheet cueSheetId and its streamed waves
  // in bank waveBankId, or bank waveBankId alone when cueSheetId is 0xFFFF. 1 when loaded (or
  // already loaded with the same path and ids); 0 leaves the slot empty.
  int32_t LoadStreamBank(int32_t nSlot, const char* pszPath, uint32_t uWaveBankId, uint32_t uCueSheetId);
  int32_t LoadStreamBankFile(int32_t nSlot, const char* pszCuePath, const char* pszWavePath);
  void ReleaseStreamBank(int32_t nSlot);
  void ReleaseStreamBanks();
  const COrv7SoundStreamBank* GetStreamBank(int32_t nSlot) const {
    return nSlot >= 0 && nSlot < kStreamBankSlots ? &m_aStreamBanks[nSlot] : nullptr;
  }
  const char* GetStreamCueName(uint32_t uStreamSlot, int32_t nCueId) const;
  int32_t GetStreamCueId(uint32_t uStreamSlot, const char* pszName) const;
  int32_t GetCueLength(uint32_t uSlot, int32_t nCueId) const;
  int32_t GetStreamCueLength(uint32_t uStreamSlot, int32_t nCueId) const;

  // Stream voices: the record of that index (no stealing) with a cue of a stream-bank slot.
  COrv7SoundPlayer* AcquireStreamVoice(uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId);
  COrv7SoundPlayer* AcquireStreamVoiceByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName);
  COrv7SoundPlayer* AcquireMonoStreamVoice(uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId);
  COrv7SoundPlayer* AcquireMonoStreamVoiceByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName);
  int32_t BindStream(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId, int32_t b3D);
  int32_t BindStreamByName(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot, const char* pszName,
                           int32_t b3D);
  int32_t BindMonoStream(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId,
                         int32_t b3D);
  int32_t BindMonoStreamByName(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot,
                               const char* pszName, int32_t b3D);
  COrv7SoundHandle PrepareStream(uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId, int64_t nStartMs);
  COrv7SoundHandle PrepareStreamByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName, int64_t nStartMs);
  COrv7SoundHandle PrepareMonoStreamByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName);
  COrv7SoundHandle PlayStream(uint32_t uIndex, uint32_t uStreamSlot, int32_t nCueId, int32_t nFadeInMs);
  COrv7SoundHandle PlayStreamByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName, int32_t nFadeInMs);
  COrv7SoundHandle PlayMonoStreamByName(uint32_t uIndex, uint32_t uStreamSlot, const char* pszName);

  // Playlists: one on a one-shot voice, one delayed start on a stream record (started by the
  // update, seamlessly replacing the playlist before it).
  int32_t PlayPlaylist(COrv7SoundHandle* pHandle, uint32_t uSlot, const int32_t* pCueIds, int32_t nCount,
                       int32_t nLoopIndex, float fStartDelay);
  int32_t QueueStreamPlaylist(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot,
                              const int32_t* pCueIds, int32_t nCount, int32_t nFirstIndex, int32_t nLoopIndex,
                              float fStartDelay);
  int32_t QueueStreamPlaylistPrepared(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot,
                                      const int32_t* pCueIds, int32_t nCount, int32_t nFirstIndex,
                                      int32_t nLoopIndex, float fStartDelay);
  void SetPlaylistEntries(const int32_t* pCueIds, int32_t nCount, int32_t nLoopIndex);
  // The delayed playlist's index of the entry now playing.
  int32_t GetPlaylistPlayingIndex() const;
  bool IsPlaylistPending() const { return m_bPlaylistPending != 0; }
  const COrv7SoundHandle& GetCurrentPlaylistVoice() const { return *m_pPlaylistVoice; }
  // The feeder the kit calls on its own thread (public for the kit's callback table).
  static void FeedPlaylist(void* pRecord, audiokit::Player* pPlayer);

  // The music switch: next starts 20 ms before a bar boundary a multiple of barsMultiple bars away
  // (on the next update for 0). 0 when a bar is needed and the tempo or signature gives none.
  int32_t ScheduleMusicSwitch(const COrv7SoundHandle& current, const COrv7SoundHandle& next, uint32_t uTempo,
                              uint32_t uBeats, uint32_t uNoteValue, uint32_t uBarsMultiple);
  bool IsMusicSwitchPending() const { return m_bMusicSwitchPending != 0; }
  uint32_t GetMusicSwitchMs() const { return m_uMusicSwitchMs; }
  // The channel switch of stream record uIndex at its next bar; 0 when refused.
  int32_t ScheduleLayerSwitch(uint32_t uIndex, const COrv7SoundLayerSwitch::Block& block);
  const COrv7SoundLayerSwitch* GetLayerSwitch(uint32_t uIndex) const {
    return uIndex < m_uStreamVoices && m_pStreamSwitches ? &m_pStreamSwitches[uIndex] : nullptr;
  }

  // Categories and 3D.
  void SetCategoryVolume(int32_t nCategoryId, float fVolume);
  void SetCategoryVolumeByName(const char* pszName, float fVolume);
  void SetCategoryAisac(int32_t nCategoryId, int32_t nControlId, float fValue);
  void SetCategoryAisacByName(const char* pszCategory, const char* pszControl, float fValue);
  void AttachCategoryAisac(int32_t nCategoryId, const char* pszGlobalAisac);
  void DetachCategoryAisac(int32_t nCategoryId, const char* pszGlobalAisac);
  void SetMuteFlag(uint8_t bMute) { m_bCategoryMute = bMute; }
  void SetMuteCategories(int32_t nFirst, int32_t nSecond);
  void SetDefault3DDistance(float fMin, float fMax);
  void SetSecondary3DRange(float a, float b);
  void Set3DFactor(float f);
  void Set3DControlId(int32_t n) { m_n3DControlId = n; }
  void SetListenerTransform(const zylib::Vector4& position, const zylib::Matrix44& matrix);
  void SetListenerPosition(float x, float y, float z);
  void SetListenerVelocity(float x, float y, float z);

  // Readings.
  uint32_t GetSlotCount() const { return m_uSlotCount; }
  int32_t GetActiveVoiceCount() const { return m_nActiveVoices; }
  int32_t GetListCount() const { return m_nListCount; }
  COrv7SoundPlayer* GetOneShot(int i) { return i >= 0 && i < kOneShotVoices ? &m_aOneShots[i] : nullptr; }
  COrv7SoundPlayer* GetStreamVoice(uint32_t i) { return i < m_uStreamVoices ? &m_pStreams[i] : nullptr; }
  COrv7SoundPlayer* GetMonoStreamVoice(uint32_t i) { return i < m_uMonoVoices ? &m_pMonos[i] : nullptr; }
  audiokit::Sheet* GetBank(uint32_t uSlot) const { return uSlot < m_uSlotCount ? m_ppBanks[uSlot] : nullptr; }
  audiokit::VoicePool* GetVoicePool(int i) const { return i >= 0 && i < 5 ? m_apPools[i] : nullptr; }
  audiokit::Listener* GetListener() const { return m_pListener; }
  const float* GetListenerPositionRef() const { return m_afListenerPos; }
  const float* GetListenerTop() const { return m_afListenerTop; }
  const float* GetListenerFront() const { return m_afListenerFront; }

protected:
  // Releases a one-shot at once: stopped, cleared, unlinked.
  void ReleaseOneShot(COrv7SoundPlayer* p);
  void StopVoice(COrv7SoundPlayer* p, int32_t nFadeMs);
  void MakePositional(COrv7SoundPlayer* p, audiokit::Sheet* pSheet);
  void InsertByPriority(COrv7SoundPlayer* p);
  void Unlink(COrv7SoundPlayer* p);
  void ApplyCategoryMute();
  void SweepStreamPool(COrv7SoundPlayer* pRecords, uint32_t uCount);
  COrv7SoundPlayer* AcquireLocked(uint32_t uSlot, int32_t nCueId, uint16_t nPriority);
  COrv7SoundPlayer* AcquireStreamRecord(COrv7SoundPlayer* p, uint32_t uStreamSlot, int32_t nCueId, bool bMono);
  int32_t QueuePlaylist(COrv7SoundHandle* pHandle, uint32_t uIndex, uint32_t uStreamSlot, const int32_t* pCueIds,
                        int32_t nCount, int32_t nFirstIndex, int32_t nLoopIndex, float fStartDelay, bool bPrepare);
  void UpdateMusicSwitch();
  void UpdateDelayedPlaylist();
  void StepLayerSwitch(uint32_t uIndex);
  const audiokit::Sheet* StreamSheet(uint32_t uStreamSlot) const;
  int32_t GetStreamCueIdAny(uint32_t uStreamSlot, const char* pszName) const;

  CRITICAL_SECTION* m_pVoiceLock = nullptr;
  CRITICAL_SECTION* m_pPlaylistLock = nullptr;
  uint8_t m_bAcfRegistered = 0;
  uint32_t m_uSlotCount = 0;
  uint32_t m_uStreamVoices = 0;
  uint32_t m_uMonoVoices = 0;
  uint8_t m_bCategoryMute = 0;
  int32_t m_anMuteCategory[2] = {-1, -1};
  float m_fDefaultMaxDistance = kDefaultMaxDistance;
  COrv7SoundHandle m_currentMusic;
  COrv7SoundHandle m_nextMusic;
  uint32_t m_uMusicSwitchMs = 0;
  uint8_t m_bMusicSwitchPending = 0;
  audiokit::VoicePool* m_apPools[5] = {};  // 92 x 2, 4 x 6, 32 x 1 (memory); stream x 6, mono x 1
  int32_t m_nStreamingReservation = -1;
  audiokit::Sheet** m_ppBanks = nullptr;
  audiokit::Listener* m_pListener = nullptr;
  float m_afListenerPos[3] = {0, 0, 0};
  float m_afListenerVel[3] = {0, 0, 0};
  float m_afListenerTop[3] = {0, 1, 0};
  float m_afListenerFront[3] = {0, 0, 1};
  float m_fDefaultMinDistance = 1.0f;
  float m_afSecondaryRange[2] = {1.0f, 100.0f};
  float m_f3DFactor = 0.001f;
  int32_t m_n3DControlId = -1;
  COrv7SoundPlaylist m_aPlaylists[2];  // one-shot, delayed
  uint8_t m_bPlaylistPending = 0;
  uint8_t m_bPlaylistPrepareOnly = 0;
  uint8_t m_bKeepSerial = 0;
  COrv7SoundHandle* m_pPlaylistVoice = nullptr;
  COrv7SoundPlayer m_aOneShots[kOneShotVoices];
  int32_t m_nCursor = 0;
  COrv7SoundPlayer* m_pHead = nullptr;
  COrv7SoundPlayer* m_pTail = nullptr;
  int32_t m_nListCount = 0;
  int32_t m_nActiveVoices = 0;
  COrv7SoundStreamBank m_aStreamBanks[kStreamBankSlots];
  COrv7SoundPlayer* m_pStreams = nullptr;
  COrv7SoundPlayer* m_pMonos = nullptr;
  COrv7SoundLayerSwitch* m_pStreamSwitches = nullptr;
  COrv7SoundLayerSwitch* m_pMonoSwitches = nullptr;
  uint32_t m_nPauseReasons = 0;
};

// The sound manager, null before it is made and after COrv7Sound::Shutdown.
COrv7Sound* GetSoundManager();
// Installs a manager (tests); null removes it. The constructor publishes itself.
void SetSoundManager(COrv7Sound* pSound);
// The audio start-up (PlatformSound.h): 1 when sound is up.
int32_t SoundStartup();
// The wrapper of the global sound manager, null when there is none.
XAudio2Brix* GetXAudio2Brix();
