// The engine wrapper between the audio engine and everything that plays through it: it hands out
// wrapped voices, remembers how they were made, and after a lost device or a device change tears
// the engine down and rebuilds the voices behind the same wrappers. While not running every call
// succeeds without doing anything.
#pragma once
#include <atomic>
#include <cstdint>
#include <utility>
#include <vector>

#include "xaudio2/xaudio2.h"

class XAudio2Brix;

// Told before the engine goes and after it is back.
class IXAudio2LostAware {
public:
  virtual void OnAudioLost() = 0;
  virtual void OnAudioRestored() = 0;

protected:
  virtual ~IXAudio2LostAware() = default;
};

class XAudio2SourceVoiceBrix final : public IXAudio2SourceVoice {
public:
  XAudio2SourceVoiceBrix(XAudio2Brix* pOwner, IXAudio2SourceVoice* pVoice) : m_pVoice(pVoice), m_pOwner(pOwner) {}
  ~XAudio2SourceVoiceBrix() override = default;
  void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* pDetails) override;
  HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* pSendList) override;
  HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;
  HRESULT SetVolume(float fVolume, UINT uOperationSet) override;
  void GetVolume(float* pVolume) override;
  HRESULT SetChannelVolumes(UINT uChannels, const float* pVolumes, UINT uOperationSet) override;
  void GetChannelVolumes(UINT uChannels, float* pVolumes) override;
  HRESULT SetOutputMatrix(IXAudio2Voice* pDestination, UINT uSourceChannels, UINT uDestinationChannels,
                          const float* pLevelMatrix, UINT uOperationSet) override;
  void GetOutputMatrix(IXAudio2Voice* pDestination, UINT uSourceChannels, UINT uDestinationChannels,
                       float* pLevelMatrix) override;
  void DestroyVoice() override;
  HRESULT Start(UINT uFlags, UINT uOperationSet) override;
  HRESULT Stop(UINT uFlags, UINT uOperationSet) override;
  HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* pBuffer, const void* pBufferWma) override;
  HRESULT FlushSourceBuffers() override;
  HRESULT Discontinuity() override;
  HRESULT ExitLoop(UINT uOperationSet) override;
  void GetState(XAUDIO2_VOICE_STATE* pState) override;
  HRESULT SetFrequencyRatio(float fRatio, UINT uOperationSet) override;
  void GetFrequencyRatio(float* pRatio) override;
  HRESULT SetSourceSampleRate(UINT uNewSourceSampleRate) override;

  IXAudio2SourceVoice* m_pVoice;  // the real voice, null while lost
  XAudio2Brix* m_pOwner;
  bool m_bDestroyed = false;

private:
  bool Running() const;
};

class XAudio2MasteringVoiceBrix final : public IXAudio2MasteringVoice {
public:
  XAudio2MasteringVoiceBrix(XAudio2Brix* pOwner, IXAudio2MasteringVoice* pVoice) : m_pVoice(pVoice), m_pOwner(pOwner) {}
  ~XAudio2MasteringVoiceBrix() override = default;
  void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* pDetails) override;
  HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS*) override { return S_FALSE; }
  HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN*) override { return S_FALSE; }
  HRESULT SetVolume(float fVolume, UINT uOperationSet) override;
  void GetVolume(float*) override {}
  HRESULT SetChannelVolumes(UINT, const float*, UINT) override { return S_FALSE; }
  void GetChannelVolumes(UINT, float*) override {}
  HRESULT SetOutputMatrix(IXAudio2Voice*, UINT, UINT, const float*, UINT) override { return S_FALSE; }
  void GetOutputMatrix(IXAudio2Voice*, UINT, UINT, float*) override {}
  void DestroyVoice() override;

  IXAudio2MasteringVoice* m_pVoice;
  XAudio2Brix* m_pOwner;
};

class XAudio2Brix : public IXAudio2 {
public:
  enum : int32_t { kBuilding = 0, kRunning = 1, kLost = 2, kRecreated = 3, kFailed = 4 };
  static constexpr UINT kIndexedVoices = 16;

  // Takes over the engine (not null).
  explicit XAudio2Brix(IXAudio2* pEngine);
  virtual ~XAudio2Brix();

  HRESULT QueryInterface(REFIID riid, void** ppv) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT GetDeviceCount(UINT* pCount) override;
  HRESULT GetDeviceDetails(UINT uIndex, XAUDIO2_DEVICE_DETAILS* pDetails) override;
  HRESULT Initialize(UINT uFlags, UINT uProcessor) override;
  HRESULT RegisterForCallbacks(IXAudio2EngineCallback* pCallback) override;
  void UnregisterForCallbacks(IXAudio2EngineCallback* pCallback) override;
  HRESULT CreateSourceVoice(IXAudio2SourceVoice** ppVoice, const WAVEFORMATEX* pFormat, UINT uFlags,
                            float fMaxFrequencyRatio, IXAudio2VoiceCallback* pCallback,
                            const XAUDIO2_VOICE_SENDS* pSendList, const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;
  HRESULT CreateSubmixVoice(IXAudio2Voice** ppVoice, UINT uChannels, UINT uSampleRate, UINT uFlags, UINT uStage,
                            const XAUDIO2_VOICE_SENDS* pSendList, const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;
  HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** ppVoice, UINT uChannels, UINT uSampleRate, UINT uFlags,
                               UINT uDeviceIndex, const XAUDIO2_EFFECT_CHAIN* pEffectChain) override;
  HRESULT StartEngine() override;
  void StopEngine() override;
  HRESULT CommitChanges(UINT uOperationSet) override;
  void GetPerformanceData(XAUDIO2_PERFORMANCE_DATA* pData) override;
  void SetDebugConfiguration(const XAUDIO2_DEBUG_CONFIGURATION* pConfig, void* pReserved) override;

  // 0 on losing window activity, 1.0 on regaining it; applied to the mastering voice.
  void SetMasterVolume(float fVolume);
  float GetMasterVolume() const { return m_fMasterVolume; }
  // On a device-change message: a changed device count marks the engine lost.
  void CheckDeviceCount();
  // The voice chat's voices: mono 16-bit PCM at 11000 Hz, slots 0..15.
  HRESULT CreateIndexedSourceVoice(IXAudio2SourceVoice** ppVoice, UINT uIndex, IXAudio2VoiceCallback* pCallback,
                                   const XAUDIO2_VOICE_SENDS* pSendList, const XAUDIO2_EFFECT_CHAIN* pEffectChain);
  HRESULT DestroyIndexedSourceVoice(UINT uIndex);
  void AddLostListener(IXAudio2LostAware* pListener);
  void RemoveLostListener(IXAudio2LostAware* pListener);
  // Once a frame (window thread): rebuilds after a loss.
  void Recover();

  int32_t GetState() const { return m_nState.load(); }
  bool IsRunning() const { return m_nState.load() == kRunning; }
  bool DeviceAdded() const { return m_bDeviceAdded != 0; }
  bool DeviceRemoved() const { return m_bDeviceRemoved != 0; }
  // Read and clear the device requests (the voice chat's recorder follows them).
  bool TakeDeviceAdded() { return std::exchange(m_bDeviceAdded, uint8_t(0)) != 0; }
  bool TakeDeviceRemoved() { return std::exchange(m_bDeviceRemoved, uint8_t(0)) != 0; }
  IXAudio2MasteringVoice* GetRealMasteringVoice() const;
  XAudio2SourceVoiceBrix* GetMainVoice() const { return m_pMainVoice; }
  XAudio2SourceVoiceBrix* GetIndexedVoice(UINT i) const { return i < kIndexedVoices ? m_apIndexed[i] : nullptr; }
  XAudio2MasteringVoiceBrix* GetMasteringVoice() const { return m_pMastering; }

  // Engine callback: a critical error (on the engine's thread) only marks the engine lost.
  class XAudio2Callback final : public IXAudio2EngineCallback {
  public:
    explicit XAudio2Callback(XAudio2Brix* pOwner) : m_pOwner(pOwner) {}
    ~XAudio2Callback() override = default;
    void OnProcessingPassStart() override {}
    void OnProcessingPassEnd() override {}
    void OnCriticalError(HRESULT hrError) override;

  private:
    XAudio2Brix* m_pOwner;
  };

private:
  friend class XAudio2SourceVoiceBrix;
  friend class XAudio2MasteringVoiceBrix;
  void MarkLost();
  void RecordOutputMatrix(UINT uSource, UINT uDestination, const float* pLevels, UINT uOperationSet);
  void Forget(XAudio2SourceVoiceBrix* pVoice);
  void ReleaseEngine();
  XAUDIO2_VOICE_SENDS ToRealSends(const XAUDIO2_VOICE_SENDS* pSendList, std::vector<XAUDIO2_SEND_DESCRIPTOR>* pStore);

  std::vector<IXAudio2LostAware*> m_listeners;
  std::atomic<int32_t> m_nState{kBuilding};
  uint8_t m_bDeviceAdded = 0;
  uint8_t m_bDeviceRemoved = 0;
  IXAudio2* m_pEngine = nullptr;
  XAudio2SourceVoiceBrix* m_pMainVoice = nullptr;
  XAudio2SourceVoiceBrix* m_apIndexed[kIndexedVoices] = {};
  XAudio2MasteringVoiceBrix* m_pMastering = nullptr;
  XAudio2Callback* m_pCallback = nullptr;
  ULONG m_nRef = 1;
  UINT m_uMatrixSource = 0;
  UINT m_uMatrixDestination = 0;
  float m_afMatrix[12] = {};
  UINT m_uMatrixOperationSet = 0;
  bool m_bMatrixSet = false;
  std::vector<uint8_t> m_mainFormat;  // the main voice's format with its extra bytes
  UINT m_uMainFlags = 0;
  float m_fMainMaxRatio = 1.0f;
  IXAudio2VoiceCallback* m_pMainCallback = nullptr;
  IXAudio2VoiceCallback* m_apIndexedCallbacks[kIndexedVoices] = {};
  UINT m_uDeviceCount = 0;
  float m_fMasterVolume = 1.0f;
  // Every wrapper handed out, deleted with the engine wrapper (callers may still hold them).
  std::vector<XAudio2SourceVoiceBrix*> m_allSources;
  std::vector<XAudio2MasteringVoiceBrix*> m_allMasters;
};
