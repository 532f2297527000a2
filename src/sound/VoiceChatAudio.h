// The voice chat's view of the audio engine wrapper (the networking library's IKelvVoiceAudio over
// XAudio2Brix). InstallVoiceChatAudio makes the sound manager's wrapper the voice chat's engine.
#pragma once
#include "net/KelvVoiceAudio.h"

class XAudio2Brix;

class CVoiceChatAudioBrix final : public KELV::IKelvVoiceAudio {
public:
  explicit CVoiceChatAudioBrix(XAudio2Brix* pBrix) : m_pBrix(pBrix) {}
  int32_t GetState() override;
  void AddListener(KELV::IKelvAudioLostAware* pListener) override;
  void RemoveListener(KELV::IKelvAudioLostAware* pListener) override;
  bool TakeDeviceAdded() override;
  bool TakeDeviceRemoved() override;
  HRESULT CreateVoice(uint32_t n, IXAudio2VoiceCallback* pCallback, IXAudio2SourceVoice** ppVoice) override;
  HRESULT SetVoiceVolume(IXAudio2SourceVoice* pVoice, float fVolume, uint32_t nOperationSet) override;
  int32_t ReleaseVoice(uint32_t n) override;
  float GetVoiceVolume() override;
  void SetBrix(XAudio2Brix* p) { m_pBrix = p; }

private:
  XAudio2Brix* m_pBrix;
};

// The voice chat's engine: the sound manager's wrapper (none while it has none).
void InstallVoiceChatAudio();
// The voice chat's engine: the given wrapper (tests; null removes it).
void InstallVoiceChatAudio(XAudio2Brix* pBrix);
