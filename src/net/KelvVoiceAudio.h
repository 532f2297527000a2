// What the voice chat needs of the audio engine wrapper: its state, the device-loss listeners, the
// device requests and the sixteen indexed playback voices (16-bit mono PCM at 11000 Hz). The audio
// library installs the source at start-up; without one the voice chat finds no engine.
#pragma once
#include <cstdint>

#include "xaudio2/xaudio2.h"

namespace KELV {

class IKelvAudioLostAware {
public:
  virtual void OnAudioLost() = 0;
  virtual void OnAudioRestored() = 0;

protected:
  virtual ~IKelvAudioLostAware() = default;
};

class IKelvVoiceAudio {
public:
  // 1 while the engine is ready; the voice calls do nothing (and answer 1) otherwise.
  virtual int32_t GetState() = 0;
  virtual void AddListener(IKelvAudioLostAware* pListener) = 0;
  virtual void RemoveListener(IKelvAudioLostAware* pListener) = 0;
  // Read and clear the engine's device-added and device-removed requests.
  virtual bool TakeDeviceAdded() = 0;
  virtual bool TakeDeviceRemoved() = 0;
  // Voice n (0..15) with the callback; negative on failure.
  virtual HRESULT CreateVoice(uint32_t n, IXAudio2VoiceCallback* pCallback, IXAudio2SourceVoice** ppVoice) = 0;
  virtual HRESULT SetVoiceVolume(IXAudio2SourceVoice* pVoice, float fVolume, uint32_t nOperationSet) = 0;
  // Stops, flushes and destroys voice n; 1 when the engine is not ready, else 0.
  virtual int32_t ReleaseVoice(uint32_t n) = 0;
  // The voice volume of the sound set-up (the second of its three factors).
  virtual float GetVoiceVolume() = 0;

protected:
  virtual ~IKelvVoiceAudio() = default;
};

using PFN_KELV_VOICE_AUDIO = IKelvVoiceAudio* (*)();
// Null removes the source.
void KelvSetVoiceAudioSource(PFN_KELV_VOICE_AUDIO pfn);
// The engine wrapper, null when there is none.
IKelvVoiceAudio* KelvGetVoiceAudio();

}  // namespace KELV
