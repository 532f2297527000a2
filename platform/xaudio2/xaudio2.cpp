#include "xaudio2/xaudio2.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include "win32/sim.h"
#include "xaudio2/sim.h"

const CLSID CLSID_XAudio2 = {0x5A508685u, 0xA254, 0x4FBA, {0x9B, 0x82, 0x9A, 0x24, 0xB0, 0x03, 0x06, 0xAF}};
const IID IID_IXAudio2 = {0x8BCF1F58u, 0x9FE7, 0x4583, {0x8A, 0xC6, 0xE2, 0xAD, 0xC4, 0x65, 0xC8, 0xBB}};

namespace {

class CEngine;

struct State {
  std::recursive_mutex lock;
  bool bEnvRead = false;
  UINT uDevices = 1;
  bool bCreateFails = false, bInitFails = false, bSourceFails = false, bMasterFails = false;
  int nLiveEngines = 0, nEnginesCreated = 0, nNextId = 1;
  std::vector<CEngine*> engines;
  // Every voice made; kept to process end so records and stale pointers stay readable.
  std::vector<std::unique_ptr<class CVoice>> voices;
  size_t uFirstListed = 0;
  bool bReportAdded = false;
};
State& St() {
  static State s;
  return s;
}

void ReadEnvLocked(State& s) {
  if (s.bEnvRead) return;
  s.bEnvRead = true;
  if (const char* p = std::getenv("ORV_XAUDIO2_DEVICES")) s.uDevices = static_cast<UINT>(std::strtoul(p, nullptr, 0));
  if (const char* p = std::getenv("ORV_XAUDIO2_DISABLE")) s.bCreateFails = p[0] == '1';
}

class CVoice final : public IXAudio2MasteringVoice, public IXAudio2SourceVoice {
public:
  xaudio2sim::VoiceRecord rec;

  IXAudio2Voice* AsVoice() { return rec.bMastering ? static_cast<IXAudio2Voice*>(static_cast<IXAudio2MasteringVoice*>(this))
                                                   : static_cast<IXAudio2Voice*>(static_cast<IXAudio2SourceVoice*>(this)); }
  void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* p) override {
    if (!p) return;
    p->CreationFlags = rec.uFlags;
    p->InputChannels = rec.format.nChannels;
    p->InputSampleRate = rec.format.nSamplesPerSec;
  }
  HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS*) override { return S_OK; }
  HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN*) override { return S_OK; }
  HRESULT SetVolume(float f, UINT) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    rec.fVolume = f;
    return S_OK;
  }
  void GetVolume(float* p) override {
    if (p) *p = rec.fVolume;
  }
  HRESULT SetChannelVolumes(UINT, const float*, UINT) override { return S_OK; }
  void GetChannelVolumes(UINT n, float* p) override {
    for (UINT i = 0; p && i < n; ++i) p[i] = 1.0f;
  }
  HRESULT SetOutputMatrix(IXAudio2Voice*, UINT uSrc, UINT uDst, const float* pLevels, UINT) override {
    if (!pLevels || uSrc == 0 || uDst == 0 || uSrc > 64 || uDst > 64) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    rec.uMatrixSource = uSrc;
    rec.uMatrixDestination = uDst;
    rec.matrix.assign(pLevels, pLevels + uSrc * uDst);
    return S_OK;
  }
  void GetOutputMatrix(IXAudio2Voice*, UINT uSrc, UINT uDst, float* p) override {
    for (UINT i = 0; p && i < uSrc * uDst; ++i) p[i] = i < rec.matrix.size() ? rec.matrix[i] : 0.0f;
  }
  void DestroyVoice() override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    rec.bDestroyed = true;
    rec.bRunning = false;
    rec.uQueued = 0;
  }
  HRESULT Start(UINT, UINT) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    if (rec.bDestroyed) return XAUDIO2_E_INVALID_CALL;
    ++rec.nStarts;
    rec.bRunning = true;
    return S_OK;
  }
  HRESULT Stop(UINT, UINT) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    ++rec.nStops;
    rec.bRunning = false;
    return S_OK;
  }
  HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* pBuffer, const void*) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    if (!pBuffer || rec.bDestroyed || rec.bMastering) return XAUDIO2_E_INVALID_CALL;
    if (rec.uQueued >= XAUDIO2_MAX_QUEUED_BUFFERS) return XAUDIO2_E_INVALID_CALL;
    ++rec.nBuffers;
    rec.nBytes += pBuffer->AudioBytes;
    // Nothing is played: a running voice consumes a buffer at once.
    if (!rec.bRunning) ++rec.uQueued;
    return S_OK;
  }
  HRESULT FlushSourceBuffers() override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    rec.uQueued = 0;
    return S_OK;
  }
  HRESULT Discontinuity() override { return S_OK; }
  HRESULT ExitLoop(UINT) override { return S_OK; }
  void GetState(XAUDIO2_VOICE_STATE* p) override {
    if (!p) return;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    p->pCurrentBufferContext = nullptr;
    p->BuffersQueued = rec.uQueued;
    p->SamplesPlayed = 0;
  }
  HRESULT SetFrequencyRatio(float, UINT) override { return S_OK; }
  void GetFrequencyRatio(float* p) override {
    if (p) *p = 1.0f;
  }
  HRESULT SetSourceSampleRate(UINT) override { return S_OK; }
};

class CEngine final : public IXAudio2 {
public:
  CEngine() {
    ++St().nLiveEngines;
    ++St().nEnginesCreated;
    St().engines.push_back(this);
  }
  ~CEngine() override {
    State& s = St();
    --s.nLiveEngines;
    s.engines.erase(std::remove(s.engines.begin(), s.engines.end(), this), s.engines.end());
  }
  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IXAudio2) return E_NOINTERFACE;
    AddRef();
    *ppv = static_cast<IXAudio2*>(this);
    return S_OK;
  }
  ULONG AddRef() override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    return ++m_nRef;
  }
  ULONG Release() override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    const ULONG n = --m_nRef;
    if (n == 0) delete this;
    return n;
  }
  HRESULT GetDeviceCount(UINT* p) override {
    if (!p) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    *p = St().uDevices;
    return S_OK;
  }
  HRESULT GetDeviceDetails(UINT uIndex, XAUDIO2_DEVICE_DETAILS* p) override {
    if (!p) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    if (uIndex >= St().uDevices) return E_INVALIDARG;
    *p = XAUDIO2_DEVICE_DETAILS{};
    const char* pszName = "Headless output";
    for (int i = 0; pszName[i]; ++i) p->DisplayName[i] = static_cast<WCHAR>(pszName[i]);
    p->DeviceID[0] = static_cast<WCHAR>('0' + uIndex % 10);
    p->Role = uIndex == 0 ? 0xFu : 0u;
    p->OutputFormat = WAVEFORMATEX{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
    return S_OK;
  }
  HRESULT Initialize(UINT, UINT) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    if (St().bInitFails) return E_FAIL;
    m_bInitialised = true;
    return S_OK;
  }
  HRESULT RegisterForCallbacks(IXAudio2EngineCallback* p) override {
    if (!p) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    if (std::find(m_callbacks.begin(), m_callbacks.end(), p) == m_callbacks.end()) m_callbacks.push_back(p);
    return S_OK;
  }
  void UnregisterForCallbacks(IXAudio2EngineCallback* p) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    m_callbacks.erase(std::remove(m_callbacks.begin(), m_callbacks.end(), p), m_callbacks.end());
  }
  HRESULT CreateSourceVoice(IXAudio2SourceVoice** pp, const WAVEFORMATEX* pFormat, UINT uFlags, float fRatio,
                            IXAudio2VoiceCallback* pCallback, const XAUDIO2_VOICE_SENDS*,
                            const XAUDIO2_EFFECT_CHAIN*) override {
    if (!pp || !pFormat || pFormat->nChannels == 0 || pFormat->nSamplesPerSec == 0) return E_INVALIDARG;
    *pp = nullptr;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    if (!m_bInitialised || St().bSourceFails) return E_FAIL;
    CVoice* v = Make(false);
    v->rec.format = *pFormat;
    v->rec.uFlags = uFlags;
    v->rec.fMaxFrequencyRatio = fRatio;
    v->rec.pCallback = pCallback;
    *pp = v;
    return S_OK;
  }
  HRESULT CreateSubmixVoice(IXAudio2Voice**, UINT, UINT, UINT, UINT, const XAUDIO2_VOICE_SENDS*,
                            const XAUDIO2_EFFECT_CHAIN*) override {
    return E_NOTIMPL;
  }
  HRESULT CreateMasteringVoice(IXAudio2MasteringVoice** pp, UINT uChannels, UINT uRate, UINT uFlags, UINT uDevice,
                               const XAUDIO2_EFFECT_CHAIN*) override {
    if (!pp) return E_INVALIDARG;
    *pp = nullptr;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    if (!m_bInitialised || St().bMasterFails || uDevice >= St().uDevices) return E_FAIL;
    CVoice* v = Make(true);
    const WORD nCh = static_cast<WORD>(uChannels ? uChannels : 2);
    const DWORD nRate = uRate ? uRate : 48000;
    v->rec.format = WAVEFORMATEX{WAVE_FORMAT_PCM, nCh, nRate, nRate * nCh * 2, static_cast<WORD>(nCh * 2), 16, 0};
    v->rec.uFlags = uFlags;
    v->rec.uDevice = uDevice;
    *pp = v;
    return S_OK;
  }
  HRESULT StartEngine() override { return S_OK; }
  void StopEngine() override {}
  HRESULT CommitChanges(UINT) override { return S_OK; }
  void GetPerformanceData(XAUDIO2_PERFORMANCE_DATA* p) override {
    if (p) *p = XAUDIO2_PERFORMANCE_DATA{};
  }
  void SetDebugConfiguration(const XAUDIO2_DEBUG_CONFIGURATION*, void*) override {}

  std::vector<IXAudio2EngineCallback*> Callbacks() {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    return m_callbacks;
  }

private:
  CVoice* Make(bool bMastering) {
    State& s = St();
    s.voices.push_back(std::make_unique<CVoice>());
    CVoice* v = s.voices.back().get();
    v->rec.nId = s.nNextId++;
    v->rec.bMastering = bMastering;
    return v;
  }
  ULONG m_nRef = 1;
  bool m_bInitialised = false;
  std::vector<IXAudio2EngineCallback*> m_callbacks;
};

void ExitReport() {
  int nStarted = 0, nVoices = 0;
  uint64_t nBuffers = 0, nBytes = 0;
  {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    for (auto& v : St().voices) {
      if (v->rec.bMastering) continue;
      ++nVoices;
      if (v->rec.nStarts > 0) ++nStarted;
      nBuffers += v->rec.nBuffers;
      nBytes += v->rec.nBytes;
    }
  }
  std::fprintf(stderr, "[xaudio2] source voices made: %d, started: %d, buffers submitted: %llu (%llu bytes)\n",
               nVoices, nStarted, static_cast<unsigned long long>(nBuffers), static_cast<unsigned long long>(nBytes));
}

HRESULT CreateEngine(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  {
    State& s = St();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    ReadEnvLocked(s);
    if (s.bCreateFails) return REGDB_E_CLASSNOTREG;
    if (!s.bReportAdded) {
      s.bReportAdded = true;
      win32sim::AddExitReport(ExitReport);
    }
  }
  auto* p = new CEngine();
  const HRESULT hr = p->QueryInterface(riid, ppv);
  p->Release();
  return hr;
}

struct Registrar {
  Registrar() { com::RegisterClass(CLSID_XAudio2, CreateEngine); }
} g_registrar;

}  // namespace

namespace xaudio2sim {
void SetDeviceCount(UINT u) {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  ReadEnvLocked(St());
  St().uDevices = u;
}
UINT DeviceCount() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  ReadEnvLocked(St());
  return St().uDevices;
}
void SetCreateFails(bool b) {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  ReadEnvLocked(St());
  St().bCreateFails = b;
}
void SetInitializeFails(bool b) {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  St().bInitFails = b;
}
void SetSourceVoiceFails(bool b) {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  St().bSourceFails = b;
}
void SetMasteringVoiceFails(bool b) {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  St().bMasterFails = b;
}
void RaiseCriticalError() {
  std::vector<IXAudio2EngineCallback*> all;
  {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    for (CEngine* e : St().engines) {
      auto c = e->Callbacks();
      all.insert(all.end(), c.begin(), c.end());
    }
  }
  std::thread t([all]() {
    for (IXAudio2EngineCallback* c : all) c->OnCriticalError(XAUDIO2_E_DEVICE_INVALIDATED);
  });
  t.join();
}
int LiveEngines() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  return St().nLiveEngines;
}
int EnginesCreated() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  return St().nEnginesCreated;
}
std::vector<VoiceRecord> Voices() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  std::vector<VoiceRecord> out;
  for (size_t i = St().uFirstListed; i < St().voices.size(); ++i) out.push_back(St().voices[i]->rec);
  return out;
}
const VoiceRecord* Find(const IXAudio2Voice* p) {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  for (auto& v : St().voices)
    if (v->AsVoice() == p) return &v->rec;
  return nullptr;
}
int VoicesStarted() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  int n = 0;
  for (size_t i = St().uFirstListed; i < St().voices.size(); ++i)
    if (!St().voices[i]->rec.bMastering && St().voices[i]->rec.nStarts > 0) ++n;
  return n;
}
uint64_t BuffersSubmitted() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  uint64_t n = 0;
  for (size_t i = St().uFirstListed; i < St().voices.size(); ++i) n += St().voices[i]->rec.nBuffers;
  return n;
}
void Reset() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  State& s = St();
  s.uDevices = 1;
  s.bCreateFails = s.bInitFails = s.bSourceFails = s.bMasterFails = false;
  s.nEnginesCreated = 0;
  s.uFirstListed = s.voices.size();
}
}  // namespace xaudio2sim
