/*
 * Stands between the game and a real XAudio2 engine so that the engine can be replaced while
 * callers keep their voice pointers. Wrappers forward to the real voices only while the state is
 * kRunning. A critical error or a changed device count moves the state to kLost, and the next
 * Recover call tears down the real objects, creates a new engine (kRecreated), waits for a device
 * and refills the same wrappers before going back to kRunning. kFailed is final. The formats,
 * callbacks and output matrix recorded during normal calls are what the rebuild works from.
 */
#include "sound/XAudio2Brix.h"

#include <algorithm>
#include <cstring>

namespace {
// The voice chat's fixed format.
const WAVEFORMATEX kChatFormat = {WAVE_FORMAT_PCM, 1, 11000, 22000, 2, 16, 0};
// Extra format bytes kept of the main voice's format.
constexpr WORD kMaxFormatExtra = 64;

// Works on the real voice and nulls the caller's pointer through the reference, so the wrapper
// stays alive but empty and a second call does nothing. Stopping and flushing first drops the
// queued buffers before the voice goes.
void TearDown(IXAudio2SourceVoice*& p) {
  if (!p) return;
  p->Stop(0, 0);
  p->FlushSourceBuffers();
  p->DestroyVoice();
  p = nullptr;
}
}  // namespace

// Source voice wrapper.

bool XAudio2SourceVoiceBrix::Running() const { return m_pVoice && m_pOwner->IsRunning(); }
void XAudio2SourceVoiceBrix::GetVoiceDetails(XAUDIO2_VOICE_DETAILS*) {}
HRESULT XAudio2SourceVoiceBrix::SetOutputVoices(const XAUDIO2_VOICE_SENDS*) { return S_FALSE; }
HRESULT XAudio2SourceVoiceBrix::SetEffectChain(const XAUDIO2_EFFECT_CHAIN*) { return S_FALSE; }
HRESULT XAudio2SourceVoiceBrix::SetVolume(float f, UINT u) { return Running() ? m_pVoice->SetVolume(f, u) : S_FALSE; }
void XAudio2SourceVoiceBrix::GetVolume(float*) {}
HRESULT XAudio2SourceVoiceBrix::SetChannelVolumes(UINT, const float*, UINT) { return S_FALSE; }
void XAudio2SourceVoiceBrix::GetChannelVolumes(UINT, float*) {}
HRESULT XAudio2SourceVoiceBrix::SetOutputMatrix(IXAudio2Voice*, UINT uSrc, UINT uDst, const float* pLevels, UINT u) {
  if (!Running()) return S_FALSE;
  // The caller's destination is ignored, because it can only be a wrapper, which the real engine
  // does not know. Output goes to the real mastering voice.
  const HRESULT hr = m_pVoice->SetOutputMatrix(m_pOwner->GetRealMasteringVoice(), uSrc, uDst, pLevels, u);
  // Kept so that Recover can set the same levels on the rebuilt main voice.
  m_pOwner->RecordOutputMatrix(uSrc, uDst, pLevels, u);
  return hr;
}
void XAudio2SourceVoiceBrix::GetOutputMatrix(IXAudio2Voice*, UINT, UINT, float*) {}
void XAudio2SourceVoiceBrix::DestroyVoice() {
  // There is no running check here: a real voice must also go when the engine is already lost. The
  // wrapper itself is not deleted, as the owner's destructor does that.
  if (m_pVoice) m_pVoice->DestroyVoice();
  m_pVoice = nullptr;
  m_bDestroyed = true;
  // Without this, Recover would create a new real voice for a wrapper its user has given up.
  m_pOwner->Forget(this);
}
HRESULT XAudio2SourceVoiceBrix::Start(UINT a, UINT b) { return Running() ? m_pVoice->Start(a, b) : S_FALSE; }
HRESULT XAudio2SourceVoiceBrix::Stop(UINT a, UINT b) { return Running() ? m_pVoice->Stop(a, b) : S_FALSE; }
HRESULT XAudio2SourceVoiceBrix::SubmitSourceBuffer(const XAUDIO2_BUFFER* p, const void* w) {
  // While not running the buffer is dropped and S_OK returned, so no callback will follow for it.
  return Running() ? m_pVoice->SubmitSourceBuffer(p, w) : S_OK;
}
HRESULT XAudio2SourceVoiceBrix::FlushSourceBuffers() { return Running() ? m_pVoice->FlushSourceBuffers() : S_FALSE; }
HRESULT XAudio2SourceVoiceBrix::Discontinuity() { return S_FALSE; }
HRESULT XAudio2SourceVoiceBrix::ExitLoop(UINT) { return S_FALSE; }
void XAudio2SourceVoiceBrix::GetState(XAUDIO2_VOICE_STATE* p) {
  if (!p) return;
  // When not running the caller gets a zeroed state, so code that polls BuffersQueued sees an
  // empty queue instead of stale numbers.
  if (Running()) {
    m_pVoice->GetState(p);
    return;
  }
  *p = XAUDIO2_VOICE_STATE{};
}
HRESULT XAudio2SourceVoiceBrix::SetFrequencyRatio(float f, UINT) {
  // The operation set is ignored and the ratio takes effect at once, without waiting for
  // CommitChanges.
  return Running() ? m_pVoice->SetFrequencyRatio(f, XAUDIO2_COMMIT_NOW) : S_FALSE;
}
void XAudio2SourceVoiceBrix::GetFrequencyRatio(float*) {}
HRESULT XAudio2SourceVoiceBrix::SetSourceSampleRate(UINT) { return S_FALSE; }

// Mastering voice wrapper.

void XAudio2MasteringVoiceBrix::GetVoiceDetails(XAUDIO2_VOICE_DETAILS* p) {
  if (m_pVoice) m_pVoice->GetVoiceDetails(p);
}
HRESULT XAudio2MasteringVoiceBrix::SetVolume(float f, UINT u) {
  return m_pVoice && m_pOwner->IsRunning() ? m_pVoice->SetVolume(f, u) : S_FALSE;
}
void XAudio2MasteringVoiceBrix::DestroyVoice() {
  if (m_pVoice) m_pVoice->DestroyVoice();
  // Only the real voice goes. The owner keeps this wrapper and puts a new real voice in it when a
  // mastering voice is next created.
  m_pVoice = nullptr;
}

// Engine wrapper.

XAudio2Brix::XAudio2Brix(IXAudio2* pEngine) : m_pEngine(pEngine) {
  m_pCallback = new XAudio2Callback(this);
  if (m_pEngine) {
    m_pEngine->RegisterForCallbacks(m_pCallback);
    // This count is the baseline that CheckDeviceCount and Recover compare with.
    m_pEngine->GetDeviceCount(&m_uDeviceCount);
  }
  // A null engine gives kFailed, which neither MarkLost nor Recover ever leaves.
  m_nState.store(m_pEngine ? kRunning : kFailed);
}

XAudio2Brix::~XAudio2Brix() {
  // Source voices go first because they send to the mastering voice, which XAudio2 will not
  // destroy while something still feeds it. The wrappers are deleted last, once no real voice is
  // behind them.
  if (m_pMainVoice) TearDown(m_pMainVoice->m_pVoice);
  for (XAudio2SourceVoiceBrix* p : m_apIndexed)
    if (p) TearDown(p->m_pVoice);
  ReleaseEngine();
  for (XAudio2SourceVoiceBrix* p : m_allSources) delete p;
  for (XAudio2MasteringVoiceBrix* p : m_allMasters) delete p;
}

void XAudio2Brix::ReleaseEngine() {
  if (m_pMastering && m_pMastering->m_pVoice) {
    m_pMastering->m_pVoice->DestroyVoice();
    m_pMastering->m_pVoice = nullptr;
  }
  // The callback is unregistered before it is deleted, since the engine's thread could otherwise
  // still call it. Pointers are nulled on the way, so the destructor can run this again after a
  // failed Recover.
  if (m_pEngine && m_pCallback) m_pEngine->UnregisterForCallbacks(m_pCallback);
  delete m_pCallback;
  m_pCallback = nullptr;
  if (m_pEngine) m_pEngine->Release();
  m_pEngine = nullptr;
}

// XAudio2 must not be torn down from inside its own callback, so the work is left to Recover on
// the window thread.
void XAudio2Brix::XAudio2Callback::OnCriticalError(HRESULT) { m_pOwner->MarkLost(); }

void XAudio2Brix::MarkLost() {
  // Arrives on the engine's thread: one atomic step, and a failed wrapper stays failed.
  int32_t n = m_nState.load();
  // A failed exchange loads the current state into n, so the kFailed test is made afresh each
  // round. If n was 1 and another thread stored 4 meanwhile, n becomes 4 and the loop ends without
  // overwriting it.
  while (n != kFailed && !m_nState.compare_exchange_weak(n, kLost)) {
  }
}

IXAudio2MasteringVoice* XAudio2Brix::GetRealMasteringVoice() const { return m_pMastering ? m_pMastering->m_pVoice : nullptr; }

HRESULT XAudio2Brix::QueryInterface(REFIID riid, void** ppv) {
  return IsRunning() ? m_pEngine->QueryInterface(riid, ppv) : S_FALSE;
}
// The count does not control lifetime: Release never deletes the wrapper, even at zero, and both
// calls return 1 whatever the count is.
ULONG XAudio2Brix::AddRef() {
  if (IsRunning()) ++m_nRef;
  return 1;
}
ULONG XAudio2Brix::Release() {
  if (IsRunning() && m_nRef > 0) --m_nRef;
  return 1;
}
HRESULT XAudio2Brix::GetDeviceCount(UINT* p) { return IsRunning() ? m_pEngine->GetDeviceCount(p) : S_FALSE; }
HRESULT XAudio2Brix::GetDeviceDetails(UINT i, XAUDIO2_DEVICE_DETAILS* p) {
  return IsRunning() ? m_pEngine->GetDeviceDetails(i, p) : S_FALSE;
}
HRESULT XAudio2Brix::Initialize(UINT, UINT) { return S_FALSE; }
HRESULT XAudio2Brix::RegisterForCallbacks(IXAudio2EngineCallback* p) {
  return IsRunning() ? m_pEngine->RegisterForCallbacks(p) : S_FALSE;
}
void XAudio2Brix::UnregisterForCallbacks(IXAudio2EngineCallback* p) {
  if (IsRunning()) m_pEngine->UnregisterForCallbacks(p);
}

// Keeps the number of sends and their flags but points each one at the real mastering voice. The
// result refers to pStore's memory, so the vector must outlive it and stay unchanged until the
// voice is created.
XAUDIO2_VOICE_SENDS XAudio2Brix::ToRealSends(const XAUDIO2_VOICE_SENDS* pSendList,
                                             std::vector<XAUDIO2_SEND_DESCRIPTOR>* pStore) {
  pStore->clear();
  if (!pSendList || !pSendList->pSends) return XAUDIO2_VOICE_SENDS{0, nullptr};
  for (UINT i = 0; i < pSendList->SendCount; ++i)
    pStore->push_back(XAUDIO2_SEND_DESCRIPTOR{pSendList->pSends[i].Flags, GetRealMasteringVoice()});
  return XAUDIO2_VOICE_SENDS{static_cast<UINT>(pStore->size()), pStore->data()};
}

HRESULT XAudio2Brix::CreateSourceVoice(IXAudio2SourceVoice** pp, const WAVEFORMATEX* pFormat, UINT uFlags,
                                       float fRatio, IXAudio2VoiceCallback* pCallback,
                                       const XAUDIO2_VOICE_SENDS* pSendList, const XAUDIO2_EFFECT_CHAIN* pEffects) {
  if (!IsRunning()) return S_FALSE;
  if (!pp || !pFormat) return E_INVALIDARG;
  std::vector<XAUDIO2_SEND_DESCRIPTOR> store;
  const XAUDIO2_VOICE_SENDS sends = ToRealSends(pSendList, &store);
  // The format with its extra bytes (kept to a bound: the count comes from the caller).
  const WORD nExtra = std::min<WORD>(pFormat->cbSize, kMaxFormatExtra);
  // The format is a variable-length structure: 18 bytes of WAVEFORMATEX plus cbSize more. An
  // extensible format with cbSize 22 is stored as 40 bytes; a cbSize of 100 is cut to 64, giving
  // 82.
  m_mainFormat.assign(reinterpret_cast<const uint8_t*>(pFormat),
                      reinterpret_cast<const uint8_t*>(pFormat) + sizeof(WAVEFORMATEX) + nExtra);
  // The stored size field must match the bytes really kept, or the engine would read past the
  // vector during a rebuild.
  reinterpret_cast<WAVEFORMATEX*>(m_mainFormat.data())->cbSize = nExtra;
  m_uMainFlags = uFlags;
  m_fMainMaxRatio = fRatio;
  // Only the pointer is kept and it is used again after a loss, so the callback object must live
  // as long as the voice.
  m_pMainCallback = pCallback;
  IXAudio2SourceVoice* pReal = nullptr;
  // A null send list is passed on as null, which XAudio2 takes as the default route to the
  // mastering voice. An empty list would mean no output at all.
  const HRESULT hr = m_pEngine->CreateSourceVoice(&pReal, pFormat, uFlags, fRatio, pCallback,
                                                  pSendList ? &sends : nullptr, pEffects);
  // Success without a voice is turned into E_FAIL, so a succeeding hr from here on always comes
  // with a wrapper.
  if (FAILED(hr) || !pReal) return FAILED(hr) ? hr : E_FAIL;
  auto* w = new XAudio2SourceVoiceBrix(this, pReal);
  m_allSources.push_back(w);
  m_pMainVoice = w;
  *pp = w;
  return hr;
}

HRESULT XAudio2Brix::CreateSubmixVoice(IXAudio2Voice**, UINT, UINT, UINT, UINT, const XAUDIO2_VOICE_SENDS*,
                                       const XAUDIO2_EFFECT_CHAIN*) {
  return S_FALSE;
}

HRESULT XAudio2Brix::CreateMasteringVoice(IXAudio2MasteringVoice** pp, UINT uChannels, UINT uRate, UINT uFlags,
                                          UINT uDevice, const XAUDIO2_EFFECT_CHAIN* pEffects) {
  if (!IsRunning()) return S_FALSE;
  if (!pp) return E_INVALIDARG;
  IXAudio2MasteringVoice* pReal = nullptr;
  const HRESULT hr = m_pEngine->CreateMasteringVoice(&pReal, uChannels, uRate, uFlags, uDevice, pEffects);
  if (FAILED(hr) || !pReal) return FAILED(hr) ? hr : E_FAIL;
  // There is one mastering wrapper for the object's whole life. Later calls swap the real voice
  // inside it, so pointers handed out earlier stay valid.
  if (!m_pMastering) {
    m_pMastering = new XAudio2MasteringVoiceBrix(this, pReal);
    m_allMasters.push_back(m_pMastering);
  } else {
    if (m_pMastering->m_pVoice) m_pMastering->m_pVoice->DestroyVoice();
    m_pMastering->m_pVoice = pReal;
  }
  // Applies a volume that may have been set before any mastering voice existed.
  pReal->SetVolume(m_fMasterVolume, XAUDIO2_COMMIT_NOW);
  *pp = m_pMastering;
  return hr;
}

HRESULT XAudio2Brix::StartEngine() { return S_FALSE; }
void XAudio2Brix::StopEngine() {
  if (m_pEngine) m_pEngine->StopEngine();
}
HRESULT XAudio2Brix::CommitChanges(UINT u) { return IsRunning() ? m_pEngine->CommitChanges(u) : S_OK; }
void XAudio2Brix::GetPerformanceData(XAUDIO2_PERFORMANCE_DATA*) {}
void XAudio2Brix::SetDebugConfiguration(const XAUDIO2_DEBUG_CONFIGURATION*, void*) {}

void XAudio2Brix::SetMasterVolume(float fVolume) {
  // Stored even with no mastering voice, for CreateMasteringVoice to apply.
  m_fMasterVolume = fVolume;
  if (m_pMastering && m_pMastering->m_pVoice) m_pMastering->m_pVoice->SetVolume(fVolume, XAUDIO2_COMMIT_NOW);
}

void XAudio2Brix::CheckDeviceCount() {
  if (!m_pEngine || m_nState.load() == kFailed) return;
  UINT n = 0;
  if (FAILED(m_pEngine->GetDeviceCount(&n))) return;
  // The stored count is deliberately left old: Recover needs it to tell an added device from a
  // removed one. Going from 1 to 2 marks the loss here, and Recover then sets the added flag.
  if (n != m_uDeviceCount) MarkLost();
}

HRESULT XAudio2Brix::CreateIndexedSourceVoice(IXAudio2SourceVoice** pp, UINT uIndex, IXAudio2VoiceCallback* pCallback,
                                              const XAUDIO2_VOICE_SENDS* pSendList,
                                              const XAUDIO2_EFFECT_CHAIN* pEffects) {
  if (!IsRunning()) return S_FALSE;
  if (!pp || uIndex >= kIndexedVoices) return E_INVALIDARG;
  *pp = nullptr;
  // Recover rebuilds only slots that have a callback, so a voice made with a null one stays empty
  // after a loss.
  m_apIndexedCallbacks[uIndex] = pCallback;
  std::vector<XAUDIO2_SEND_DESCRIPTOR> store;
  const XAUDIO2_VOICE_SENDS sends = ToRealSends(pSendList, &store);
  IXAudio2SourceVoice* pReal = nullptr;
  const HRESULT hr =
      m_pEngine->CreateSourceVoice(&pReal, &kChatFormat, 0, 1.0f, pCallback, pSendList ? &sends : nullptr, pEffects);
  if (FAILED(hr) || !pReal) return FAILED(hr) ? hr : E_FAIL;
  auto* w = new XAudio2SourceVoiceBrix(this, pReal);
  m_allSources.push_back(w);
  m_apIndexed[uIndex] = w;
  *pp = w;
  return hr;
}

HRESULT XAudio2Brix::DestroyIndexedSourceVoice(UINT uIndex) {
  if (!IsRunning() || uIndex >= kIndexedVoices) return S_OK;
  if (XAudio2SourceVoiceBrix* w = m_apIndexed[uIndex]) {
    // The wrapper stays in m_allSources because callers may still hold it. With its real voice
    // gone, its calls do nothing.
    TearDown(w->m_pVoice);
    w->m_bDestroyed = true;
  }
  m_apIndexed[uIndex] = nullptr;
  m_apIndexedCallbacks[uIndex] = nullptr;
  return S_OK;
}

// Takes a destroyed wrapper out of everything Recover walks. The stored main format may stay,
// since it is used only while m_pMainVoice is set.
void XAudio2Brix::Forget(XAudio2SourceVoiceBrix* p) {
  if (m_pMainVoice == p) m_pMainVoice = nullptr;
  for (UINT i = 0; i < kIndexedVoices; ++i)
    if (m_apIndexed[i] == p) {
      m_apIndexed[i] = nullptr;
      m_apIndexedCallbacks[i] = nullptr;
    }
}

void XAudio2Brix::AddLostListener(IXAudio2LostAware* p) {
  // Listeners are not owned and must remove themselves before they die. Null and repeated entries
  // are ignored.
  if (p && std::find(m_listeners.begin(), m_listeners.end(), p) == m_listeners.end()) m_listeners.push_back(p);
}
void XAudio2Brix::RemoveLostListener(IXAudio2LostAware* p) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), p), m_listeners.end());
}

void XAudio2Brix::RecordOutputMatrix(UINT uSource, UINT uDestination, const float* pLevels, UINT uOperationSet) {
  m_uMatrixSource = uSource;
  m_uMatrixDestination = uDestination;
  m_uMatrixOperationSet = uOperationSet;
  // At most 12 levels are kept: 2 x 6 channels fit exactly, while 2 x 8 would be 16 and loses the
  // last four.
  const size_t n = std::min<size_t>(static_cast<size_t>(uSource) * uDestination, 12);
  std::fill(std::begin(m_afMatrix), std::end(m_afMatrix), 0.0f);
  if (pLevels) std::copy(pLevels, pLevels + n, m_afMatrix);
  // A null matrix clears the flag, so a rebuilt voice keeps XAudio2's default levels.
  m_bMatrixSet = pLevels != nullptr;
}

void XAudio2Brix::Recover() {
  int32_t nState = m_nState.load();
  if (nState != kLost && nState != kRecreated) return;
  // Walks a copy, because a listener may add or remove itself during the call and that would
  // invalidate the iterators. While waiting in kRecreated this runs on every call, so OnAudioLost
  // must tolerate repeats.
  for (IXAudio2LostAware* p : std::vector<IXAudio2LostAware*>(m_listeners)) p->OnAudioLost();

  if (nState == kLost) {
    if (m_pMainVoice) TearDown(m_pMainVoice->m_pVoice);
    for (XAudio2SourceVoiceBrix* p : m_apIndexed)
      if (p) TearDown(p->m_pVoice);
    ReleaseEngine();
    IXAudio2* pNew = nullptr;
    // COM must already be initialised on the calling thread.
    HRESULT hr = CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                                  reinterpret_cast<void**>(&pNew));
    if (SUCCEEDED(hr) && pNew) {
      hr = pNew->Initialize(0, XAUDIO2_ANY_PROCESSOR);
      if (FAILED(hr)) {
        pNew->Release();
        pNew = nullptr;
      }
    }
    if (!pNew) {
      // No further attempt follows, and the listeners get no OnAudioRestored.
      m_nState.store(kFailed);
      return;
    }
    m_pEngine = pNew;
    UINT n = 0;
    m_pEngine->GetDeviceCount(&n);
    // Compared with the count from before the loss: 2 then 1 sets the removed flag. An equal
    // count, as after a mere critical error, sets neither. The flags stay set until taken.
    if (n > m_uDeviceCount) m_bDeviceAdded = 1;
    if (n < m_uDeviceCount) m_bDeviceRemoved = 1;
    m_uDeviceCount = n;
    m_pCallback = new XAudio2Callback(this);
    m_pEngine->RegisterForCallbacks(m_pCallback);
    // A critical error of the new engine may already have marked it lost again.
    int32_t nExpected = kLost;
    m_nState.compare_exchange_strong(nExpected, kRecreated);
    // On success nExpected still holds kLost; on failure it holds the state that was found. In
    // that case the next call starts over with another new engine.
    if (nExpected != kLost) return;
  }

  // Waiting for a device: the count is read again each frame.
  UINT n = 0;
  m_pEngine->GetDeviceCount(&n);
  m_uDeviceCount = n;
  // The state stays kRecreated, so the next call skips the teardown and comes straight back to
  // this wait.
  if (n == 0) return;
  XAUDIO2_DEVICE_DETAILS details{};
  // Only the result counts: it shows whether device 0 answers yet. The details are not used.
  if (FAILED(m_pEngine->GetDeviceDetails(0, &details))) return;
  IXAudio2MasteringVoice* pMaster = nullptr;
  if (FAILED(m_pEngine->CreateMasteringVoice(&pMaster, XAUDIO2_DEFAULT_CHANNELS, 48000, 0, 0, nullptr)) || !pMaster)
    return;
  if (!m_pMastering) {
    m_pMastering = new XAudio2MasteringVoiceBrix(this, pMaster);
    m_allMasters.push_back(m_pMastering);
  } else {
    m_pMastering->m_pVoice = pMaster;
  }
  XAUDIO2_VOICE_DETAILS md{};
  pMaster->GetVoiceDetails(&md);

  XAUDIO2_SEND_DESCRIPTOR send{0, pMaster};
  XAUDIO2_VOICE_SENDS sends{1, &send};
  // Unlike the device steps above, a source voice that cannot be rebuilt is final and sets
  // kFailed.
  if (m_pMainVoice && !m_mainFormat.empty()) {
    IXAudio2SourceVoice* pReal = nullptr;
    if (FAILED(m_pEngine->CreateSourceVoice(&pReal, reinterpret_cast<const WAVEFORMATEX*>(m_mainFormat.data()),
                                            m_uMainFlags, m_fMainMaxRatio, m_pMainCallback, &sends, nullptr)) ||
        !pReal) {
      m_nState.store(kFailed);
      return;
    }
    // The new voice goes behind the old wrapper, so pointers held by callers work again. Buffers
    // queued before the loss are gone.
    m_pMainVoice->m_pVoice = pReal;
  }
  for (UINT i = 0; i < kIndexedVoices; ++i) {
    if (!m_apIndexedCallbacks[i] || !m_apIndexed[i]) continue;
    IXAudio2SourceVoice* pReal = nullptr;
    if (FAILED(m_pEngine->CreateSourceVoice(&pReal, &kChatFormat, 0, 1.0f, m_apIndexedCallbacks[i], &sends, nullptr)) ||
        !pReal) {
      m_nState.store(kFailed);
      return;
    }
    m_apIndexed[i]->m_pVoice = pReal;
  }
  if (m_pMainVoice && m_pMainVoice->m_pVoice) {
    if (md.InputChannels == 2 && m_bMatrixSet) {
      // The recorded entries only: never more than the 12 kept, whatever the channel counts.
      const size_t nAll = static_cast<size_t>(m_uMatrixSource) * m_uMatrixDestination;
      // Holds at least one element so that data() is usable when the product is zero. For 2 x 8
      // channels it has 16 levels, the first 12 from the record and the last four silent.
      std::vector<float> levels(std::max<size_t>(nAll, 1), 0.0f);
      std::copy(m_afMatrix, m_afMatrix + std::min<size_t>(nAll, 12), levels.begin());
      m_pMainVoice->m_pVoice->SetOutputMatrix(pMaster, m_uMatrixSource, m_uMatrixDestination, levels.data(),
                                              m_uMatrixOperationSet);
    }
    // Started on the real voice, because the wrapper's Start does nothing until the state is
    // kRunning. The indexed voices are left stopped.
    m_pMainVoice->m_pVoice->Start(0, 0);
  }
  for (IXAudio2LostAware* p : std::vector<IXAudio2LostAware*>(m_listeners)) p->OnAudioRestored();
  int32_t nExpected = kRecreated;
  // Moves to kRunning only if no critical error arrived during the rebuild; otherwise kLost stands
  // and the next call rebuilds again. Until this point wrapper calls made by listeners still do
  // nothing.
  m_nState.compare_exchange_strong(nExpected, kRunning);
}
