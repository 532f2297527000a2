// The sound manager's voice record and the value handle that names one voice.
#pragma once
#include <cstdint>

namespace audiokit {
struct Player;
struct Source;
}  // namespace audiokit
namespace zylib {
struct Vector4;
}

// Voice states.
enum : uint8_t {
  kVoiceFree = 0,
  kVoiceEnded = 2,
  kVoiceBound = 3,
  kVoicePrepared = 4,
  kVoiceReady = 5,
  kVoicePlaying = 6,
  kVoicePaused = 7,
  kVoiceStopping = 8,
};

// A position or velocity value a voice takes: not NaN, and adding 1 changes it in single
// precision (so neither infinite nor too large to move).
bool SoundValueUsable(float f);

// One voice: a kit player (with a fader), an optional 3D source, the playback and the cue.
class COrv7SoundPlayer {
public:
  uint32_t m_auId[2] = {0, 0};  // the 64-bit serial; 0 = free
  COrv7SoundPlayer* m_pNext = nullptr;
  COrv7SoundPlayer* m_pPrev = nullptr;
  uint16_t m_nSlot = 0;
  uint16_t m_nPriority = 0;  // smaller is more important
  uint8_t m_bInUse = 0;
  uint8_t m_nHandles = 0;  // handles bound; informational only
  uint8_t m_nBank = 0;
  uint8_t m_bRestart = 0;
  uint8_t m_nState = kVoiceFree;
  uint8_t m_bStream = 0;
  uint32_t m_b3D = 0;
  uint32_t m_nPlayback = 0;  // 0 = none
  int32_t m_nCue = -1;
  float m_fParameter3 = 0.0f;  // the pitch-down parameter (0 or -700)
  audiokit::Player* m_pPlayer = nullptr;
  audiokit::Source* m_pSource = nullptr;

  int32_t Start(int32_t nFadeInMs);
  int32_t Resume(int32_t nFadeInMs);
  void Stop(int32_t nFadeMs);
  // Stops the playback and the player at once.
  void StopNow();
  void SetPaused(bool bPaused);
  void Prepare();
  bool IsReady() const;
  bool IsPlaybackPlaying() const;
  bool IsPlaying() const { return m_nState >= kVoicePlaying && m_nState <= kVoiceStopping; }
  bool IsBoundOrLater() const { return m_nState > kVoiceEnded; }
  bool IsFreeOrEnded() const { return m_nState < kVoiceBound; }
  bool IsStopping() const { return m_nState == kVoiceStopping; }
  bool IsPrepared() const { return m_nState == kVoicePrepared; }
  void SetEnded() { m_nState = kVoiceEnded; }
  void SetReady() { m_nState = kVoiceReady; }
  void SetPosition(float x, float y, float z);
  void SetVelocity(float x, float y, float z);
  // Position, then velocity; refused as a whole when any value is not usable.
  void SetPositionAndVelocity(float x, float y, float z, float vx, float vy, float vz);
  // Free or ended, or playing on with no playback or a removed one; false while it starts.
  bool IsFinished() const;
  void SetDistanceRange(float fMin, float fMax);
  // The kit player's volume (0..1), applied at once.
  void SetVolume(float fVolume);
  // Puts the kit player into a sound category.
  void JoinCategory(int32_t nCategory);
  void SetStartTime(int64_t nMs);
  int32_t GetTime(int64_t* pMs) const;
  void SetAisac(uint32_t uControlId, float fValue);
  void SetSendLevel(int32_t nChannel, int32_t nSpeakerIndex, float fLevel);
  bool MatchesIds(uint32_t a, uint32_t b) const {
    return m_nState > kVoiceEnded && (a | b) != 0 && a == m_auId[0] && b == m_auId[1];
  }
  // The record's id words and playback cleared (handles to it die); the kit objects stay.
  void Clear();
};

// A voice by its serial: valid while the words match the voice's and it is bound or later.
// A handle never keeps its voice alive, and its end does not touch the voice (it may outlive
// the manager).
class COrv7SoundHandle {
public:
  COrv7SoundHandle() = default;
  COrv7SoundHandle(const COrv7SoundHandle& o);
  COrv7SoundHandle& operator=(const COrv7SoundHandle& o) {
    Assign(o);
    return *this;
  }
  ~COrv7SoundHandle() = default;

  bool IsValid() const {
    return m_pVoice && (m_auId[0] | m_auId[1]) != 0 && m_pVoice->MatchesIds(m_auId[0], m_auId[1]);
  }
  bool IsPlaying() const { return IsValid() && m_pVoice->IsPlaying(); }
  // Playing or paused.
  bool IsSounding() const {
    const COrv7SoundPlayer* v = GetVoice();
    return v && (v->m_nState == kVoicePlaying || v->m_nState == kVoicePaused);
  }
  void Stop(int32_t nFadeMs);
  void Release();
  void Assign(const COrv7SoundHandle& o);
  void BindTo(COrv7SoundPlayer* pVoice);
  int32_t GetTime(int64_t* pMs) const;
  void SetStartTime(int64_t nMs);
  int32_t Prepare();
  int32_t Start(int32_t nFadeInMs);
  void SetPosition(float x, float y, float z);
  void SetPosition(const zylib::Vector4& v);
  void SetVelocity(const zylib::Vector4& v);
  void SetPositionAndVelocity(float x, float y, float z, float vx, float vy, float vz);
  void SetPositionAndVelocity(const zylib::Vector4& p, const zylib::Vector4& v);
  // True for an invalid handle.
  bool IsFinished() const;
  void SetDistanceRange(float fMin, float fMax);
  void SetAisac(uint32_t uControlId, float fValue);
  // The player's parameter 3 (the pitch-down of the weapon sounds), then the playback updated.
  void SetParameter3(float fValue);
  // Pauses (true) or resumes a voice above state 1 with a playback.
  void SetPaused(bool bPaused);
  COrv7SoundPlayer* GetVoice() const { return IsValid() ? m_pVoice : nullptr; }

  uint32_t m_auId[2] = {0, 0};
  COrv7SoundPlayer* m_pVoice = nullptr;
};

// Stops each voice at once and lets go of its handle (the end of a sound object's voices).
void StopAndReleaseVoices(COrv7SoundHandle* pHandles, int32_t nCount);
