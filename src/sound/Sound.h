// The sound manager and the XAudio2 wrapper as the process shell calls them. The audio
// subsystem is not built yet: no bank is loaded and nothing plays; pause reasons and the
// master volume are kept.
#pragma once
#include <cstdint>

class COrv7Sound {
public:
  virtual ~COrv7Sound() = default;
  // Pause reasons are bits; voices stay paused while any is set.
  void Pause(uint32_t nReason);
  void Resume(uint32_t nReason);
  uint32_t GetPauseReasons() const { return m_nPauseReasons; }
  virtual void Update();
  // Plays a cue of a loaded bank without a handle; 1 when started. No bank is loaded: 0.
  virtual int32_t PlayOneShot(int32_t /*nBank*/, int32_t /*nCue*/, int32_t /*nVolume*/) { return 0; }

private:
  uint32_t m_nPauseReasons = 0;
};

// The sound manager, null before StartSound and after ShutdownSound.
COrv7Sound* GetSoundManager();
// Installs a manager in place of StartSound's (tests); null removes it.
void SetSoundManager(COrv7Sound* pSound);
void StartSound();
void ShutdownSound();

class XAudio2Brix {
public:
  void SetMasterVolume(float fVolume);
  float GetMasterVolume() const { return m_fVolume; }
  // Checks the audio device after a device change.
  void CheckDevice();

private:
  float m_fVolume = 1.0f;
};

XAudio2Brix* GetXAudio2Brix();
