// Test control of the audio engine stand-in. Game code never includes this header.
#pragma once
#include <string>
#include <vector>

#include "xaudio2/xaudio2.h"

namespace xaudio2sim {
// What a voice was given; kept after DestroyVoice (destroyed then true).
struct VoiceRecord {
  int nId = 0;
  bool bMastering = false;
  bool bDestroyed = false;
  WAVEFORMATEX format{};
  UINT uFlags = 0;
  float fMaxFrequencyRatio = 0.0f;
  IXAudio2VoiceCallback* pCallback = nullptr;
  float fVolume = 1.0f;
  UINT uMatrixSource = 0, uMatrixDestination = 0;
  std::vector<float> matrix;
  int nStarts = 0, nStops = 0;
  bool bRunning = false;
  UINT uQueued = 0;
  uint64_t nBuffers = 0, nBytes = 0;
  UINT uDevice = 0;
  uint64_t nSamplesPlayed = 0;  // frames of it mixed into the mastering voice
};

// Devices reported by GetDeviceCount (default 1, or ORV_XAUDIO2_DEVICES); changing the count is a
// device change. With 0, CreateMasteringVoice fails.
void SetDeviceCount(UINT uCount);
UINT DeviceCount();
// CoCreateInstance of the engine fails with REGDB_E_CLASSNOTREG (also ORV_XAUDIO2_DISABLE=1).
void SetCreateFails(bool bFails);
// The engine's Initialize fails with E_FAIL.
void SetInitializeFails(bool bFails);
// Every later source-voice (or mastering-voice) creation fails with E_FAIL.
void SetSourceVoiceFails(bool bFails);
void SetMasteringVoiceFails(bool bFails);
// Calls OnCriticalError (XAUDIO2_E_DEVICE_INVALIDATED) of every registered engine callback from a
// separate stand-in engine thread, and waits for it.
void RaiseCriticalError();

int LiveEngines();
int EnginesCreated();
std::vector<VoiceRecord> Voices();
// The record of a voice, as handed out by the engine (null for an unknown one).
const VoiceRecord* Find(const IXAudio2Voice* pVoice);
// Source voices started at least once, and buffers submitted to all voices.
int VoicesStarted();
uint64_t BuffersSubmitted();
// One processing pass of the engine made first that runs and has a mastering voice: its running
// source voices' queued 16-bit PCM, resampled to the mastering rate (times the frequency ratio,
// linearly), through their volume, channel volumes and output matrix (default: mono to every
// channel, stereo channel to channel), summed, scaled by the mastering voice's volume and clamped.
// A running game gets a pass after every pump of its window's thread (the mastering rate over the
// simulated clock's frames a second, else 60); ORV_XAUDIO2_WAV names a file the passes are
// written to as 16-bit PCM WAV.
void RunPass(UINT uFrames);
// The mastering voice's samples (interleaved) of the passes since the last call (at most the
// first two seconds of them).
std::vector<int16_t> TakeMix();
uint64_t Passes();
// Forgets the records and the knobs (live voices stay usable).
void Reset();
}  // namespace xaudio2sim
