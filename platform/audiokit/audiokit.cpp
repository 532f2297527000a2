#include "audiokit/audiokit.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "xaudio2/xaudio2.h"

namespace audiokit {
struct Sheet {
  std::vector<CueDesc> cues;
  const CueDesc* Find(int32_t nId) const {
    for (const CueDesc& c : cues)
      if (c.nId == nId) return &c;
    return nullptr;
  }
  const CueDesc* Find(const char* pszName) const {
    if (!pszName) return nullptr;
    for (const CueDesc& c : cues)
      if (c.name == pszName) return &c;
    return nullptr;
  }
};
struct VoicePool {
  int32_t nGroup, nVoices, nMaxChannels, nMaxRate;
  bool bStreaming;
  int32_t nUsed = 0;
};
struct Source {
  audiokitsim::SourceView v;
};
struct Listener {
  audiokitsim::ListenerView v;
};
struct Player {
  audiokitsim::PlayerView v;
  const Sheet* pSheet = nullptr;
};
}  // namespace audiokit

namespace {
using namespace audiokit;

struct Playback {
  Player* pPlayer;
  const Sheet* pSheet;
  int32_t nCue;
  uint32_t uLengthMs;
  int32_t nStatus;
  int nBuffering;
  bool bPaused;
  double dTimeMs;
  double dStopInMs;  // < 0: not stopping
  VoicePool* pPool;
};

struct Kit {
  std::recursive_mutex lock;
  int nBufferingExecutions = 1;
  int nExecutions = 0;
  bool bInitialized = false;
  IXAudio2SourceVoice* pOutput = nullptr;
  IXAudio2MasteringVoice* pMaster = nullptr;
  std::vector<Player*> players;
  PlaybackId nextId = 1;
  std::map<PlaybackId, Playback> playbacks;
  std::vector<VoicePool*> pools;
  std::map<int32_t, audiokitsim::CategoryView> categories;
  std::map<std::string, float> namedVolumes;
  audiokitsim::Globals g;
  ErrorCallback pfnError = nullptr;
  int32_t nNextReservation = 0;
};
Kit& K() {
  static Kit k;
  return k;
}
using Guard = std::lock_guard<std::recursive_mutex>;

// 800 frames of 2-channel 16-bit silence: one execution at 60 Hz.
const uint8_t g_silence[3200] = {};

Playback* FindPlayback(PlaybackId id) {
  auto it = K().playbacks.find(id);
  return it == K().playbacks.end() ? nullptr : &it->second;
}
void Remove(PlaybackId id) {
  auto it = K().playbacks.find(id);
  if (it == K().playbacks.end()) return;
  if (it->second.pPool) --it->second.pPool->nUsed;
  K().playbacks.erase(it);
}
int32_t PlayingCount(const Sheet* s, int32_t nCue) {
  int32_t n = 0;
  for (auto& [id, p] : K().playbacks)
    if (p.pSheet == s && p.nCue == nCue && p.nStatus != kPlaybackRemoved) ++n;
  return n;
}
PlaybackId Create(Player* pl, bool bPrepare) {
  if (!pl || !pl->pSheet || pl->v.nCue < 0) return kNoPlayback;
  const CueDesc* c = pl->pSheet->Find(pl->v.nCue);
  if (!c) return kNoPlayback;
  if (c->nLimit >= 0 && PlayingCount(pl->pSheet, c->nId) >= c->nLimit) return kNoPlayback;
  Playback p{pl, pl->pSheet, c->nId, c->uLengthMs, kPlaybackPreparing, K().nBufferingExecutions, bPrepare,
             static_cast<double>(std::max<int64_t>(0, pl->v.nStartTime)), -1.0, nullptr};
  for (VoicePool* pool : K().pools)
    if (pool->nGroup == pl->v.nGroup && pool->nUsed < pool->nVoices) {
      ++pool->nUsed;
      p.pPool = pool;
      break;
    }
  const PlaybackId id = K().nextId++;
  if (K().nextId == kNoPlayback) K().nextId = 1;
  K().playbacks.emplace(id, p);
  pl->v.current = id;
  return id;
}
void StopPlaybackLocked(PlaybackId id, bool bImmediate) {
  Playback* p = FindPlayback(id);
  if (!p) return;
  const Player* pl = p->pPlayer;
  const int32_t nFade = pl && pl->v.bFader ? std::max(0, pl->v.nFadeOut) + std::max(0, pl->v.nEndDelay) : 0;
  if (bImmediate || nFade <= 0 || p->bPaused || p->nStatus != kPlaybackPlaying) {
    Remove(id);
  } else if (p->dStopInMs < 0) {
    p->dStopInMs = nFade;
  }
}
}  // namespace

namespace audiokit {
void SetErrorCallback(ErrorCallback pfn) {
  Guard g(K().lock);
  K().pfnError = pfn;
}
void SetFsAllocator(AllocFn, FreeFn, void*) {}
bool FsInitialize(const FsConfig& config) {
  Guard g(K().lock);
  K().g.fsConfig = config;
  K().g.bFs = true;
  return true;
}
void FsFinalize() {
  Guard g(K().lock);
  K().g.bFs = false;
}
void SetAllocator(AllocFn, FreeFn, void*) {}
bool Initialize(IXAudio2* pEngine, const LibraryConfig& config) {
  Guard g(K().lock);
  if (K().bInitialized || !pEngine) return false;
  IXAudio2MasteringVoice* m = nullptr;
  if (FAILED(pEngine->CreateMasteringVoice(&m, XAUDIO2_DEFAULT_CHANNELS, 48000, 0, 0, nullptr)) || !m) {
    if (K().pfnError) K().pfnError("E0001: mastering voice not created", 0, 0);
    return false;
  }
  const WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  XAUDIO2_SEND_DESCRIPTOR send{0, m};
  XAUDIO2_VOICE_SENDS sends{1, &send};
  IXAudio2SourceVoice* v = nullptr;
  if (FAILED(pEngine->CreateSourceVoice(&v, &f, 0, 1.0f, nullptr, &sends, nullptr)) || !v) {
    if (K().pfnError) K().pfnError("E0001: output voice not created", 0, 0);
    m->DestroyVoice();
    return false;
  }
  K().pMaster = m;
  const float identity[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  v->SetOutputMatrix(nullptr, 2, 2, identity);
  v->Start(0, 0);
  K().pOutput = v;
  K().g.config = config;
  K().bInitialized = true;
  return true;
}
void Finalize() {
  Guard g(K().lock);
  if (!K().bInitialized) return;
  if (K().pOutput) {
    K().pOutput->Stop(0, 0);
    K().pOutput->FlushSourceBuffers();
    K().pOutput->DestroyVoice();
  }
  if (K().pMaster) K().pMaster->DestroyVoice();
  K().pOutput = nullptr;
  K().pMaster = nullptr;
  K().playbacks.clear();
  K().bInitialized = false;
}
bool IsInitialized() {
  Guard g(K().lock);
  return K().bInitialized;
}
void SetTimeValue(float f) {
  Guard g(K().lock);
  K().g.fTimeValue = f;
}
bool RegisterAcf(const void* pData, uint32_t uSize) {
  Guard g(K().lock);
  if (!pData || uSize == 0) return false;
  K().g.bAcf = true;
  return true;
}
void UnregisterAcf() {
  Guard g(K().lock);
  K().g.bAcf = false;
  K().g.dspBus.clear();
}
bool AttachDspBusSetting(const char* pszName) {
  Guard g(K().lock);
  if (!pszName || !K().g.bAcf) return false;
  K().g.dspBus = pszName;
  return true;
}
void Lock() { K().lock.lock(); }
void Unlock() { K().lock.unlock(); }

void ExecuteMain() {
  Guard g(K().lock);
  if (!K().bInitialized) return;
  ++K().nExecutions;
  const double dStep = 1000.0 / std::max(1.0f, K().g.config.fServerFrequency);
  std::vector<PlaybackId> ended;
  for (auto& [id, p] : K().playbacks) {
    if (p.nStatus == kPlaybackPreparing) {
      if (--p.nBuffering <= 0) p.nStatus = kPlaybackPlaying;
      continue;
    }
    if (p.dStopInMs >= 0) {
      p.dStopInMs -= dStep;
      if (p.dStopInMs <= 0) ended.push_back(id);
      continue;
    }
    if (p.bPaused || (p.pPlayer && p.pPlayer->v.bPaused)) continue;
    p.dTimeMs += dStep;
    if (p.uLengthMs != 0 && p.dTimeMs >= p.uLengthMs) ended.push_back(id);
  }
  for (PlaybackId id : ended) Remove(id);
  if (K().pOutput) {
    XAUDIO2_BUFFER b{};
    b.AudioBytes = sizeof(g_silence);
    b.pAudioData = g_silence;
    K().pOutput->SubmitSourceBuffer(&b, nullptr);
  }
}

uint32_t CalcStreamBitRate(int32_t nChannels, int32_t nRate, int32_t nQuality) {
  if (nChannels <= 0 || nRate <= 0) return 0;
  const uint32_t uPerChannel = nQuality <= 1 ? 96000u : nQuality == 2 ? 80000u : nQuality == 3 ? 64000u : 48000u;
  return static_cast<uint32_t>(static_cast<uint64_t>(uPerChannel) * nChannels * nRate / 48000u);
}
int32_t ReserveStreaming(int32_t nMaxStreams, uint32_t uBitRate) {
  Guard g(K().lock);
  if (nMaxStreams <= 0 || nMaxStreams > 8 || uBitRate == 0) return -1;
  ++K().g.nStreamingReservations;
  return K().nNextReservation++;
}
void DestroyStreaming(int32_t nId) {
  Guard g(K().lock);
  if (nId >= 0 && K().g.nStreamingReservations > 0) --K().g.nStreamingReservations;
}

VoicePool* CreateVoicePool(int32_t nGroup, int32_t nVoices, int32_t nMaxChannels, int32_t nMaxRate, bool bStreaming) {
  Guard g(K().lock);
  if (nVoices <= 0 || nMaxChannels <= 0 || nMaxChannels > 8 || nMaxRate <= 0) return nullptr;
  auto* p = new VoicePool{nGroup, nVoices, nMaxChannels, nMaxRate, bStreaming};
  K().pools.push_back(p);
  ++K().g.nLivePools;
  return p;
}
void DestroyVoicePool(VoicePool* p) {
  Guard g(K().lock);
  if (!p) return;
  for (auto& [id, pb] : K().playbacks)
    if (pb.pPool == p) pb.pPool = nullptr;
  K().pools.erase(std::remove(K().pools.begin(), K().pools.end(), p), K().pools.end());
  --K().g.nLivePools;
  delete p;
}
void GetVoicePoolUsage(const VoicePool* p, int32_t* pUsed, int32_t* pLimit) {
  Guard g(K().lock);
  if (pUsed) *pUsed = p ? p->nUsed : 0;
  if (pLimit) *pLimit = p ? p->nVoices : 0;
}

Sheet* LoadSheetFromMemory(const void* pData, uint32_t uSize) {
  std::vector<CueDesc> cues;
  if (!ReadCueSheet(pData, uSize, &cues)) {
    Guard g(K().lock);
    if (K().pfnError) K().pfnError("E0002: bad cue sheet", uSize, 0);
    return nullptr;
  }
  Guard g(K().lock);
  auto* s = new Sheet{std::move(cues)};
  ++K().g.nLiveSheets;
  return s;
}
void ReleaseSheet(Sheet* s) {
  Guard g(K().lock);
  if (!s) return;
  std::vector<PlaybackId> ids;
  for (auto& [id, p] : K().playbacks)
    if (p.pSheet == s) ids.push_back(id);
  for (PlaybackId id : ids) Remove(id);
  for (Player* pl : K().players)
    if (pl->pSheet == s) pl->pSheet = nullptr;
  --K().g.nLiveSheets;
  delete s;
}
bool ExistsCue(const Sheet* s, int32_t n) { return s && s->Find(n); }
bool ExistsCueByName(const Sheet* s, const char* psz) { return s && s->Find(psz); }
int32_t GetCueIdByName(const Sheet* s, const char* psz) {
  const CueDesc* c = s ? s->Find(psz) : nullptr;
  return c ? c->nId : -1;
}
const char* GetCueNameById(const Sheet* s, int32_t n) {
  const CueDesc* c = s ? s->Find(n) : nullptr;
  return c ? c->name.c_str() : nullptr;
}
int32_t GetCueCount(const Sheet* s) { return s ? static_cast<int32_t>(s->cues.size()) : 0; }
bool GetCueInfo(const Sheet* s, int32_t n, CueInfo* pInfo) {
  const CueDesc* c = s ? s->Find(n) : nullptr;
  if (!c || !pInfo) return false;
  *pInfo = CueInfo{c->nId, c->name.c_str(), c->nLimit, c->fMin3D, c->fMax3D, c->uLengthMs};
  return true;
}
int32_t GetPlayingCount(const Sheet* s, int32_t n) {
  Guard g(K().lock);
  if (!s || !s->Find(n)) return -1;
  return PlayingCount(s, n);
}

Player* CreatePlayer(uint32_t) {
  Guard g(K().lock);
  ++K().g.nLivePlayers;
  K().players.push_back(new Player());
  return K().players.back();
}
void DestroyPlayer(Player* pl) {
  Guard g(K().lock);
  if (!pl) return;
  std::vector<PlaybackId> ids;
  for (auto& [id, p] : K().playbacks)
    if (p.pPlayer == pl) ids.push_back(id);
  for (PlaybackId id : ids) Remove(id);
  K().players.erase(std::remove(K().players.begin(), K().players.end(), pl), K().players.end());
  --K().g.nLivePlayers;
  delete pl;
}
void SetPlayerGroup(Player* pl, int32_t n) {
  if (pl) pl->v.nGroup = n;
}
void AttachFader(Player* pl) {
  if (pl) pl->v.bFader = true;
}
void SetFadeOutTime(Player* pl, int32_t n) {
  if (pl) pl->v.nFadeOut = n;
}
void SetFadeInTime(Player* pl, int32_t n) {
  if (pl) pl->v.nFadeIn = n;
}
void SetFadeOutEndDelay(Player* pl, int32_t n) {
  if (pl) pl->v.nEndDelay = n;
}
void SetCue(Player* pl, const Sheet* s, int32_t n) {
  if (!pl) return;
  pl->pSheet = s;
  pl->v.nCue = n;
}
void SetStartTime(Player* pl, int64_t n) {
  if (pl) pl->v.nStartTime = n;
}
void ResetParameters(Player* pl) {
  if (!pl) return;
  pl->v.aisac.clear();
  pl->v.nVoicePriority = 0;
  pl->v.bListener = pl->v.bSource = false;
}
void SetVolume(Player* pl, float f) {
  if (pl) pl->v.fVolume = f;
}
void SetAisac(Player* pl, uint32_t u, float f) {
  if (pl && u < 10000) pl->v.aisac[u] = std::clamp(f, 0.0f, 1.0f);
}
void SetSendLevel(Player*, int32_t, int32_t, float) {}
void SetVoicePriority(Player* pl, int32_t n) {
  if (pl) pl->v.nVoicePriority = std::clamp(n, -255, 255);
}
void Set3DListener(Player* pl, Listener* l) {
  if (pl) pl->v.bListener = l != nullptr;
}
void Set3DSource(Player* pl, Source* s) {
  if (pl) pl->v.bSource = s != nullptr;
}
PlaybackId Prepare(Player* pl) {
  Guard g(K().lock);
  if (pl) ++pl->v.nPrepares;
  return Create(pl, true);
}
PlaybackId Start(Player* pl) {
  Guard g(K().lock);
  if (pl) ++pl->v.nStarts;
  return Create(pl, false);
}
void Pause(Player* pl, bool b) {
  Guard g(K().lock);
  if (!pl) return;
  pl->v.bPaused = b;
  for (auto& [id, p] : K().playbacks)
    if (p.pPlayer == pl) p.bPaused = b;
}
bool IsPaused(const Player* pl) { return pl && pl->v.bPaused; }
void Stop(Player* pl) {
  Guard g(K().lock);
  if (!pl) return;
  ++pl->v.nStops;
  std::vector<PlaybackId> ids;
  for (auto& [id, p] : K().playbacks)
    if (p.pPlayer == pl) ids.push_back(id);
  for (PlaybackId id : ids) StopPlaybackLocked(id, false);
}
void StopWithoutRelease(Player* pl) {
  Guard g(K().lock);
  if (!pl) return;
  ++pl->v.nImmediateStops;
  std::vector<PlaybackId> ids;
  for (auto& [id, p] : K().playbacks)
    if (p.pPlayer == pl) ids.push_back(id);
  for (PlaybackId id : ids) Remove(id);
}
int32_t GetPlayerStatus(const Player* pl) {
  Guard g(K().lock);
  if (!pl) return kPlayerError;
  const Playback* p = FindPlayback(pl->v.current);
  if (!p) return pl->v.current == kNoPlayback ? kPlayerStopped : kPlayerEnded;
  return p->nStatus == kPlaybackPreparing ? kPlayerPreparing : kPlayerPlaying;
}
int64_t GetTime(const Player* pl) {
  Guard g(K().lock);
  const Playback* p = pl ? FindPlayback(pl->v.current) : nullptr;
  return p ? static_cast<int64_t>(p->dTimeMs) : -1;
}
void UpdatePlayback(Player* pl, PlaybackId) {
  if (pl) ++pl->v.nUpdates;
}
void UpdateAll(Player* pl) {
  if (pl) ++pl->v.nUpdates;
}

int32_t GetPlaybackStatus(PlaybackId id) {
  Guard g(K().lock);
  const Playback* p = FindPlayback(id);
  return p ? p->nStatus : kPlaybackRemoved;
}
void StopPlayback(PlaybackId id) {
  Guard g(K().lock);
  StopPlaybackLocked(id, false);
}
void PausePlayback(PlaybackId id, bool b) {
  Guard g(K().lock);
  if (Playback* p = FindPlayback(id)) p->bPaused = b;
}
bool IsPlaybackPaused(PlaybackId id) {
  Guard g(K().lock);
  const Playback* p = FindPlayback(id);
  return p && p->bPaused;
}

Source* CreateSource() {
  Guard g(K().lock);
  ++K().g.nLiveSources;
  return new Source();
}
void DestroySource(Source* s) {
  Guard g(K().lock);
  if (!s) return;
  --K().g.nLiveSources;
  delete s;
}
void SetSourcePosition(Source* s, const Vector& v) {
  if (s) s->v.position = v;
}
void SetSourceVelocity(Source* s, const Vector& v) {
  if (s) s->v.velocity = v;
}
void SetSourceMinMaxDistance(Source* s, float a, float b) {
  if (!s) return;
  s->v.fMin = a;
  s->v.fMax = b;
}
void SetSourceControlId(Source* s, int16_t n) {
  if (s) s->v.nControlId = n;
}
void SetSourceFactor(Source* s, float f) {
  if (s) s->v.fFactor = f;
}
void UpdateSource(Source* s) {
  if (s) ++s->v.nUpdates;
}
Listener* CreateListener() {
  Guard g(K().lock);
  ++K().g.nLiveListeners;
  return new Listener();
}
void DestroyListener(Listener* l) {
  Guard g(K().lock);
  if (!l) return;
  --K().g.nLiveListeners;
  delete l;
}
void SetListenerPosition(Listener* l, const Vector& v) {
  if (l) l->v.position = v;
}
void SetListenerVelocity(Listener* l, const Vector& v) {
  if (l) l->v.velocity = v;
}
void SetListenerOrientation(Listener* l, const Vector& front, const Vector& top) {
  if (!l) return;
  l->v.front = front;
  l->v.top = top;
}
void UpdateListener(Listener* l) {
  if (l) ++l->v.nUpdates;
}
void SetDefaultDistanceRange(float a, float b) {
  Guard g(K().lock);
  K().g.afDefaultRange[0] = a;
  K().g.afDefaultRange[1] = b;
}
void SetSecondaryRange(float a, float b) {
  Guard g(K().lock);
  K().g.afSecondaryRange[0] = a;
  K().g.afSecondaryRange[1] = b;
}
void SetFactor3D(float f) {
  Guard g(K().lock);
  K().g.fFactor3D = f;
}

void SetCategoryVolume(int32_t n, float f) {
  Guard g(K().lock);
  K().categories[n].fVolume = f;
}
void SetCategoryVolumeByName(const char* psz, float f) {
  Guard g(K().lock);
  if (psz) K().namedVolumes[psz] = f;
}
void MuteCategory(int32_t n, bool b) {
  Guard g(K().lock);
  K().categories[n].bMuted = b;
}
void SetCategoryAisac(int32_t n, int32_t c, float f) {
  Guard g(K().lock);
  K().categories[n].aisac[c] = std::clamp(f, 0.0f, 1.0f);
}
void SetCategoryAisacByName(const char* pszCat, const char* pszCtl, float f) {
  Guard g(K().lock);
  if (pszCat && pszCtl) K().namedVolumes[std::string(pszCat) + "/" + pszCtl] = f;
}
void AttachCategoryAisac(int32_t n, const char* psz) {
  Guard g(K().lock);
  if (psz) K().categories[n].attached.emplace_back(psz);
}
void DetachCategoryAisac(int32_t n, const char* psz) {
  Guard g(K().lock);
  if (!psz) return;
  auto& v = K().categories[n].attached;
  v.erase(std::remove(v.begin(), v.end(), std::string(psz)), v.end());
}
}  // namespace audiokit

namespace audiokitsim {
void SetBufferingExecutions(int n) {
  Guard g(K().lock);
  K().nBufferingExecutions = n < 0 ? 0 : n;
}
int Executions() {
  Guard g(K().lock);
  return K().nExecutions;
}
double StepMs() {
  Guard g(K().lock);
  return 1000.0 / std::max(1.0f, K().g.config.fServerFrequency);
}
IXAudio2SourceVoice* OutputVoice() {
  Guard g(K().lock);
  return K().pOutput;
}
PlayerView View(const audiokit::Player* p) {
  Guard g(K().lock);
  return p ? p->v : PlayerView{};
}
SourceView View(const audiokit::Source* p) {
  Guard g(K().lock);
  return p ? p->v : SourceView{};
}
ListenerView View(const audiokit::Listener* p) {
  Guard g(K().lock);
  return p ? p->v : ListenerView{};
}
CategoryView Category(int32_t n) {
  Guard g(K().lock);
  auto it = K().categories.find(n);
  return it == K().categories.end() ? CategoryView{} : it->second;
}
float CategoryVolumeByName(const std::string& name) {
  Guard g(K().lock);
  auto it = K().namedVolumes.find(name);
  return it == K().namedVolumes.end() ? -1.0f : it->second;
}
Globals Get() {
  Guard g(K().lock);
  return K().g;
}
}  // namespace audiokitsim
