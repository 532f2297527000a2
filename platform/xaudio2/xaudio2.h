// Audio engine stand-in: the engine interface, its voices and records, created through the COM
// stand-in. Source voices of 16-bit PCM are resampled and mixed into the mastering voice once a
// frame of the window's thread (sim.h); what the voices are given is also kept for sim.h.
#pragma once
#include "com/instance.h"

// Declares the calls a game makes to play sound, as abstract classes and plain records with no
// code behind them. A caller gets an IXAudio2, initializes it and asks it for a mastering voice,
// then for source voices that feed it. Each source voice is given XAUDIO2_BUFFER records and
// reports back through GetState or an IXAudio2VoiceCallback. The engine is reference counted,
// while voices end through DestroyVoice.
#define WAVE_FORMAT_PCM 1
#define XAUDIO2_COMMIT_NOW 0u
#define XAUDIO2_DEFAULT_CHANNELS 0u
#define XAUDIO2_DEFAULT_SAMPLERATE 0u
#define XAUDIO2_DEFAULT_PROCESSOR 0x1u
#define XAUDIO2_ANY_PROCESSOR 0xFFFFFFFFu
// A ratio multiplies the rate at which source samples are consumed: at 2.0 a 24000 Hz voice uses
// 48000 samples a second and sounds an octave higher.
#define XAUDIO2_DEFAULT_FREQ_RATIO 2.0f
// The value has its top bit set, so the cast yields a negative HRESULT, which FAILED() detects.
#define XAUDIO2_E_INVALID_CALL (static_cast<HRESULT>(0x88960001u))
#define XAUDIO2_E_DEVICE_INVALIDATED (static_cast<HRESULT>(0x88960004u))
#define XAUDIO2_MAX_QUEUED_BUFFERS 64u
#define XAUDIO2_END_OF_STREAM 0x0040u
// One above XAUDIO2_MAX_LOOP_COUNT, so it cannot collide with a finite repeat count.
#define XAUDIO2_LOOP_INFINITE 255u
#define XAUDIO2_MAX_LOOP_COUNT 254u

extern const CLSID CLSID_XAudio2;
extern const IID IID_IXAudio2;

// For PCM the derived fields must agree: nBlockAlign = nChannels * wBitsPerSample / 8, and
// nAvgBytesPerSec = nSamplesPerSec * nBlockAlign. 16-bit stereo at 44100 Hz gives 4 and 176400.
struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;  // bytes of format data after this record
};

struct XAUDIO2_DEVICE_DETAILS {
  WCHAR DeviceID[256];
  WCHAR DisplayName[256];
  UINT Role;
  WAVEFORMATEX OutputFormat;
};

struct XAUDIO2_VOICE_DETAILS {
  UINT CreationFlags;
  UINT InputChannels;
  UINT InputSampleRate;
};

// Declared ahead because the send descriptor points to a voice before the class is defined.
class IXAudio2Voice;
struct XAUDIO2_SEND_DESCRIPTOR {
  UINT Flags;
  IXAudio2Voice* pOutputVoice;
};
struct XAUDIO2_VOICE_SENDS {
  UINT SendCount;
  XAUDIO2_SEND_DESCRIPTOR* pSends;
};
struct XAUDIO2_EFFECT_CHAIN {
  UINT EffectCount;
  void* pEffectDescriptors;
};

// AudioBytes counts bytes, but the play and loop fields count samples per channel: one second of
// 16-bit stereo at 48000 Hz is 192000 bytes and a PlayLength of 48000. By XAudio2's contract the
// caller keeps pAudioData valid until the buffer has finished.
struct XAUDIO2_BUFFER {
  UINT Flags;
  UINT AudioBytes;
  const BYTE* pAudioData;
  UINT PlayBegin;
  UINT PlayLength;
  UINT LoopBegin;
  UINT LoopLength;
  UINT LoopCount;
  void* pContext;
};

struct XAUDIO2_VOICE_STATE {
  void* pCurrentBufferContext;
  UINT BuffersQueued;
  // A 32-bit count would wrap after about 24.9 hours at 48000 Hz.
  uint64_t SamplesPlayed;
};

struct XAUDIO2_PERFORMANCE_DATA {
  uint64_t TotalSourceVoiceCount;
  uint64_t ActiveSourceVoiceCount;
};
struct XAUDIO2_DEBUG_CONFIGURATION {
  UINT TraceMask;
  UINT BreakMask;
};

class IXAudio2EngineCallback {
public:
  virtual void OnProcessingPassStart() = 0;
  virtual void OnProcessingPassEnd() = 0;
  virtual void OnCriticalError(HRESULT hrError) = 0;

protected:
  // Protected, so nobody can delete a callback through this interface; its lifetime stays with
  // whoever implements it.
  virtual ~IXAudio2EngineCallback() = default;
};

class IXAudio2VoiceCallback {
public:
  virtual void OnVoiceProcessingPassStart(UINT uBytesRequired) = 0;
  virtual void OnVoiceProcessingPassEnd() = 0;
  virtual void OnStreamEnd() = 0;
  // pContext is the pointer from the buffer's own record, which lets one callback object tell
  // buffers apart.
  virtual void OnBufferStart(void* pContext) = 0;
  virtual void OnBufferEnd(void* pContext) = 0;
  virtual void OnLoopEnd(void* pContext) = 0;
  virtual void OnVoiceError(void* pContext, HRESULT hrError) = 0;

protected:
  virtual ~IXAudio2VoiceCallback() = default;
};

// Not an IUnknown: there is no Release, and the protected destructor stops callers from using
// delete.
class IXAudio2Voice {
public:
  virtual void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* pDetails) = 0;
  virtual HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* pSendList) = 0;
  virtual HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* pEffectChain) = 0;
  virtual HRESULT SetVolume(float fVolume, UINT uOperationSet = XAUDIO2_COMMIT_NOW) = 0;
  virtual void GetVolume(float* pVolume) = 0;
  virtual HRESULT SetChannelVolumes(UINT uChannels, const float* pVolumes, UINT uOperationSet = XAUDIO2_COMMIT_NOW) = 0;
  virtual void GetChannelVolumes(UINT uChannels, float* pVolumes) = 0;
  // The matrix holds uSourceChannels * uDestinationChannels levels; source S to destination D is
  // at uSourceChannels * D + S. With stereo on both sides, source 1 to destination 0 is index 1.
  virtual HRESULT SetOutputMatrix(IXAudio2Voice* pDestination, UINT uSourceChannels, UINT uDestinationChannels,
                                  const float* pLevelMatrix, UINT uOperationSet = XAUDIO2_COMMIT_NOW) = 0;
  virtual void GetOutputMatrix(IXAudio2Voice* pDestination, UINT uSourceChannels, UINT uDestinationChannels,
                               float* pLevelMatrix) = 0;
  virtual void DestroyVoice() = 0;

protected:
  virtual ~IXAudio2Voice() = default;
};

class IXAudio2SourceVoice : public IXAudio2Voice {
public:
  virtual HRESULT Start(UINT uFlags = 0, UINT uOperationSet = XAUDIO2_COMMIT_NOW) = 0;
  virtual HRESULT Stop(UINT uFlags = 0, UINT uOperationSet = XAUDIO2_COMMIT_NOW) = 0;
  virtual HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* pBuffer, const void* pBufferWma = nullptr) = 0;
  virtual HRESULT FlushSourceBuffers() = 0;
  virtual HRESULT Discontinuity() = 0;
  virtual HRESULT ExitLoop(UINT uOperationSet = XAUDIO2_COMMIT_NOW) = 0;
  virtual void GetState(XAUDIO2_VOICE_STATE* pState) = 0;
  virtual HRESULT SetFrequencyRatio(float fRatio, UINT uOperationSet = XAUDIO2_COMMIT_NOW) = 0;
  virtual void GetFrequencyRatio(float* pRatio) = 0;
  virtual HRESULT SetSourceSampleRate(UINT uNewSourceSampleRate) = 0;
};

// Adds no methods, but as a distinct type it keeps a source voice from being passed where a
// mastering voice is expected.
class IXAudio2MasteringVoice : public IXAudio2Voice {};

class IXAudio2 : public IUnknown {
public:
  virtual HRESULT GetDeviceCount(UINT* pCount) = 0;
  virtual HRESULT GetDeviceDetails(UINT uIndex, XAUDIO2_DEVICE_DETAILS* pDetails) = 0;
  virtual HRESULT Initialize(UINT uFlags = 0, UINT uProcessor = XAUDIO2_DEFAULT_PROCESSOR) = 0;
  virtual HRESULT RegisterForCallbacks(IXAudio2EngineCallback* pCallback) = 0;
  virtual void UnregisterForCallbacks(IXAudio2EngineCallback* pCallback) = 0;
  // Default arguments bind to the static type, so calls through IXAudio2 use these values whatever
  // an override declares.
  virtual HRESULT CreateSourceVoice(IXAudio2SourceVoice** ppVoice, const WAVEFORMATEX* pFormat, UINT uFlags = 0,
                                    float fMaxFrequencyRatio = XAUDIO2_DEFAULT_FREQ_RATIO,
                                    IXAudio2VoiceCallback* pCallback = nullptr,
                                    const XAUDIO2_VOICE_SENDS* pSendList = nullptr,
                                    const XAUDIO2_EFFECT_CHAIN* pEffectChain = nullptr) = 0;
  virtual HRESULT CreateSubmixVoice(IXAudio2Voice** ppVoice, UINT uChannels, UINT uSampleRate, UINT uFlags = 0,
                                    UINT uStage = 0, const XAUDIO2_VOICE_SENDS* pSendList = nullptr,
                                    const XAUDIO2_EFFECT_CHAIN* pEffectChain = nullptr) = 0;
  virtual HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** ppVoice, UINT uChannels = XAUDIO2_DEFAULT_CHANNELS,
                                       UINT uSampleRate = XAUDIO2_DEFAULT_SAMPLERATE, UINT uFlags = 0,
                                       UINT uDeviceIndex = 0, const XAUDIO2_EFFECT_CHAIN* pEffectChain = nullptr) = 0;
  virtual HRESULT StartEngine() = 0;
  virtual void StopEngine() = 0;
  // Applies changes that were deferred by passing a nonzero uOperationSet to the voice calls.
  virtual HRESULT CommitChanges(UINT uOperationSet) = 0;
  virtual void GetPerformanceData(XAUDIO2_PERFORMANCE_DATA* pData) = 0;
  virtual void SetDebugConfiguration(const XAUDIO2_DEBUG_CONFIGURATION* pConfig, void* pReserved = nullptr) = 0;
};
