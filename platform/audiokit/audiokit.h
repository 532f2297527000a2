// Audio middleware kit stand-in: cue sheets, players and playbacks with a virtual play time,
// voice pools, categories, the 3D listener and sources. The sounds of cue sheets ("CUE2", "CUE3") and
// wave banks ("WAV2") are mixed at each execution: resampled to 48000 Hz, through the player's
// volume, fades, categories (volume, mute: those the player joined and the cue's own), send levels and, for a player with a listener and a
// source, distance (full inside the minimum, none past the maximum, linear between) and a
// constant-power pan; the kit's output is one source voice of the engine it is given, fed one
// buffer of that mix per execution.
#pragma once
#include <cstdint>

class IXAudio2;

namespace audiokit {
struct Sheet;
struct Player;
struct Source;
struct Listener;
struct VoicePool;
struct Binder;
struct WaveBank;

using PlaybackId = uint32_t;
constexpr PlaybackId kNoPlayback = 0xFFFFFFFFu;  // a failed start or prepare

// Playback status; a stale or unknown id reports removed.
constexpr int32_t kPlaybackPreparing = 1;
constexpr int32_t kPlaybackPlaying = 2;
constexpr int32_t kPlaybackRemoved = 3;
// Player status.
constexpr int32_t kPlayerStopped = 0;
constexpr int32_t kPlayerPreparing = 1;
constexpr int32_t kPlayerPlaying = 2;
constexpr int32_t kPlayerEnded = 3;
constexpr int32_t kPlayerError = 4;

// Speakers of the send levels.
constexpr int32_t kSpeakerFrontLeft = 0;
constexpr int32_t kSpeakerFrontRight = 1;
constexpr int32_t kSpeakerCentre = 2;
constexpr int32_t kSpeakerLowFrequency = 3;
constexpr int32_t kSpeakerSurroundLeft = 4;
constexpr int32_t kSpeakerSurroundRight = 5;

struct Vector {
  float x, y, z;
};

// The library's configuration, in its order (values the stand-in only keeps).
struct LibraryConfig {
  int32_t nThreadModel = 0;
  float fServerFrequency = 60.0f;  // executions a second: the virtual time step
  int32_t anValues[14] = {};
  float fMixerFrequency = 60.0f;
  int32_t nBuses = 0;
  int32_t nOutputRate = 48000;
  int32_t anStreamMixer[8] = {};
};
struct FsConfig {
  int32_t nThreadModel = 0;
  int32_t nBinders = 0, nLoaders = 0, nGroupLoaders = 0, nStdioHandles = 0, nInstallers = 0, nBinds = 0,
          nOpenFiles = 0, nMaxPath = 0;
};

using ErrorCallback = const char* (*)(const char* pszMessage, uint32_t uParam1, uint32_t uParam2);
using AllocFn = void* (*)(void* pUser, uint32_t uSize);
using FreeFn = void (*)(void* pUser, void* pBlock);

// Library.
void SetErrorCallback(ErrorCallback pfn);
void SetFsAllocator(AllocFn pfnAlloc, FreeFn pfnFree, void* pUser);
bool FsInitialize(const FsConfig& config);
void FsFinalize();
void SetAllocator(AllocFn pfnAlloc, FreeFn pfnFree, void* pUser);
// Makes the output source voice on the engine (2 channels, 48000 Hz, 16-bit) and starts it.
bool Initialize(IXAudio2* pEngine, const LibraryConfig& config);
void Finalize();
bool IsInitialized();
void SetTimeValue(float fSeconds);
bool RegisterAcf(const void* pData, uint32_t uSize);
void UnregisterAcf();
bool AttachDspBusSetting(const char* pszName);
// The kit's lock (recursive), held by callers over a sweep of many players.
void Lock();
void Unlock();
// One server step: playbacks advance by 1/frequency s; their mix (48000 / frequency frames) goes
// to the output voice.
void ExecuteMain();

// Streaming bandwidth.
uint32_t CalcStreamBitRate(int32_t nChannels, int32_t nRate, int32_t nQuality);
int32_t ReserveStreaming(int32_t nMaxStreams, uint32_t uBitRate);  // id, -1 on failure
void DestroyStreaming(int32_t nId);

// Voice pools.
VoicePool* CreateVoicePool(int32_t nGroup, int32_t nVoices, int32_t nMaxChannels, int32_t nMaxRate, bool bStreaming);
void DestroyVoicePool(VoicePool* pPool);
void GetVoicePoolUsage(const VoicePool* pPool, int32_t* pUsed, int32_t* pLimit);

// Cue sheets (the project's format, audiokit/cuesheet.h); null for a bad sheet.
Sheet* LoadSheetFromMemory(const void* pData, uint32_t uSize);
void ReleaseSheet(Sheet* pSheet);
struct CueInfo {
  int32_t nId;
  const char* pszName;
  int32_t nLimit;   // -1: none
  float fMin3D;     // 0, 0: no range of its own
  float fMax3D;
  uint32_t uLengthMs;
};
bool ExistsCue(const Sheet* pSheet, int32_t nCueId);
bool ExistsCueByName(const Sheet* pSheet, const char* pszName);
int32_t GetCueIdByName(const Sheet* pSheet, const char* pszName);  // -1 when none
const char* GetCueNameById(const Sheet* pSheet, int32_t nCueId);
int32_t GetCueCount(const Sheet* pSheet);
bool GetCueInfo(const Sheet* pSheet, int32_t nCueId, CueInfo* pInfo);
int32_t GetPlayingCount(const Sheet* pSheet, int32_t nCueId);  // -1 for a bad sheet or cue

// Wave banks: a sheet from memory plays its cues from its own memory bank (wave id = cue id); a
// sheet loaded with a streaming bank streams the cues that bank has a wave of (same id).
struct WaveInfo {
  int32_t nWaveId;
  bool bStreamed;
  uint32_t uLengthMs;
};
bool GetCueWaveInfo(const Sheet* pSheet, int32_t nCueId, WaveInfo* pInfo);
const WaveBank* GetStreamingWaveBank(const Sheet* pSheet);  // null when none
const WaveBank* GetMemoryWaveBank(const Sheet* pSheet);
int32_t GetWaveCount(const WaveBank* pBank);
void ReleaseWaveBank(WaveBank* pBank);

// Files: a binder binds archives (audiokit/archive.h) by path; the bind completes after a few
// status polls. Paths are the kit's ("game:\" then a path inside the data folder).
using BindId = uint32_t;
constexpr BindId kNoBind = 0;
constexpr int32_t kBindBinding = 1;
constexpr int32_t kBindComplete = 2;
constexpr int32_t kBindError = 3;
Binder* CreateBinder();
void DestroyBinder(Binder* pBinder);
// kNoBind when the file is missing, outside the data folder or not an archive.
BindId BindCpk(Binder* pBinder, const char* pszPath);
int32_t GetBindStatus(BindId id);  // kBindError for an unknown id
void Unbind(BindId id);
// From the binder's completed archive: sheet nSheetId with its streamed waves in bank nWaveBankId,
// or bank nWaveBankId alone; null when either is missing or bad.
Sheet* LoadSheetFromCpk(Binder* pBinder, uint16_t nSheetId, uint16_t nWaveBankId);
WaveBank* LoadWaveBankFromCpk(Binder* pBinder, uint16_t nWaveBankId);
// From files: a sheet with its streaming bank file, or a bare bank file.
Sheet* LoadSheetFile(const char* pszCuePath, const char* pszWavePath);
WaveBank* LoadWaveBankFile(const char* pszPath);

// Players.
Player* CreatePlayer(uint32_t uPathBuffer);
void DestroyPlayer(Player* pPlayer);
void SetPlayerGroup(Player* pPlayer, int32_t nGroup);
void AttachFader(Player* pPlayer);
void SetFadeOutTime(Player* pPlayer, int32_t nMs);
void SetFadeInTime(Player* pPlayer, int32_t nMs);
void SetFadeOutEndDelay(Player* pPlayer, int32_t nMs);
void SetCue(Player* pPlayer, const Sheet* pSheet, int32_t nCueId);
void SetStartTime(Player* pPlayer, int64_t nMs);
// A bare wave of a bank in place of a cue.
void SetWave(Player* pPlayer, const WaveBank* pBank, int32_t nWaveId, int32_t nChannels, int32_t nRate);
// The data-request callback: called on the kit's own thread when a playback of the player wants
// the data after its current wave (once at the start, once after each wave taken). Inside it the
// callback queues the next wave or asks for the previous data again; when it does neither the
// playback ends after its current wave. Refused (false) while the player plays.
using DataRequestFn = void (*)(void* pUser, Player* pPlayer);
bool SetDataRequestCallback(Player* pPlayer, DataRequestFn pfn, void* pUser);
void SetNextWave(Player* pPlayer, const WaveBank* pBank, int32_t nWaveId);
void ReplayPreviousData(Player* pPlayer);
void ResetParameters(Player* pPlayer);
void SetVolume(Player* pPlayer, float fVolume);
// Adds the player to a category (its volume and mute apply to the player's playbacks).
void JoinCategory(Player* pPlayer, int32_t nCategory);
void SetAisac(Player* pPlayer, uint32_t uControlId, float fValue);
void SetSendLevel(Player* pPlayer, int32_t nChannel, int32_t nSpeaker, float fLevel);
void SetVoicePriority(Player* pPlayer, int32_t nPriority);
void Set3DListener(Player* pPlayer, Listener* pListener);
void Set3DSource(Player* pPlayer, Source* pSource);
PlaybackId Prepare(Player* pPlayer);
// kNoPlayback without a cue or when the cue is at its instance limit.
PlaybackId Start(Player* pPlayer);
void Pause(Player* pPlayer, bool bPause);
bool IsPaused(const Player* pPlayer);
// Stops the player's playbacks: with a fade-out time they end after it (and the end delay).
void Stop(Player* pPlayer);
void StopWithoutRelease(Player* pPlayer);
int32_t GetPlayerStatus(const Player* pPlayer);
int64_t GetTime(const Player* pPlayer);  // ms of the current playback, -1 without one
void UpdatePlayback(Player* pPlayer, PlaybackId id);
void UpdateAll(Player* pPlayer);

// Playbacks.
int32_t GetPlaybackStatus(PlaybackId id);
void StopPlayback(PlaybackId id);
void PausePlayback(PlaybackId id, bool bPause);
bool IsPlaybackPaused(PlaybackId id);

// 3D.
Source* CreateSource();
void DestroySource(Source* pSource);
void SetSourcePosition(Source* pSource, const Vector& v);
void SetSourceVelocity(Source* pSource, const Vector& v);
void SetSourceMinMaxDistance(Source* pSource, float fMin, float fMax);
void SetSourceControlId(Source* pSource, int16_t nId);
void SetSourceFactor(Source* pSource, float fFactor);
void UpdateSource(Source* pSource);
Listener* CreateListener();
void DestroyListener(Listener* pListener);
void SetListenerPosition(Listener* pListener, const Vector& v);
void SetListenerVelocity(Listener* pListener, const Vector& v);
void SetListenerOrientation(Listener* pListener, const Vector& front, const Vector& top);
void UpdateListener(Listener* pListener);
void SetDefaultDistanceRange(float fMin, float fMax);
void SetSecondaryRange(float fA, float fB);
void SetFactor3D(float fFactor);

// Categories.
void SetCategoryVolume(int32_t nId, float fVolume);
void SetCategoryVolumeByName(const char* pszName, float fVolume);
void MuteCategory(int32_t nId, bool bMute);
void SetCategoryAisac(int32_t nId, int32_t nControl, float fValue);
void SetCategoryAisacByName(const char* pszCategory, const char* pszControl, float fValue);
void AttachCategoryAisac(int32_t nId, const char* pszGlobalAisac);
void DetachCategoryAisac(int32_t nId, const char* pszGlobalAisac);
}  // namespace audiokit
