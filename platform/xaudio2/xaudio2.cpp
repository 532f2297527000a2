/*
 * Plays queued 16-bit PCM in software. CreateEngine makes an engine, the engine makes voices once
 * Initialize has succeeded, and callers queue buffers on source voices. After each window pump
 * OnFrame works out a frame count, and RunPass mixes one engine's running voices into samples that
 * go to TakeMix and, if a path is set, to a WAV file. One State behind a recursive mutex holds the
 * engines, voices, test knobs and totals. Buffer-end callbacks are collected under that lock and
 * made after it is released.
 */
#include "xaudio2/xaudio2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "win32/sim.h"
#include "xaudio2/sim.h"

const CLSID CLSID_XAudio2 = {0x5A508685u, 0xA254, 0x4FBA, {0x9B, 0x82, 0x9A, 0x24, 0xB0, 0x03, 0x06, 0xAF}};
const IID IID_IXAudio2 = {0x8BCF1F58u, 0x9FE7, 0x4583, {0x8A, 0xC6, 0xE2, 0xAD, 0xC4, 0x65, 0xC8, 0xBB}};

namespace {

class CEngine;

struct State {
  // Recursive because code holding it calls methods that lock again: RaiseCriticalError calls
  // Callbacks on each engine this way.
  std::recursive_mutex lock;
  bool bEnvRead = false;
  UINT uDevices = 1;
  bool bCreateFails = false, bInitFails = false, bSourceFails = false, bMasterFails = false;
  int nLiveEngines = 0, nEnginesCreated = 0, nNextId = 1;
  // Not owned: each engine adds itself when constructed and removes itself when destroyed. The
  // order is that of creation, which MixingEngine relies on to pick the first.
  std::vector<CEngine*> engines;
  // Every voice made; kept to process end so records and stale pointers stay readable.
  std::vector<std::unique_ptr<class CVoice>> voices;
  // Index of the first voice that Voices, VoicesStarted and BuffersSubmitted look at. Reset moves
  // it to the end of the list instead of erasing voices.
  size_t uFirstListed = 0;
  bool bReportAdded = false;
  // The mix: frames a pass (rate / frames a second of the frame clock) with the remainder carried,
  // the mix of the passes since the last TakeMix (bounded), and the WAV file of ORV_XAUDIO2_WAV.
  bool bHookAdded = false;
  uint32_t uCarry = 0;
  uint64_t nPasses = 0, nFramesMixed = 0;
  // Interleaved samples waiting for TakeMix. A pass that would exceed the limit is left out whole,
  // not cut: for 48000 Hz stereo the limit is 192000 samples.
  std::vector<int16_t> taken;
  std::string wavPath;
  std::FILE* pWav = nullptr;
  bool bWavFailed = false;
  uint64_t nWavFrames = 0;
  // Channel count and rate are fixed when the file is opened; a pass with a different channel
  // count is not written.
  WORD nWavChannels = 0;
  DWORD nWavRate = 0;
  int nPeak = 0;
  // The float sum of one pass, kept here so that its memory is reused by the next.
  std::vector<float> accum;
};
State& St() {
  static State s;
  return s;
}

void ReadEnvLocked(State& s) {
  if (s.bEnvRead) return;
  s.bEnvRead = true;
  // Base 0 takes decimal, 0x hexadecimal and 0-prefixed octal; text that is not a number gives 0
  // devices.
  if (const char* p = std::getenv("ORV_XAUDIO2_DEVICES")) s.uDevices = static_cast<UINT>(std::strtoul(p, nullptr, 0));
  if (const char* p = std::getenv("ORV_XAUDIO2_DISABLE")) s.bCreateFails = p[0] == '1';
  if (const char* p = std::getenv("ORV_XAUDIO2_WAV")) s.wavPath = p;
}

// A queued buffer: the stand-in keeps its own copy of the samples, so the caller's memory may go
// at once; the play and loop regions in frames.
struct Queued {
  std::vector<int16_t> samples;
  UINT uFlags = 0;
  // Both ranges are half-open: uEnd and uLoopEnd are the first frames not played. Without a loop,
  // the loop range stays 0 to 0.
  uint64_t uBegin = 0, uEnd = 0, uLoopBegin = 0, uLoopEnd = 0;
  UINT uLoopsLeft = 0;
  void* pContext = nullptr;
  // Set by Settle once a pass reaches the buffer; FlushSourceBuffers keeps a front buffer that has
  // it.
  bool bStarted = false;
};

// Writes the low byte first, as RIFF wants, whatever the byte order of the machine.
void Put16(std::FILE* f, uint16_t v) {
  const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
// The RIFF header of 16-bit PCM with the data size so far (rewritten after every pass, so the
// file is whole however the process ends).
void WriteWavHeader(State& s) {
  std::FILE* f = s.pWav;
  const uint64_t uData64 = s.nWavFrames * s.nWavChannels * 2;
  // The RIFF size field holds 36 + uData, and 0xFFFFFFDB is 0xFFFFFFFF - 36, the largest data size
  // for which that sum still fits in 32 bits.
  const uint32_t uData = uData64 > 0xFFFFFFDBu ? 0xFFFFFFDBu : static_cast<uint32_t>(uData64);
  // The header is 44 bytes whatever its values, so rewriting it in place never touches the samples
  // behind it.
  std::fseek(f, 0, SEEK_SET);
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + uData);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, WAVE_FORMAT_PCM);
  Put16(f, s.nWavChannels);
  Put32(f, s.nWavRate);
  Put32(f, s.nWavRate * s.nWavChannels * 2);
  Put16(f, static_cast<uint16_t>(s.nWavChannels * 2));
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, uData);
  // Returns to the end so that the next pass's samples are appended.
  std::fseek(f, 0, SEEK_END);
}

// One class serves both voice kinds, with rec.bMastering telling them apart, and a single set of
// overrides answers both interfaces. State owns the objects; callers only hold interface pointers.
class CVoice final : public IXAudio2MasteringVoice, public IXAudio2SourceVoice {
public:
  xaudio2sim::VoiceRecord rec;
  CEngine* pEngine = nullptr;
  std::deque<Queued> queue;
  // Keeps a fraction, because a resampled voice rarely lands on whole frames.
  double dPos = 0;  // frames into the front buffer
  float fRatio = 1.0f;
  // Empty until SetChannelVolumes is called; a missing entry counts as 1.0.
  std::vector<float> channelVolumes;
  bool bDefaultOutput = true;  // sends to the engine's mastering voice

  // IXAudio2Voice is reached through two bases, so a direct cast would be ambiguous and the two
  // paths can give different addresses. This takes the path of the interface the engine handed
  // out, which is what Find compares with.
  IXAudio2Voice* AsVoice() { return rec.bMastering ? static_cast<IXAudio2Voice*>(static_cast<IXAudio2MasteringVoice*>(this))
                                                   : static_cast<IXAudio2Voice*>(static_cast<IXAudio2SourceVoice*>(this)); }
  void GetVoiceDetails(XAUDIO2_VOICE_DETAILS* p) override {
    if (!p) return;
    p->CreationFlags = rec.uFlags;
    p->InputChannels = rec.format.nChannels;
    p->InputSampleRate = rec.format.nSamplesPerSec;
  }
  HRESULT SetOutputVoices(const XAUDIO2_VOICE_SENDS* p) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    // No sends: the voice is heard nowhere; null: the mastering voice.
    bDefaultOutput = !p || p->SendCount > 0;
    return S_OK;
  }
  HRESULT SetEffectChain(const XAUDIO2_EFFECT_CHAIN*) override { return S_OK; }
  HRESULT SetVolume(float f, UINT) override {
    // A NaN or infinity here would spread into the sum of all voices, so it is refused and the old
    // volume stays.
    if (!std::isfinite(f)) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    rec.fVolume = f;
    return S_OK;
  }
  void GetVolume(float* p) override {
    if (p) *p = rec.fVolume;
  }
  HRESULT SetChannelVolumes(UINT n, const float* p, UINT) override {
    if (!p || n != rec.format.nChannels) return E_INVALIDARG;
    for (UINT i = 0; i < n; ++i)
      if (!std::isfinite(p[i])) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    channelVolumes.assign(p, p + n);
    return S_OK;
  }
  void GetChannelVolumes(UINT n, float* p) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    for (UINT i = 0; p && i < n; ++i) p[i] = i < channelVolumes.size() ? channelVolumes[i] : 1.0f;
  }
  // The level from source channel c to destination channel d lies at d * uSrc + c. All checks come
  // before any change, so a refused call keeps the previous matrix. The destination voice is
  // ignored.
  HRESULT SetOutputMatrix(IXAudio2Voice*, UINT uSrc, UINT uDst, const float* pLevels, UINT) override {
    // With both sides at most 64 the product is at most 4096, so uSrc * uDst cannot overflow in
    // the loop and the copy below.
    if (!pLevels || uSrc == 0 || uDst == 0 || uSrc > 64 || uDst > 64) return E_INVALIDARG;
    for (UINT i = 0; i < uSrc * uDst; ++i)
      if (!std::isfinite(pLevels[i])) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    rec.uMatrixSource = uSrc;
    rec.uMatrixDestination = uDst;
    rec.matrix.assign(pLevels, pLevels + uSrc * uDst);
    return S_OK;
  }
  void GetOutputMatrix(IXAudio2Voice*, UINT uSrc, UINT uDst, float* p) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    for (UINT i = 0; p && i < uSrc * uDst; ++i) p[i] = i < rec.matrix.size() ? rec.matrix[i] : 0.0f;
  }
  // Only marks the voice and empties its queue; the object stays in State::voices, so its record
  // can still be read. The dropped buffers get no OnBufferEnd.
  void DestroyVoice() override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    rec.bDestroyed = true;
    rec.bRunning = false;
    rec.uQueued = 0;
    queue.clear();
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
    // The queue and position are kept, so a later Start goes on from the same place.
    rec.bRunning = false;
    return S_OK;
  }
  HRESULT SubmitSourceBuffer(const XAUDIO2_BUFFER* pBuffer, const void*) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    if (!pBuffer || rec.bDestroyed || rec.bMastering) return XAUDIO2_E_INVALID_CALL;
    if (queue.size() >= XAUDIO2_MAX_QUEUED_BUFFERS) return XAUDIO2_E_INVALID_CALL;
    if (pBuffer->AudioBytes > 0 && !pBuffer->pAudioData) return XAUDIO2_E_INVALID_CALL;
    const WAVEFORMATEX& f = rec.format;
    // A buffer in any other format is still queued and counted, but with no samples and an empty
    // play region.
    const bool bPcm = f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample == 16 && f.nChannels > 0;
    Queued q;
    q.uFlags = pBuffer->Flags;
    q.pContext = pBuffer->pContext;
    if (bPcm) {
      // The division drops an incomplete last frame: 10 bytes of stereo make 2 frames.
      const uint64_t uFrames = pBuffer->AudioBytes / (2u * f.nChannels);
      // Regions are checked against the buffer: a play or loop region past its end is refused.
      const uint64_t uBegin = pBuffer->PlayBegin;
      // A PlayLength of 0 means up to the end of the buffer. With 100 frames and PlayBegin 40 that
      // gives 40 to 100, while a PlayLength of 70 would end at 110 and is refused. The sums are
      // 64-bit, so large values do not wrap round and pass the check.
      const uint64_t uEnd = pBuffer->PlayLength ? uBegin + pBuffer->PlayLength : uFrames;
      if (uBegin > uFrames || uEnd > uFrames || uEnd < uBegin) return XAUDIO2_E_INVALID_CALL;
      if (pBuffer->LoopCount > 0) {
        const uint64_t uLoopBegin = pBuffer->LoopBegin;
        const uint64_t uLoopEnd = pBuffer->LoopLength ? uLoopBegin + pBuffer->LoopLength : uEnd;
        // The loop must lie inside the play region and hold at least one frame. An empty loop
        // would leave Settle subtracting zero without ever moving on.
        if (uLoopBegin < uBegin || uLoopEnd > uEnd || uLoopEnd <= uLoopBegin) return XAUDIO2_E_INVALID_CALL;
        if (pBuffer->LoopCount > XAUDIO2_MAX_LOOP_COUNT && pBuffer->LoopCount != XAUDIO2_LOOP_INFINITE)
          return XAUDIO2_E_INVALID_CALL;
        q.uLoopBegin = uLoopBegin;
        q.uLoopEnd = uLoopEnd;
        q.uLoopsLeft = pBuffer->LoopCount;
      }
      q.uBegin = uBegin;
      q.uEnd = uEnd;
      q.samples.resize(static_cast<size_t>(uFrames) * f.nChannels);
      if (!q.samples.empty()) std::memcpy(q.samples.data(), pBuffer->pAudioData, q.samples.size() * 2);
    }
    // Reached only when every check has passed, so refused buffers do not enter the totals.
    ++rec.nBuffers;
    rec.nBytes += pBuffer->AudioBytes;
    // With nothing queued, the position starts at this buffer; otherwise Settle sets it when the
    // buffer comes to the front.
    if (queue.empty()) dPos = static_cast<double>(q.uBegin);
    queue.push_back(std::move(q));
    rec.uQueued = static_cast<UINT>(queue.size());
    return S_OK;
  }
  // Removes buffers from the back. With three queued, one is left if the front has started and
  // none if it has not. The removed buffers get no callback.
  HRESULT FlushSourceBuffers() override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    // The buffer now playing stays.
    while (queue.size() > (queue.empty() || !queue.front().bStarted ? 0u : 1u)) queue.pop_back();
    rec.uQueued = static_cast<UINT>(queue.size());
    return S_OK;
  }
  HRESULT Discontinuity() override { return S_OK; }
  HRESULT ExitLoop(UINT) override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    // Only the front buffer is affected: it plays on past its loop end to uEnd, and then the next
    // one follows.
    if (!queue.empty()) queue.front().uLoopsLeft = 0;
    return S_OK;
  }
  void GetState(XAUDIO2_VOICE_STATE* p) override {
    if (!p) return;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    p->pCurrentBufferContext = queue.empty() ? nullptr : queue.front().pContext;
    p->BuffersQueued = static_cast<UINT>(queue.size());
    p->SamplesPlayed = rec.nSamplesPlayed;
  }
  HRESULT SetFrequencyRatio(float f, UINT) override {
    if (!std::isfinite(f)) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    // The upper bound is itself raised to at least 1/1024, since std::clamp needs its low bound
    // not to exceed its high one. With a maximum of 2, a ratio of 5 becomes 2 and a ratio of 0
    // becomes 1/1024, so playback keeps moving.
    fRatio = std::clamp(f, 1.0f / 1024.0f, std::max(1.0f / 1024.0f, rec.fMaxFrequencyRatio));
    return S_OK;
  }
  void GetFrequencyRatio(float* p) override {
    if (p) *p = fRatio;
  }
  HRESULT SetSourceSampleRate(UINT u) override {
    if (u < 1000 || u > 200000) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> g(St().lock);
    rec.format.nSamplesPerSec = u;
    return S_OK;
  }

  // Moves the position past loop ends and finished buffers (the next goes on where the last left
  // off), so it lies inside the front buffer's region; the ends are added to ends.
  void Settle(std::vector<std::pair<void*, bool>>* ends) {
    // Loops because one step can pass several short loops or whole buffers at a high ratio.
    while (!queue.empty()) {
      Queued& f = queue.front();
      f.bStarted = true;
      if (f.uLoopsLeft > 0 && dPos >= static_cast<double>(f.uLoopEnd)) {
        // Subtracts the loop length instead of jumping to the loop's start, which keeps the
        // overshoot: in a loop from 10 to 20, position 23.5 becomes 13.5.
        dPos -= static_cast<double>(f.uLoopEnd - f.uLoopBegin);
        if (f.uLoopsLeft != XAUDIO2_LOOP_INFINITE) --f.uLoopsLeft;
        continue;
      }
      if (dPos < static_cast<double>(f.uEnd)) break;
      // The overshoot carries into the next buffer so that joined buffers keep their timing:
      // position 100.25 in a buffer ending at 100 starts the next one at its uBegin + 0.25.
      const double dOver = dPos - static_cast<double>(f.uEnd);
      ends->emplace_back(f.pContext, (f.uFlags & XAUDIO2_END_OF_STREAM) != 0);
      queue.pop_front();
      dPos = queue.empty() ? 0.0 : static_cast<double>(queue.front().uBegin) + dOver;
    }
  }

  // Mixes uFrames frames at uRate into out (uOutChannels interleaved); the callbacks to make are
  // added to ends (buffer contexts; the flag tells a stream end).
  void MixInto(float* out, UINT uFrames, UINT uRate, UINT uOutChannels, std::vector<std::pair<void*, bool>>* ends) {
    const UINT nCh = rec.format.nChannels;
    // A voice left out here does not advance either: its queue and position wait until it is heard
    // again.
    if (!rec.bRunning || rec.bDestroyed || !bDefaultOutput || nCh == 0 || rec.format.wBitsPerSample != 16) return;
    // Source frames per output frame: 44100 Hz at ratio 1 into 48000 Hz gives 0.91875.
    const double dStep = static_cast<double>(rec.format.nSamplesPerSec) * fRatio / uRate;
    // Levels: the output matrix (destination-major), else mono to every channel and channel c to c.
    float levels[2 * 8];
    // The table has room for two source channels and eight outputs; the limits here and in the
    // mixing loop must match it.
    for (UINT d = 0; d < uOutChannels && d < 8; ++d)
      for (UINT c = 0; c < nCh && c < 2; ++c) {
        float f;
        // A matrix is used only if its shape fits both this voice and the mastering voice, so one
        // set for another layout falls back to the default levels.
        if (rec.uMatrixSource == nCh && rec.uMatrixDestination == uOutChannels && !rec.matrix.empty())
          f = rec.matrix[d * nCh + c];
        else
          f = nCh == 1 ? 1.0f : (c == d ? 1.0f : 0.0f);
        const float fChannel = c < channelVolumes.size() ? channelVolumes[c] : 1.0f;
        levels[d * 2 + c] = f * fChannel * rec.fVolume;
      }
    // Needed before the first sample: the front buffer may be empty or already played out.
    // Afterwards dPos lies inside its region, which the sample indexing below relies on.
    Settle(ends);
    for (UINT i = 0; i < uFrames && !queue.empty(); ++i) {
      const Queued& q = queue.front();
      const uint64_t k = static_cast<uint64_t>(dPos);
      const float t = static_cast<float>(dPos - static_cast<double>(k));
      const uint64_t uLast = (q.uLoopsLeft > 0 ? q.uLoopEnd : q.uEnd) - 1;
      // The second frame for interpolation must stay inside the region. At the end of a loop it is
      // the loop's first frame: position 19.5 in a loop from 10 to 20 blends frames 19 and 10
      // equally. At the end of the play region the last frame is used twice.
      const uint64_t k1 = k + 1 <= uLast ? k + 1 : (q.uLoopsLeft > 0 ? q.uLoopBegin : uLast);
      for (UINT c = 0; c < nCh && c < 2; ++c) {
        const float a = q.samples[k * nCh + c], b = q.samples[k1 * nCh + c];
        const float v = (a + (b - a) * t) * (1.0f / 32768.0f);
        for (UINT d = 0; d < uOutChannels && d < 8; ++d) out[i * uOutChannels + d] += v * levels[d * 2 + c];
      }
      // Counts output frames, so it advances at the mastering rate whatever the voice's own rate
      // and ratio.
      ++rec.nSamplesPlayed;
      dPos += dStep;
      Settle(ends);
    }
    rec.uQueued = static_cast<UINT>(queue.size());
  }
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
    // Deleting under the guard works because the mutex belongs to State, not to this object, and
    // so is still there to unlock.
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
    // The structure was cleared just above and the copy leaves out the terminator, so the name
    // ends at the zero already there.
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
    // A second registration of the same callback is accepted but not added, so RaiseCriticalError
    // calls it once for this engine.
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
    v->pEngine = this;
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
    // Zero picks the default of 2 channels or 48000 Hz. The other fields follow from these: 2
    // channels of 2 bytes make 4 bytes a frame and 192000 bytes a second.
    const WORD nCh = static_cast<WORD>(uChannels ? uChannels : 2);
    const DWORD nRate = uRate ? uRate : 48000;
    v->rec.format = WAVEFORMATEX{WAVE_FORMAT_PCM, nCh, nRate, nRate * nCh * 2, static_cast<WORD>(nCh * 2), 16, 0};
    v->rec.uFlags = uFlags;
    v->rec.uDevice = uDevice;
    v->pEngine = this;
    *pp = v;
    return S_OK;
  }
  HRESULT StartEngine() override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    m_bStopped = false;
    return S_OK;
  }
  void StopEngine() override {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    // MixingEngine passes over a stopped engine, so its voices keep their positions until
    // StartEngine, and another engine may be mixed meanwhile.
    m_bStopped = true;
  }
  HRESULT CommitChanges(UINT) override { return S_OK; }
  void GetPerformanceData(XAUDIO2_PERFORMANCE_DATA* p) override {
    if (p) *p = XAUDIO2_PERFORMANCE_DATA{};
  }
  void SetDebugConfiguration(const XAUDIO2_DEBUG_CONFIGURATION*, void*) override {}

  // Returns a copy, so the caller can make the calls after releasing the lock, even if a callback
  // unregisters itself.
  std::vector<IXAudio2EngineCallback*> Callbacks() {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    return m_callbacks;
  }
  bool Stopped() const { return m_bStopped; }

private:
  // Call with the lock held. Each voice has its own allocation, so pointers handed out stay valid
  // when the vector grows.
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
  bool m_bStopped = false;
  std::vector<IXAudio2EngineCallback*> m_callbacks;
};

// The engine's live mastering voice (the first made and not destroyed).
CVoice* Master(CEngine* e) {
  for (auto& v : St().voices)
    if (v->pEngine == e && v->rec.bMastering && !v->rec.bDestroyed) return v.get();
  return nullptr;
}

constexpr uint32_t kWavMaxSeconds = 1800;

// The engine whose passes are mixed: the first that runs and has a mastering voice.
CEngine* MixingEngine() {
  for (CEngine* p : St().engines)
    if (!p->Stopped() && Master(p)) return p;
  return nullptr;
}

void OpenWav(State& s, const CVoice& m) {
  // bWavFailed stops a path that could not be opened from being tried, and reported, again on
  // every pass.
  if (s.pWav || s.bWavFailed || s.wavPath.empty()) return;
  s.pWav = std::fopen(s.wavPath.c_str(), "wb");
  if (!s.pWav) {
    s.bWavFailed = true;
    std::fprintf(stderr, "[xaudio2] cannot write the mix to %s\n", s.wavPath.c_str());
    return;
  }
  s.nWavChannels = m.rec.format.nChannels;
  s.nWavRate = m.rec.format.nSamplesPerSec;
  WriteWavHeader(s);
}

// One processing pass of uFrames frames: every running source voice of the first live engine is
// mixed in creation order into its mastering voice, scaled by the mastering voice's volume and
// clamped to 16 bits.
void RunPassLocked(UINT uFrames, std::vector<std::pair<IXAudio2VoiceCallback*, std::pair<void*, bool>>>* calls) {
  // Needs the lock held. Callbacks are only added to calls, for RunPass to make later.
  State& s = St();
  CEngine* e = MixingEngine();
  if (!e || uFrames == 0) return;
  CVoice* m = Master(e);
  const UINT uCh = m->rec.format.nChannels, uRate = m->rec.format.nSamplesPerSec;
  s.accum.assign(static_cast<size_t>(uFrames) * uCh, 0.0f);
  std::vector<std::pair<void*, bool>> ends;
  for (auto& v : s.voices) {
    if (v->pEngine != e || v->rec.bMastering) continue;
    // The vector is reused for each voice; without clearing it, one voice's ends would be reported
    // to the next voice's callback.
    ends.clear();
    v->MixInto(s.accum.data(), uFrames, uRate, uCh, &ends);
    if (v->rec.pCallback)
      for (auto& end : ends) calls->emplace_back(v->rec.pCallback, end);
  }
  std::vector<int16_t> pcm(s.accum.size());
  for (size_t i = 0; i < pcm.size(); ++i) {
    // The sum can go beyond full scale: two voices at 0.8 make 1.6, which is clamped to 1.0 and
    // stored as 32767. The lowest stored value is -32767.
    const float f = std::clamp(s.accum[i] * m->rec.fVolume, -1.0f, 1.0f);
    pcm[i] = static_cast<int16_t>(std::lrintf(f * 32767.0f));
    s.nPeak = std::max(s.nPeak, std::abs(static_cast<int>(pcm[i])));
  }
  ++s.nPasses;
  s.nFramesMixed += uFrames;
  // What the tests take: at most two seconds of the mix.
  if (s.taken.size() + pcm.size() <= static_cast<size_t>(uRate) * uCh * 2) s.taken.insert(s.taken.end(), pcm.begin(), pcm.end());
  OpenWav(s, *m);
  // The file stops growing at kWavMaxSeconds of mix (a run left going must not fill the disk).
  if (s.pWav && uCh == s.nWavChannels && s.nWavFrames + uFrames > static_cast<uint64_t>(s.nWavRate) * kWavMaxSeconds) {
    std::fprintf(stderr, "[xaudio2] %s: %u s of mix written, the rest is not\n", s.wavPath.c_str(), kWavMaxSeconds);
    WriteWavHeader(s);
    std::fclose(s.pWav);
    s.pWav = nullptr;
    // Also keeps OpenWav from opening the path again in "wb" mode on the next pass, which would
    // erase what was written.
    s.bWavFailed = true;
  }
  // The file starts with the first pass that holds sound, so the frames that loading took before
  // it do not shift what a run writes.
  const bool bLeadingSilence = s.nWavFrames == 0 && std::all_of(pcm.begin(), pcm.end(), [](int16_t v) { return v == 0; });
  // Only silence before the first sound is skipped; once a frame is written, silent passes are
  // written too and keep the timing.
  if (s.pWav && uCh == s.nWavChannels && !bLeadingSilence) {
    if (s.nWavFrames == 0)
      std::fprintf(stderr, "[xaudio2] mix written to %s: %u Hz, %u channels, %u frames a pass, the first at window frame %u\n",
                   s.wavPath.c_str(), uRate, uCh, uFrames, win32sim::GetMostPumpedFrames());
    for (int16_t v : pcm) Put16(s.pWav, static_cast<uint16_t>(v));
    s.nWavFrames += uFrames;
    WriteWavHeader(s);
    // Passes the samples and the new header on to the system, so they do not wait in the stdio
    // buffer if the process ends abruptly.
    std::fflush(s.pWav);
  }
}

void RunPass(UINT uFrames) {
  std::vector<std::pair<IXAudio2VoiceCallback*, std::pair<void*, bool>>> calls;
  {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    RunPassLocked(uFrames, &calls);
  }
  // As the engine's thread would: the voices' callbacks outside the engine's lock.
  for (auto& [cb, end] : calls) {
    // A callback may call voice methods here, for instance to queue the next buffer; that buffer
    // is heard from the next pass on.
    cb->OnBufferEnd(end.first);
    if (end.second) cb->OnStreamEnd();
  }
}

// After each pump of the window's thread: one pass of the mastering rate over the frame clock's
// frames a second (the simulated clock's, else 60), the remainder carried to the next pass.
void OnFrame() {
  UINT uFrames = 0;
  {
    std::lock_guard<std::recursive_mutex> g(St().lock);
    State& s = St();
    CEngine* e = MixingEngine();
    if (!e) return;
    const uint32_t uHz = win32sim::GetSimulatedClock() ? win32sim::GetSimulatedClock() : 60u;
    const uint32_t uRate = Master(e)->rec.format.nSamplesPerSec;
    // At 48000 Hz and 144 frames a second, the passes are 333, 333 and 334 frames: the remainders
    // 48 and 96 are carried until they fill a whole frame. Without the carry the mix would fall
    // behind the clock.
    uFrames = (uRate + s.uCarry) / uHz;
    s.uCarry = (uRate + s.uCarry) % uHz;
  }
  // Called with the lock released, since RunPass makes the voices' callbacks. If this block still
  // held the recursive lock, they would run under it.
  RunPass(uFrames);
}

// Goes through every voice from the beginning of the list, so the totals include those made before
// a Reset.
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
  std::lock_guard<std::recursive_mutex> g(St().lock);
  State& s = St();
  std::fprintf(stderr, "[xaudio2] mixed %llu passes (%llu frames), peak %d\n", static_cast<unsigned long long>(s.nPasses),
               static_cast<unsigned long long>(s.nFramesMixed), s.nPeak);
  // Null when no file was opened, and also when the length limit has already closed it.
  if (s.pWav) {
    WriteWavHeader(s);
    std::fclose(s.pWav);
    s.pWav = nullptr;
    std::fprintf(stderr, "[xaudio2] %s: %llu frames\n", s.wavPath.c_str(), static_cast<unsigned long long>(s.nWavFrames));
  }
}

HRESULT CreateEngine(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  {
    State& s = St();
    std::lock_guard<std::recursive_mutex> g(s.lock);
    ReadEnvLocked(s);
    if (s.bCreateFails) return REGDB_E_CLASSNOTREG;
    // The report and the frame hook are added once, at the first creation that is not refused.
    // More engines share them; a second hook would run two passes a frame.
    if (!s.bReportAdded) {
      s.bReportAdded = true;
      win32sim::AddExitReport(ExitReport);
    }
    if (!s.bHookAdded) {
      s.bHookAdded = true;
      win32sim::AddFrameHook(OnFrame);
    }
  }
  auto* p = new CEngine();
  const HRESULT hr = p->QueryInterface(riid, ppv);
  // The engine starts with one reference and QueryInterface adds the caller's. Dropping the first
  // leaves the caller as sole owner, or deletes the engine when riid was not supported.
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
  // The environment is read first, or its value would replace u when the first engine is created.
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
  // Runs with the lock released. This thread waits in join, so if it held the lock, a callback
  // using the audio interfaces on the new thread would block forever; a recursive mutex helps only
  // within one thread.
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
// Searches all voices, including those from before a Reset. The record stays readable because
// voices are never erased, but its fields go on changing as the voice is used.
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
// The leading :: names the function in the unnamed namespace above; without it this one would call
// itself.
void RunPass(UINT uFrames) { ::RunPass(uFrames); }
std::vector<int16_t> TakeMix() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  std::vector<int16_t> out;
  // Swapping with an empty vector hands over the samples and empties the store in one step, which
  // makes room for later passes.
  out.swap(St().taken);
  return out;
}
uint64_t Passes() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  return St().nPasses;
}
void Reset() {
  std::lock_guard<std::recursive_mutex> g(St().lock);
  State& s = St();
  s.uDevices = 1;
  s.bCreateFails = s.bInitFails = s.bSourceFails = s.bMasterFails = false;
  // The count of live engines is kept, since engines may still exist and lower it when destroyed.
  // Pass totals, the untaken mix and the WAV file also carry on.
  s.nEnginesCreated = 0;
  // Earlier voices leave the lists and counts but stay in the vector, so they can still be played
  // and found.
  s.uFirstListed = s.voices.size();
}
}  // namespace xaudio2sim
