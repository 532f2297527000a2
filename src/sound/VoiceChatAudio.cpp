/*
 * Connects the networking library's voice chat to the XAudio2 engine wrapper. Installing registers
 * a source function that hands out one of two static adapters, bound either to the sound manager's
 * wrapper or to a given one. Both adapters share one list of relays, which carry the wrapper's
 * loss and restore notices to the voice chat's own listeners.
 */
#include "sound/VoiceChatAudio.h"

#include <algorithm>
#include <vector>

#include "sound/Sound.h"
#include "sound/SoundDirector.h"
#include "sound/XAudio2Brix.h"

namespace {

// The wrapper's listener for one of the voice chat's.
class CLostRelay final : public IXAudio2LostAware {
public:
  explicit CLostRelay(KELV::IKelvAudioLostAware* p) : m_p(p) {}
  void OnAudioLost() override { m_p->OnAudioLost(); }
  void OnAudioRestored() override { m_p->OnAudioRestored(); }
  KELV::IKelvAudioLostAware* m_p;
};

struct Relays {
  std::vector<CLostRelay*> list;
  ~Relays() {
    for (CLostRelay* p : list) delete p;
  }
};
Relays& TheRelays() {
  static Relays r;
  return r;
}

CVoiceChatAudioBrix& Fixed() {
  static CVoiceChatAudioBrix a(nullptr);
  return a;
}
CVoiceChatAudioBrix& Managed() {
  static CVoiceChatAudioBrix a(nullptr);
  return a;
}

// The wrapper is looked up again on each call, so the adapter follows whatever GetXAudio2Brix
// returns at that moment.
KELV::IKelvVoiceAudio* FromSoundManager() {
  XAudio2Brix* p = GetXAudio2Brix();
  if (p == nullptr) return nullptr;
  Managed().SetBrix(p);
  return &Managed();
}
KELV::IKelvVoiceAudio* FromFixed() { return &Fixed(); }

}  // namespace

int32_t CVoiceChatAudioBrix::GetState() { return m_pBrix != nullptr ? m_pBrix->GetState() : XAudio2Brix::kFailed; }

void CVoiceChatAudioBrix::AddListener(KELV::IKelvAudioLostAware* pListener) {
  if (m_pBrix == nullptr || pListener == nullptr) return;
  auto& l = TheRelays().list;
  // One relay per listener, otherwise it would hear of the same loss twice.
  for (CLostRelay* p : l)
    if (p->m_p == pListener) return;
  l.push_back(new CLostRelay(pListener));
  m_pBrix->AddLostListener(l.back());
}

void CVoiceChatAudioBrix::RemoveListener(KELV::IKelvAudioLostAware* pListener) {
  auto& l = TheRelays().list;
  for (auto it = l.begin(); it != l.end(); ++it) {
    if ((*it)->m_p != pListener) continue;
    // The relay is unhooked before it is deleted, or the wrapper would call a freed object at the
    // next loss.
    if (m_pBrix != nullptr) m_pBrix->RemoveLostListener(*it);
    delete *it;
    l.erase(it);
    return;
  }
}

bool CVoiceChatAudioBrix::TakeDeviceAdded() { return m_pBrix != nullptr && m_pBrix->TakeDeviceAdded(); }
bool CVoiceChatAudioBrix::TakeDeviceRemoved() { return m_pBrix != nullptr && m_pBrix->TakeDeviceRemoved(); }

HRESULT CVoiceChatAudioBrix::CreateVoice(uint32_t n, IXAudio2VoiceCallback* pCallback, IXAudio2SourceVoice** ppVoice) {
  if (m_pBrix == nullptr) return E_FAIL;
  // S_FALSE passes a SUCCEEDED test although ppVoice is not written here, so callers must tell it
  // from S_OK.
  if (!m_pBrix->IsRunning()) return S_FALSE;
  return m_pBrix->CreateIndexedSourceVoice(ppVoice, n, pCallback, nullptr, nullptr);
}

HRESULT CVoiceChatAudioBrix::SetVoiceVolume(IXAudio2SourceVoice* pVoice, float fVolume, uint32_t nOperationSet) {
  if (m_pBrix == nullptr || pVoice == nullptr) return E_FAIL;
  if (!m_pBrix->IsRunning()) return S_FALSE;
  return pVoice->SetVolume(fVolume, nOperationSet);
}

int32_t CVoiceChatAudioBrix::ReleaseVoice(uint32_t n) {
  // 1 reports that the slot was left untouched, 0 that the destroy call was made.
  if (m_pBrix == nullptr || !m_pBrix->IsRunning()) return 1;
  m_pBrix->DestroyIndexedSourceVoice(n);
  return 0;
}

float CVoiceChatAudioBrix::GetVoiceVolume() {
  COrv7SoundVolume* p = COrv7SoundVolume::Get();
  return p != nullptr ? p->m_afVolume[1] : 1.0f;
}

void InstallVoiceChatAudio() { KELV::KelvSetVoiceAudioSource(FromSoundManager); }

void InstallVoiceChatAudio(XAudio2Brix* pBrix) {
  // The adapter gets its wrapper before the source function can hand it out.
  Fixed().SetBrix(pBrix);
  KELV::KelvSetVoiceAudioSource(pBrix != nullptr ? FromFixed : nullptr);
}
