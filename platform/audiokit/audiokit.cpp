/*
 * Mixes the playbacks started on players into one 48 kHz stereo stream of 16-bit samples and feeds
 * it to a single XAudio2 source voice. Players hold settings; Start and Prepare turn them into
 * playbacks in the shared kit state, and ExecuteMain moves those on by one server step, mixes them
 * and submits the buffer. A player with a data callback is asked for its next wave on a worker
 * thread, and the following ExecuteMain waits for the answer. One recursive lock covers the shared
 * state and a second one the request queue. Initialize has to succeed before ExecuteMain does any
 * mixing.
 */
#include "audiokit/audiokit.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audiokit/archive.h"
#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "xaudio2/xaudio2.h"

namespace audiokit {
// An id in waves is what makes a wave exist. An entry in sounds is optional, so a failed lookup
// there means silence and not an unknown wave.
struct WaveBank {
  std::map<int32_t, uint32_t> waves;  // id -> length in ms
  std::map<int32_t, Pcm> sounds;      // id -> its samples (a wave without any plays silent)
};
// A cue's id doubles as its wave id in both banks: NewSheet files the cue's own samples in memory
// under it, and Create looks for the same id in pStreaming first.
struct Sheet {
  std::vector<CueDesc> cues;
  WaveBank memory;
  WaveBank* pStreaming = nullptr;  // owned
  const CueDesc* Find(int32_t nId) const {
    // A linear search: should an id occur twice, the first cue wins. The pointer stays good until
    // ReleaseSheet, as cues is not changed after loading.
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
// nUsed counts the playbacks whose pPool points here: Create raises it and Remove lowers it.
// Create picks a pool by nGroup and free voices alone, and a playback that finds no room still
// runs, with a null pPool.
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
// Plays either a cue (pSheet with v.nCue) or a bare wave (pWaveBank with nWave); SetCue and
// SetWave each clear the other pair. None of these pointers is owned, so the functions that free a
// sheet, bank, source or listener clear them here.
struct Player {
  audiokitsim::PlayerView v;
  const Sheet* pSheet = nullptr;
  const WaveBank* pWaveBank = nullptr;  // a bare wave in place of a cue
  int32_t nWave = -1;
  DataRequestFn pfnData = nullptr;
  void* pDataUser = nullptr;
  Source* pSource = nullptr;
  Listener* pListener = nullptr;
};
// The items' offsets point into image, so the two are replaced and cleared together.
struct Binder {
  BindId id = kNoBind;
  std::vector<uint8_t> image;
  std::vector<ArchiveItem> items;
};
}  // namespace audiokit

namespace {
using namespace audiokit;

// A record of what a player was fed or played keeps its last entries only (a long run streams on).
constexpr size_t kKeptRecords = 256;
// With 256 records held the oldest is dropped before the new one goes in, so the list does not
// grow past that.
void Keep(std::vector<int32_t>& v, int32_t n) {
  if (v.size() >= kKeptRecords) v.erase(v.begin());
  v.push_back(n);
}

// One started cue or wave, kept in Kit::playbacks under its id. Create fills the members up to
// pPool by position, so their order matters and a new member belongs after them, with a default of
// its own.
struct Playback {
  Player* pPlayer;
  const Sheet* pSheet;
  int32_t nCue;
  uint32_t uLengthMs;
  int32_t nStatus;
  int nBuffering;
  bool bPaused;
  // Playing time since the start, with the start time included. It runs on across fed waves, while
  // dWaveMs goes back to 0 at each of them.
  double dTimeMs;
  double dStopInMs;  // < 0: not stopping
  VoicePool* pPool;
  // The wave now playing and what the data-request callback queued after it.
  const WaveBank* pBank = nullptr;
  int32_t nWave = -1;
  double dWaveMs = 0;
  bool bFeeder = false;
  // bNext and bReplay exclude each other: SetNextWave and ReplayPreviousData set one and clear the
  // other, so the later call wins.
  bool bNext = false;
  const WaveBank* pNextBank = nullptr;
  int32_t nNextWave = -1;
  bool bReplay = false;
  // The mix: frames into the wave now playing (< 0: from its start time), ms heard so far (the
  // fade-in) and the gain of the last frame mixed.
  double dSrcPos = -1.0;
  double dHeardMs = 0;
  // -1 means not mixed yet and 0 means silenced by a pause; MixPlayback ramps up from 0 in both
  // cases.
  float fLastGain = -1.0f;
  // The cue's own category (-1: none), heard beside those the player joined.
  int32_t nCategory = -1;
};

// The callback and its user pointer are copied when the request is posted, so the worker need not
// read the player to make the call.
struct DataRequest {
  Player* pPlayer;
  PlaybackId id;
  DataRequestFn pfn;
  void* pUser;
};

struct Bind {
  Binder* pBinder;
  int nPollsLeft;
  int32_t nStatus;
};

// Where both locks are needed, lock is taken first and feedLock inside it, as when Create calls
// PostRequest. The worker holds neither while a callback runs, since that callback may call kit
// functions that take lock.
struct Kit {
  // Recursive, so that a thread holding it through Lock can still call kit functions that take it
  // again.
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
  // Files and binds.
  int nBindPolls = 2;
  BindId nextBind = 1;
  std::map<BindId, Bind> binds;
  std::map<std::string, std::vector<uint8_t>> files;
  // The kit thread that answers data requests.
  std::mutex feedLock;
  // Serves two kinds of waiter: the worker waiting for a request or the stop flag, and callers
  // waiting for the queue to drain. Hence notify_all, as a single wake-up could reach the wrong
  // one.
  std::condition_variable feedCv;
  std::deque<DataRequest> requests;
  bool bFeedBusy = false;
  bool bFeedStop = false;
  std::thread feeder;
  std::thread::id feederId;
  int nFeederCalls = 0;
  bool bFeederOnKitThread = true;
  // Cues started since Initialize and the names of the looping ones (length 0), each once; the
  // kit reports them at Finalize.
  int nCuesStarted = 0;
  std::vector<std::string> loopsStarted;
  std::map<std::string, int> startsByName;
  // The output's frames an execution (rate over the server frequency, the remainder carried), the
  // mix being built and the buffer handed to the output voice.
  uint32_t uCarry = 0;
  std::vector<float> mix;
  std::vector<int16_t> out;
  // What playbacks cut off (stopped at once, paused, removed) still sound: a few ms of each,
  // rendered at the cut and falling to silence, mixed into the next executions (stereo frames).
  struct Tail {
    // Interleaved left and right, so a tail has frames.size() / 2 frames; uAt counts frames, not
    // samples.
    std::vector<float> frames;
    size_t uAt = 0;
  };
  std::deque<Tail> tails;
};
// Built on first use, which C++ makes safe when several threads arrive at once.
Kit& K() {
  static Kit k;
  return k;
}
using Guard = std::lock_guard<std::recursive_mutex>;

// Set on the worker thread around a callback. It lets SetNextWave and ReplayPreviousData reach the
// playback that asked, even if the player has started another since; on other threads it stays
// kNoPlayback and they use the player's current one.
thread_local PlaybackId t_requestPlayback = kNoPlayback;

constexpr uint32_t kOutputRate = 48000;
constexpr uint32_t kCutFrames = kOutputRate / 200;  // 5 ms: the ramps that keep starts and cuts from clicking

// Call with the kit lock held. The pointer survives other insertions and removals in the map, but
// not the removal of its own id.
Playback* FindPlayback(PlaybackId id) {
  auto it = K().playbacks.find(id);
  return it == K().playbacks.end() ? nullptr : &it->second;
}
void Cut(const Playback& p);
// A playback gone: it falls silent over a few ms rather than in one sample.
void Remove(PlaybackId id) {
  auto it = K().playbacks.find(id);
  if (it == K().playbacks.end()) return;
  // Cut comes before the erase because it renders the tail from this entry, its player and its
  // wave; these must all still exist when Remove is called.
  Cut(it->second);
  if (it->second.pPool) --it->second.pPool->nUsed;
  K().playbacks.erase(it);
}
// Playbacks that are preparing, paused or fading out count as well, so they hold their places
// against the cue's nLimit.
int32_t PlayingCount(const Sheet* s, int32_t nCue) {
  int32_t n = 0;
  for (auto& [id, p] : K().playbacks)
    if (p.pSheet == s && p.nCue == nCue && p.nStatus != kPlaybackRemoved) ++n;
  return n;
}
// Body of the worker: takes one request at a time, in the order posted, and runs its callback.
void FeederLoop() {
  Kit& k = K();
  for (;;) {
    DataRequest r{};
    {
      std::unique_lock<std::mutex> l(k.feedLock);
      k.feedCv.wait(l, [&] { return k.bFeedStop || !k.requests.empty(); });
      // The wait ends with an empty queue only on the stop flag, so this is the way out of the
      // thread.
      if (k.requests.empty()) return;
      r = k.requests.front();
      k.requests.pop_front();
      // Set under the same lock as the pop. Otherwise WaitFeeder could find the queue empty and
      // return before this callback had run.
      k.bFeedBusy = true;
    }
    t_requestPlayback = r.id;
    // Runs without feedLock, so other threads can go on posting requests while the callback works.
    r.pfn(r.pUser, r.pPlayer);
    t_requestPlayback = kNoPlayback;
    {
      std::lock_guard<std::mutex> l(k.feedLock);
      ++k.nFeederCalls;
      // PostRequest writes feederId under feedLock just after creating the thread, so it has to be
      // read under that lock too.
      if (std::this_thread::get_id() != k.feederId) k.bFeederOnKitThread = false;
      k.bFeedBusy = false;
    }
    k.feedCv.notify_all();
  }
}

// Queues a request for the player's callback, and does nothing for a player without one. The
// worker thread is created at the first request, and again at the first one after StopFeeder.
void PostRequest(Player* pl, PlaybackId id) {
  Kit& k = K();
  if (!pl->pfnData) return;
  std::lock_guard<std::mutex> l(k.feedLock);
  if (!k.feeder.joinable()) {
    k.bFeedStop = false;
    k.feeder = std::thread(FeederLoop);
    k.feederId = k.feeder.get_id();
  }
  k.requests.push_back(DataRequest{pl, id, pl->pfnData, pl->pDataUser});
  k.feedCv.notify_all();
}

// Returns once the queue is empty and no callback is running. It must not be called from a data
// callback, which would wait for its own end, nor with the kit lock held, which the callback may
// need to finish.
void WaitFeeder() {
  Kit& k = K();
  std::unique_lock<std::mutex> l(k.feedLock);
  k.feedCv.wait(l, [&] { return k.requests.empty() && !k.bFeedBusy; });
}

// Drops the requests still queued, lets a running callback finish and joins the worker. Without a
// worker it returns at once.
void StopFeeder() {
  Kit& k = K();
  {
    std::lock_guard<std::mutex> l(k.feedLock);
    if (!k.feeder.joinable()) return;
    k.requests.clear();
    k.bFeedStop = true;
  }
  k.feedCv.notify_all();
  // feedLock is released by now: the worker needs it after its callback and again to see the stop
  // flag, so joining under it would hang.
  k.feeder.join();
  k.feeder = std::thread();
}

// Gives 0 for a missing bank or wave as well as for a wave that plays until stopped. A caller that
// must tell them apart checks waves first, as Create does.
uint32_t WaveLength(const WaveBank* b, int32_t n) {
  if (!b) return 0;
  auto it = b->waves.find(n);
  return it == b->waves.end() ? 0 : it->second;
}

// Moves the samples out of the cues into the sheet's memory bank, leaving the cues as plain
// descriptions. The caller sets pStreaming when there is a streaming bank.
Sheet* NewSheet(std::vector<CueDesc> cues) {
  auto* s = new Sheet();
  s->cues = std::move(cues);
  for (CueDesc& c : s->cues) {
    s->memory.waves[c.nId] = c.uLengthMs;
    if (c.pcm.nChannels) s->memory.sounds[c.nId] = std::move(c.pcm);
    // Moving the samples out leaves the channel count behind; the reset keeps the cue from
    // claiming a sound it no longer holds.
    c.pcm = Pcm{};
  }
  return s;
}

// Null for no bank, no such wave or a wave of no frames. MixPlayback relies on the last: it takes
// positions modulo the frame count, which must not be 0.
const Pcm* SoundOf(const WaveBank* b, int32_t n) {
  if (!b) return nullptr;
  auto it = b->sounds.find(n);
  return it == b->sounds.end() || it->second.Frames() == 0 ? nullptr : &it->second;
}

// The gain and pan of a playback: the player's volume, its categories' and its cue's category's
// volumes (0 when muted),
// the fade, and for a 3D player the distance attenuation (full inside the minimum distance, none
// past the maximum, linear between: the source's range, else the cue's, else the default one)
// with a constant-power pan on the listener's right axis (front x top, a right-handed frame).
float Gain(const Playback& p, float* pPan) {
  *pPan = 0.0f;
  const Player* pl = p.pPlayer;
  if (!pl) return 0.0f;
  float g = std::max(0.0f, pl->v.fVolume);
  auto InCategory = [&g](int32_t n) {
    auto it = K().categories.find(n);
    // A category nobody has set has no entry and leaves the gain alone; a negative volume counts
    // as 0.
    if (it != K().categories.end()) g *= it->second.bMuted ? 0.0f : std::max(0.0f, it->second.fVolume);
  };
  for (int32_t n : pl->v.categories) InCategory(n);
  // The cue's category is skipped if the player joined it too, else it would count twice: a volume
  // of 0.5 would come out as 0.25.
  if (p.nCategory >= 0 && std::find(pl->v.categories.begin(), pl->v.categories.end(), p.nCategory) == pl->v.categories.end())
    InCategory(p.nCategory);
  // With a fade-in of 200 ms and 50 ms heard the factor is 0.25. dHeardMs stands still during a
  // pause, so the fade goes on from where it was.
  if (pl->v.bFader && pl->v.nFadeIn > 0) g *= static_cast<float>(std::min(1.0, p.dHeardMs / pl->v.nFadeIn));
  if (p.dStopInMs >= 0) {
    // The fade-out runs over its own time; the end delay after it is silent.
    const double dFadeLeft = p.dStopInMs - std::max(0, pl->v.nEndDelay);
    const int32_t nFadeOut = std::max(0, pl->v.nFadeOut);
    g *= nFadeOut > 0 ? static_cast<float>(std::clamp(dFadeLeft / nFadeOut, 0.0, 1.0)) : (dFadeLeft > 0 ? 1.0f : 0.0f);
  }
  // Distance and pan need both a source and a listener; with one missing the playback stays
  // centred at its plain gain.
  if (pl->pSource && pl->pListener) {
    const audiokitsim::SourceView& s = pl->pSource->v;
    const audiokitsim::ListenerView& l = pl->pListener->v;
    float fMin = s.fMin, fMax = s.fMax;
    if (fMax <= 0.0f && p.pSheet) {
      if (const CueDesc* c = p.pSheet->Find(p.nCue); c && c->fMax3D > 0.0f) fMin = c->fMin3D, fMax = c->fMax3D;
    }
    if (fMax <= 0.0f) fMin = K().g.afDefaultRange[0], fMax = K().g.afDefaultRange[1];
    const float dx = s.position.x - l.position.x, dy = s.position.y - l.position.y, dz = s.position.z - l.position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (std::isfinite(d) && fMax > 0.0f) {
      // With a range of 10 to 50, a distance of 20 gives (50 - 20) / 40 = 0.75. If the maximum is
      // not above the minimum there is no slope: full gain below the maximum, none from it on.
      if (d >= fMax) g = 0.0f;
      else if (d > fMin && fMax > fMin) g *= (fMax - d) / (fMax - fMin);
    }
    // Right = front x top: the listener's frame is right-handed, as the game's camera (front -z,
    // top +y, right +x; a listener left at front +z has its right at -x).
    Vector f = l.front, t = l.top;
    // A zero vector has no direction to build the right axis from, so front falls back to +z and,
    // below, top to +y.
    if (f.x == 0 && f.y == 0 && f.z == 0) f = Vector{0, 0, 1};
    if (t.x == 0 && t.y == 0 && t.z == 0) t = Vector{0, 1, 0};
    Vector r{f.y * t.z - f.z * t.y, f.z * t.x - f.x * t.z, f.x * t.y - f.y * t.x};
    const float rl = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // The pan is the cosine of the angle between the right axis and the source: an offset of (3,
    // 0, 4) with right at +x gives 3 / 5 = 0.6. Dividing by rl spares the axis from unit length. A
    // source on top of the listener, or a front parallel to top, keeps the pan at 0.
    if (d > 1e-3f && rl > 1e-6f && std::isfinite(rl))
      *pPan = std::clamp((dx * r.x + dy * r.y + dz * r.z) / (d * rl), -1.0f, 1.0f);
  }
  return std::isfinite(g) ? g : 0.0f;
}

// Mixes uFrames frames of a playback's wave into a stereo mix (the kit's by default): linear
// resampling to the output rate, looping a wave of no length, the send levels when the player has
// any. The gain moves from the last frame's to this execution's (from 0 at the start: no click),
// or to pTo's when given.
void MixPlayback(Playback& p, uint32_t uFrames, double dStepMs, float* pOut = nullptr, const float* pTo = nullptr) {
  const Pcm* w = SoundOf(p.pBank, p.nWave);
  float fPan = 0.0f;
  const float fGain = pTo ? *pTo : Gain(p, &fPan);
  // A given target replaces the gain, but the pan is still wanted, so that a tail stays where the
  // sound was.
  if (pTo) Gain(p, &fPan);
  const float fFrom = p.fLastGain < 0.0f ? 0.0f : p.fLastGain;
  // From silence (a start, a resume) the gain rises over the first 5 ms; else over the execution.
  const uint32_t uRamp = fFrom == 0.0f ? std::min(uFrames, kCutFrames) : uFrames;
  // Gain and heard time are brought up to date before the return for a wave without samples, so
  // fades keep their timing through silent waves.
  p.fLastGain = fGain;
  p.dHeardMs += dStepMs;
  if (!w) return;
  const double dRate = w->uRate;
  // First mix of this playback: the start time becomes a source frame, so 500 ms at 22050 Hz is
  // frame 11025.
  if (p.dSrcPos < 0) p.dSrcPos = p.dWaveMs * dRate / 1000.0;
  // Source frames per output frame: a 24000 Hz wave moves by 0.5, so every other output frame lies
  // halfway between two source frames.
  const double dStep = dRate / kOutputRate;
  const size_t uLen = w->Frames();
  // A fed playback does not loop its samples; what follows is for the data callback to say.
  const bool bLoop = p.uLengthMs == 0 && !p.bFeeder;
  const uint16_t nCh = w->nChannels;
  // Channel c to the left and right outputs.
  float lv[2][2];
  // Maps a pan of -1 to 1 onto a quarter circle, so the squares of the two gains sum to 1. Centre
  // gives about 0.707 on both sides, and 1 gives 0 left and 1 right.
  const float fL = std::cos((fPan + 1.0f) * 0.7853982f), fR = std::sin((fPan + 1.0f) * 0.7853982f);
  for (int c = 0; c < 2; ++c) {
    // The two constants multiply to 1, so a mono channel goes out at fL and fR unchanged. A stereo
    // wave sends its first channel left and its second right.
    lv[c][0] = nCh == 1 ? fL * 1.4142135f * 0.7071068f : (c == 0 ? 1.0f : 0.0f);
    lv[c][1] = nCh == 1 ? fR * 1.4142135f * 0.7071068f : (c == 1 ? 1.0f : 0.0f);
    // For stereo the pan is a balance that lowers the far side and does not raise the near one: a
    // pan of 0.25 gives 0.75 left and 1 right.
    if (nCh == 2) lv[c][0] *= c == 0 ? std::min(1.0f, 1.0f - fPan) : 1.0f, lv[c][1] *= c == 1 ? std::min(1.0f, 1.0f + fPan) : 1.0f;
  }
  if (!p.pPlayer->v.sends.empty()) {
    // Send levels replace the whole matrix, pan included, so a channel without a send is silent.
    for (auto& row : lv) row[0] = row[1] = 0.0f;
    for (const auto& [nChannel, send] : p.pPlayer->v.sends) {
      if (nChannel < 0 || nChannel >= nCh) continue;
      const float f = std::isfinite(send.second) ? std::clamp(send.second, 0.0f, 1.0f) : 0.0f;
      // Levels add up per side, and surround speakers fold into the front ones of their side. The
      // centre goes to both sides at 0.707, which keeps its power; a send to a speaker not listed
      // here adds nothing.
      if (send.first == kSpeakerFrontLeft || send.first == kSpeakerSurroundLeft) lv[nChannel][0] += f;
      else if (send.first == kSpeakerFrontRight || send.first == kSpeakerSurroundRight) lv[nChannel][1] += f;
      else if (send.first == kSpeakerCentre) lv[nChannel][0] += f * 0.7071068f, lv[nChannel][1] += f * 0.7071068f;
    }
  }
  // Without pOut the kit's mix is the target, and it must already hold uFrames stereo frames, as
  // ExecuteMain sees to. Samples are added to what is there.
  float* out = pOut ? pOut : K().mix.data();
  for (uint32_t i = 0; i < uFrames; ++i) {
    if (p.dSrcPos >= static_cast<double>(uLen)) {
      if (!bLoop) break;
      // The remainder is kept instead of going back to 0, so a loop does not drift: position
      // 1000.5 in a wave of 1000 frames becomes 0.5.
      p.dSrcPos = std::fmod(p.dSrcPos, static_cast<double>(uLen));
    }
    const size_t k = static_cast<size_t>(p.dSrcPos);
    // The neighbour to interpolate towards: past the last frame a loop takes frame 0, which joins
    // its ends, and any other wave repeats its last frame.
    const size_t k1 = k + 1 < uLen ? k + 1 : (bLoop ? 0 : k);
    const float t = static_cast<float>(p.dSrcPos - static_cast<double>(k));
    // Counting from i + 1 makes the ramp land on the target at its last frame: with 240 frames the
    // first gets 1/240 of the change and the 240th all of it.
    const float g = fFrom + (fGain - fFrom) * std::min(1.0f, static_cast<float>(i + 1) / static_cast<float>(uRamp));
    for (uint16_t c = 0; c < nCh; ++c) {
      const float a = w->samples[k * nCh + c], b = w->samples[k1 * nCh + c];
      const float v = (a + (b - a) * t) * (g / 32768.0f);
      out[2 * i] += v * lv[c][0];
      out[2 * i + 1] += v * lv[c][1];
    }
    p.dSrcPos += dStep;
  }
}

// A playback that is heard now and stops being heard: its next 5 ms, falling to silence, go to
// the tails (its own position does not move, so a paused one resumes where it was).
void Cut(const Playback& p) {
  // These are the playbacks that are not sounding, so there is nothing to fade. As a paused one
  // counts among them, callers must cut before they set the pause flag.
  if (p.nStatus != kPlaybackPlaying || p.bPaused || (p.pPlayer && p.pPlayer->v.bPaused) || p.fLastGain <= 0.0f)
    return;
  // Works on a copy, since mixing moves the position and the last gain. The result is plain
  // samples, so the wave may be freed once Cut has returned.
  Playback t = p;
  Kit::Tail tail;
  tail.frames.assign(static_cast<size_t>(kCutFrames) * 2, 0.0f);
  const float fSilent = 0.0f;
  MixPlayback(t, kCutFrames, 0.0, tail.frames.data(), &fSilent);
  K().tails.push_back(std::move(tail));
}

// The tails' next uFrames frames into the kit's mix; those through are dropped.
void MixTails(uint32_t uFrames) {
  float* out = K().mix.data();
  for (Kit::Tail& t : K().tails) {
    // A tail has 240 frames. At 60 executions a second one step of 800 frames uses it up; at 300 a
    // step has 160, so the tail takes two. Tails are equally long and queued in order, so the
    // front one runs out first.
    const size_t n = std::min<size_t>(uFrames, t.frames.size() / 2 - t.uAt);
    for (size_t i = 0; i < n; ++i) {
      out[2 * i] += t.frames[2 * (t.uAt + i)];
      out[2 * i + 1] += t.frames[2 * (t.uAt + i) + 1];
    }
    t.uAt += n;
  }
  while (!K().tails.empty() && K().tails.front().uAt * 2 >= K().tails.front().frames.size()) K().tails.pop_front();
}

// Makes a playback from the player's bare wave if it has one, else from its cue. A refusal returns
// kNoPlayback and leaves v.current alone. With bPrepare the playback starts out paused. Call with
// the kit lock held.
PlaybackId Create(Player* pl, bool bPrepare) {
  if (!pl) return kNoPlayback;
  if (pl->pWaveBank) {
    if (!pl->pWaveBank->waves.count(pl->nWave)) return kNoPlayback;
    Playback p{pl, nullptr, -1, WaveLength(pl->pWaveBank, pl->nWave), kPlaybackPreparing, K().nBufferingExecutions,
               bPrepare, static_cast<double>(std::max<int64_t>(0, pl->v.nStartTime)), -1.0, nullptr};
    p.pBank = pl->pWaveBank;
    p.nWave = pl->nWave;
    p.dWaveMs = p.dTimeMs;
    p.bFeeder = pl->pfnData != nullptr;
    // The first pool of the player's group with a free voice is taken, in the order the pools were
    // created.
    for (VoicePool* pool : K().pools)
      if (pool->nGroup == pl->v.nGroup && pool->nUsed < pool->nVoices) {
        ++pool->nUsed;
        p.pPool = pool;
        break;
      }
    const PlaybackId id = K().nextId++;
    // Ids come from a counter; when it comes round to the value that means no playback, that value
    // is skipped.
    if (K().nextId == kNoPlayback) K().nextId = 1;
    K().playbacks.emplace(id, p);
    // Earlier playbacks of this player go on; current is just the newest, the one that status and
    // time are read from.
    pl->v.current = id;
    Keep(pl->v.played, p.nWave);
    // The following wave is asked for as this one begins, which gives the callback the length of
    // the wave to answer.
    PostRequest(pl, id);
    return id;
  }
  if (!pl->pSheet || pl->v.nCue < 0) return kNoPlayback;
  const CueDesc* c = pl->pSheet->Find(pl->v.nCue);
  if (!c) return kNoPlayback;
  // A negative limit means no limit, and a limit of 0 refuses the cue outright.
  if (c->nLimit >= 0 && PlayingCount(pl->pSheet, c->nId) >= c->nLimit) return kNoPlayback;
  // Prepared cues are left out of the start counts that Finalize reports.
  if (!bPrepare) {
    ++K().nCuesStarted;
    ++K().startsByName[c->name];
    if (c->uLengthMs == 0 && std::find(K().loopsStarted.begin(), K().loopsStarted.end(), c->name) == K().loopsStarted.end())
      K().loopsStarted.push_back(c->name);
  }
  Playback p{pl, pl->pSheet, c->nId, c->uLengthMs, kPlaybackPreparing, K().nBufferingExecutions, bPrepare,
             static_cast<double>(std::max<int64_t>(0, pl->v.nStartTime)), -1.0, nullptr};
  const bool bStreamed = pl->pSheet->pStreaming && pl->pSheet->pStreaming->waves.count(c->nId);
  p.pBank = bStreamed ? pl->pSheet->pStreaming : &pl->pSheet->memory;
  p.nWave = c->nId;
  p.nCategory = c->nCategory;
  // The streaming bank's length takes the place of the sheet's, since that is the wave that will
  // sound.
  if (bStreamed) p.uLengthMs = WaveLength(p.pBank, c->nId);
  p.dWaveMs = p.dTimeMs;
  p.bFeeder = pl->pfnData != nullptr;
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
  Keep(pl->v.played, p.nWave);
  if (p.bFeeder) PostRequest(pl, id);
  return id;
}
// Call with the kit lock held. Removes the playback now, or starts its fade-out and leaves the
// removal to ExecuteMain.
void StopPlaybackLocked(PlaybackId id, bool bImmediate) {
  Playback* p = FindPlayback(id);
  if (!p) return;
  const Player* pl = p->pPlayer;
  const int32_t nFade = pl && pl->v.bFader ? std::max(0, pl->v.nFadeOut) + std::max(0, pl->v.nEndDelay) : 0;
  // A playback that is paused or still preparing has nothing to fade, so it goes at once, as does
  // one with no fade time.
  if (bImmediate || nFade <= 0 || p->bPaused || p->nStatus != kPlaybackPlaying) {
    Remove(id);
  } else if (p->dStopInMs < 0) {
    // Set on the first stop only; a second stop must not begin the fade again.
    p->dStopInMs = nFade;
  }
}
}  // namespace

namespace audiokit {
void SetErrorCallback(ErrorCallback pfn) {
  Guard g(K().lock);
  K().pfnError = pfn;
}
// The allocators are accepted and ignored; the kit allocates through new and the standard
// containers. SetAllocator does the same.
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
// Builds a mastering voice and one stereo source voice sending to it. A second call fails until
// Finalize has run, and nothing is stored until both voices exist.
bool Initialize(IXAudio2* pEngine, const LibraryConfig& config) {
  Guard g(K().lock);
  if (K().bInitialized || !pEngine) return false;
  IXAudio2MasteringVoice* m = nullptr;
  if (FAILED(pEngine->CreateMasteringVoice(&m, XAUDIO2_DEFAULT_CHANNELS, 48000, 0, 0, nullptr)) || !m) {
    if (K().pfnError) K().pfnError("E0001: mastering voice not created", 0, 0);
    return false;
  }
  // The sizes must agree: 2 channels of 2 bytes make a block of 4, and 48000 blocks make 192000
  // bytes a second. The rate must stay equal to kOutputRate, which the mix is made at.
  const WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 48000, 192000, 4, 16, 0};
  XAUDIO2_SEND_DESCRIPTOR send{0, m};
  XAUDIO2_VOICE_SENDS sends{1, &send};
  IXAudio2SourceVoice* v = nullptr;
  if (FAILED(pEngine->CreateSourceVoice(&v, &f, 0, 1.0f, nullptr, &sends, nullptr)) || !v) {
    if (K().pfnError) K().pfnError("E0001: output voice not created", 0, 0);
    // The mastering voice is not in the kit yet, so Finalize would not free it.
    m->DestroyVoice();
    return false;
  }
  K().pMaster = m;
  const float identity[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  v->SetOutputMatrix(nullptr, 2, 2, identity);
  // The voice starts with an empty queue and sounds once ExecuteMain submits its first buffer.
  v->Start(0, 0);
  K().pOutput = v;
  K().g.config = config;
  K().bInitialized = true;
  K().nCuesStarted = 0;
  K().loopsStarted.clear();
  K().startsByName.clear();
  return true;
}
void Finalize() {
  // Comes before the guard: a running callback may be waiting for the kit lock, and joining the
  // worker with that lock held would hang.
  StopFeeder();
  Guard g(K().lock);
  if (!K().bInitialized) return;
  std::string loops;
  for (const std::string& n : K().loopsStarted) loops += (loops.empty() ? "" : " ") + n;
  std::fprintf(stderr, "[audiokit] cues started: %d, looping cues started: %zu (%s)\n", K().nCuesStarted,
               K().loopsStarted.size(), loops.c_str());
  std::string starts;
  for (const auto& [name, n] : K().startsByName) starts += (starts.empty() ? "" : " ") + name + " " + std::to_string(n);
  std::fprintf(stderr, "[audiokit] starts by cue: %s\n", starts.c_str());
  if (K().pOutput) {
    // The source voice has to be destroyed before the mastering voice, as XAudio2 will not destroy
    // a voice that another still sends to.
    K().pOutput->Stop(0, 0);
    K().pOutput->FlushSourceBuffers();
    K().pOutput->DestroyVoice();
  }
  if (K().pMaster) K().pMaster->DestroyVoice();
  K().pOutput = nullptr;
  K().pMaster = nullptr;
  // Cleared without cutting, as no further execution would play the tails. Players, sheets and
  // banks are not freed here; their owners still release them.
  K().playbacks.clear();
  K().tails.clear();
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
// The data is not parsed; a non-empty block just marks the ACF as registered, which
// AttachDspBusSetting requires.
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
// Pair with Unlock on the same thread. Do not hold it across ExecuteMain, Finalize or
// DestroyPlayer: they wait for the worker, whose callback may need this lock.
void Lock() { K().lock.lock(); }
void Unlock() { K().lock.unlock(); }

void ExecuteMain() {
  // The kit thread answers the requests of the last execution before time moves on.
  WaitFeeder();
  // Taken after the wait, for the callbacks being waited for may need it to queue their wave.
  Guard g(K().lock);
  if (!K().bInitialized) return;
  std::vector<std::pair<Player*, PlaybackId>> posts;
  ++K().nExecutions;
  // A floor of 1 Hz keeps the divisions below from meeting zero.
  const float fHz = std::max(1.0f, K().g.config.fServerFrequency);
  const double dStep = 1000.0 / fHz;
  // The output's frames of this execution (800 at 60 Hz).
  const uint32_t uHz = static_cast<uint32_t>(fHz);
  // The carried remainder keeps the average rate exact. At 90 executions a second 48000 does not
  // divide evenly: the steps give 533, 533 and 534 frames with carries of 30, 60 and 0, or 1600 in
  // three.
  const uint32_t uFrames = (kOutputRate + K().uCarry) / uHz;
  K().uCarry = (kOutputRate + K().uCarry) % uHz;
  K().mix.assign(static_cast<size_t>(uFrames) * 2, 0.0f);
  MixTails(uFrames);
  // Collected here and removed after the loop, because Remove erases from the map being walked.
  std::vector<PlaybackId> ended;
  for (auto& [id, p] : K().playbacks) {
    if (p.nStatus == kPlaybackPreparing) {
      // A count of 3 makes the playback ready in its third execution; 0 and 1 both make it ready
      // in the first. A paused one becomes ready too, but stays unheard.
      if (--p.nBuffering <= 0) {
        p.nStatus = kPlaybackPlaying;
        // Heard from the execution it is ready in.
        if (!p.bPaused && !(p.pPlayer && p.pPlayer->v.bPaused)) MixPlayback(p, uFrames, dStep);
      }
      continue;
    }
    if (p.dStopInMs >= 0) {
      // Taken off before the mix, so that the last step ramps right down to 0. At 50 executions a
      // second a 100 ms fade takes five steps of 20 ms.
      p.dStopInMs -= dStep;
      MixPlayback(p, uFrames, dStep);
      if (p.dStopInMs <= 0) ended.push_back(id);
      continue;
    }
    if (p.bPaused || (p.pPlayer && p.pPlayer->v.bPaused)) {
      p.fLastGain = 0.0f;  // resumes without a click
      continue;
    }
    p.dTimeMs += dStep;
    if (p.bFeeder) {
      p.dWaveMs += dStep;
      // A fed wave of length 0 has no end of its own and plays until stopped.
      if (p.uLengthMs == 0 || p.dWaveMs < p.uLengthMs) {
        MixPlayback(p, uFrames, dStep);
        continue;
      }
      // The wave is through: the data the callback gave, else the end.
      if (p.bReplay || p.bNext) {
        // For a replay the bank, wave and length simply stay, and the resets below start the same
        // wave over.
        if (p.bNext) {
          p.pBank = p.pNextBank;
          p.nWave = p.nNextWave;
          p.uLengthMs = WaveLength(p.pBank, p.nWave);
        }
        p.dWaveMs = 0;
        p.dSrcPos = 0;
        p.bNext = p.bReplay = false;
        MixPlayback(p, uFrames, dStep);
        if (p.pPlayer) {
          Keep(p.pPlayer->v.played, p.nWave);
          // A new wave has begun, so the callback is asked for the one after it.
          posts.emplace_back(p.pPlayer, id);
        }
      } else {
        // The callback queued nothing while this wave played, and that is how a fed playback comes
        // to its end.
        ended.push_back(id);
      }
      continue;
    }
    // Without a callback the time since the start decides, so a start time shortens what is heard:
    // a 1000 ms cue started at 400 has 600 left. Length 0 runs until stopped.
    if (p.uLengthMs != 0 && p.dTimeMs >= p.uLengthMs) ended.push_back(id);
    else MixPlayback(p, uFrames, dStep);
  }
  for (PlaybackId id : ended) Remove(id);
  // A callback that calls SetNextWave waits until this function has let go of the kit lock, and
  // the next ExecuteMain waits for it in turn.
  for (auto& [pl, id] : posts) PostRequest(pl, id);
  if (K().pOutput) {
    std::vector<int16_t>& out = K().out;
    out.resize(K().mix.size());
    // The playbacks were summed without a limit, so the clipping happens here: a sum of 1.5 is
    // written as 32767.
    for (size_t i = 0; i < out.size(); ++i)
      out[i] = static_cast<int16_t>(std::lrintf(std::clamp(K().mix[i], -1.0f, 1.0f) * 32767.0f));
    XAUDIO2_BUFFER b{};
    b.AudioBytes = static_cast<UINT>(out.size() * 2);
    b.pAudioData = reinterpret_cast<const BYTE*>(out.data());
    K().pOutput->SubmitSourceBuffer(&b, nullptr);
  }
}

// Scales a rate per channel, set for 48000 Hz, by channels and sample rate: quality 3 with 2
// channels at 44100 Hz gives 64000 x 2 x 44100 / 48000 = 117600. The product is taken in 64 bits,
// as 96000 x 2 x 48000 is already too large for 32.
uint32_t CalcStreamBitRate(int32_t nChannels, int32_t nRate, int32_t nQuality) {
  if (nChannels <= 0 || nRate <= 0) return 0;
  const uint32_t uPerChannel = nQuality <= 1 ? 96000u : nQuality == 2 ? 80000u : nQuality == 3 ? 64000u : 48000u;
  return static_cast<uint32_t>(static_cast<uint64_t>(uPerChannel) * nChannels * nRate / 48000u);
}
// Takes 1 to 8 streams and a bit rate above 0, else returns -1. Ids count up and are not handed
// out again.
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
  // Playbacks outlive their pool; clearing the pointer keeps Remove from giving a voice back to
  // freed memory.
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

// The sheet is parsed before the lock is taken, so reading a large one does not hold up the mix.
Sheet* LoadSheetFromMemory(const void* pData, uint32_t uSize) {
  std::vector<CueDesc> cues;
  if (!ReadCueSheet(pData, uSize, &cues)) {
    Guard g(K().lock);
    if (K().pfnError) K().pfnError("E0002: bad cue sheet", uSize, 0);
    return nullptr;
  }
  Guard g(K().lock);
  auto* s = NewSheet(std::move(cues));
  ++K().g.nLiveSheets;
  return s;
}
void ReleaseSheet(Sheet* s) {
  Guard g(K().lock);
  if (!s) return;
  // The sheet's playbacks go first, since Remove still reads their samples to render the tails and
  // the banks are deleted below.
  std::vector<PlaybackId> ids;
  for (auto& [id, p] : K().playbacks)
    if (p.pSheet == s) ids.push_back(id);
  for (PlaybackId id : ids) Remove(id);
  for (Player* pl : K().players)
    if (pl->pSheet == s) pl->pSheet = nullptr;
  --K().g.nLiveSheets;
  delete s->pStreaming;
  delete s;
}
bool ExistsCue(const Sheet* s, int32_t n) { return s && s->Find(n); }
bool ExistsCueByName(const Sheet* s, const char* psz) { return s && s->Find(psz); }
int32_t GetCueIdByName(const Sheet* s, const char* psz) {
  const CueDesc* c = s ? s->Find(psz) : nullptr;
  return c ? c->nId : -1;
}
// The name belongs to the sheet and is good until ReleaseSheet; an unknown id gives null.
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
// -1 means the sheet has no such cue, 0 that it has one and none is playing.
int32_t GetPlayingCount(const Sheet* s, int32_t n) {
  Guard g(K().lock);
  if (!s || !s->Find(n)) return -1;
  return PlayingCount(s, n);
}

bool GetCueWaveInfo(const Sheet* s, int32_t n, WaveInfo* pInfo) {
  const CueDesc* c = s ? s->Find(n) : nullptr;
  if (!c || !pInfo) return false;
  const bool bStreamed = s->pStreaming && s->pStreaming->waves.count(n);
  *pInfo = WaveInfo{n, bStreamed, bStreamed ? WaveLength(s->pStreaming, n) : c->uLengthMs};
  return true;
}
// The bank remains the sheet's: ReleaseSheet deletes it, so it must not go to ReleaseWaveBank.
const WaveBank* GetStreamingWaveBank(const Sheet* s) { return s ? s->pStreaming : nullptr; }
const WaveBank* GetMemoryWaveBank(const Sheet* s) { return s ? &s->memory : nullptr; }
int32_t GetWaveCount(const WaveBank* b) { return b ? static_cast<int32_t>(b->waves.size()) : 0; }
void ReleaseWaveBank(WaveBank* b) {
  Guard g(K().lock);
  if (!b) return;
  std::vector<PlaybackId> ids;
  // A bank merely queued as a playback's next wave counts as in use as well, else that playback
  // would switch to freed memory.
  for (auto& [id, p] : K().playbacks)
    if (p.pBank == b || p.pNextBank == b) ids.push_back(id);
  for (PlaybackId id : ids) Remove(id);
  for (Player* pl : K().players)
    if (pl->pWaveBank == b) pl->pWaveBank = nullptr, pl->nWave = -1;
  delete b;
}

namespace {
// The bytes of a kit path: a file the tests added, else the file inside the data folder.
bool ReadKitFile(const char* pszPath, std::vector<uint8_t>* pOut) {
  if (!pszPath) return false;
  std::string path(pszPath);
  // Added files are looked up with this prefix gone but before the slashes are changed, so their
  // names must match the request's spelling.
  if (path.compare(0, 6, "game:\\") == 0 || path.compare(0, 6, "game:/") == 0) path = path.substr(6);
  if (auto it = K().files.find(path); it != K().files.end()) {
    *pOut = it->second;
    return true;
  }
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty() || path[0] == '/' || path.find(':') != std::string::npos) return false;
  // Goes through the path part by part and refuses one that is exactly "..": "a/../b" fails while
  // "a/..b" passes. At the last part find gives npos, j becomes the path's size and i = j + 1 ends
  // the loop.
  for (size_t i = 0; i <= path.size();) {
    const size_t j = std::min(path.find('/', i), path.size());
    if (path.compare(i, j - i, "..") == 0) return false;
    i = j + 1;
  }
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) {
    bytes.insert(bytes.end(), buf, buf + n);
    if (bytes.size() > (64u << 20)) break;  // no archive of the stand-in is this large
  }
  std::fclose(f);
  *pOut = std::move(bytes);
  return true;
}
// Waves get their position in the bank as id, from 0. Returns null for an image the reader
// refuses; otherwise the caller owns the bank.
WaveBank* MakeWaveBank(const uint8_t* p, size_t n) {
  std::vector<BankWave> waves;
  if (!ReadWaveBankPcm(p, n, &waves)) return nullptr;
  auto* b = new WaveBank();
  for (size_t i = 0; i < waves.size(); ++i) {
    b->waves[static_cast<int32_t>(i)] = waves[i].uLengthMs;
    if (waves[i].pcm.nChannels) b->sounds[static_cast<int32_t>(i)] = std::move(waves[i].pcm);
  }
  return b;
}
// The kind is part of the key, as a cue sheet and a wave bank may share an id.
const ArchiveItem* FindItem(const Binder* b, uint32_t uId, uint32_t uKind) {
  for (const ArchiveItem& it : b->items)
    if (it.uId == uId && it.uKind == uKind) return &it;
  return nullptr;
}
// Reads the status without counting a poll, so GetBindStatus has to be called until it reports
// completion before anything can be loaded.
bool Complete(const Binder* b) {
  auto it = K().binds.find(b->id);
  return it != K().binds.end() && it->second.nStatus == kBindComplete;
}
}  // namespace

Binder* CreateBinder() {
  Guard g(K().lock);
  return new Binder();
}
void DestroyBinder(Binder* b) {
  Guard g(K().lock);
  if (!b) return;
  K().binds.erase(b->id);
  delete b;
}
BindId BindCpk(Binder* b, const char* pszPath) {
  Guard g(K().lock);
  if (!b) return kNoBind;
  std::vector<uint8_t> bytes;
  std::vector<ArchiveItem> items;
  // Read and checked into locals first, so a bad archive leaves what the binder already holds
  // untouched.
  if (!ReadKitFile(pszPath, &bytes) || !ReadArchive(bytes.data(), bytes.size(), &items)) {
    if (K().pfnError) K().pfnError("E0003: archive not bound", 0, 0);
    return kNoBind;
  }
  K().binds.erase(b->id);
  b->image = std::move(bytes);
  b->items = std::move(items);
  b->id = K().nextBind++;
  if (K().nextBind == kNoBind) K().nextBind = 1;
  // The bytes are already in memory; the bind still reports itself as under way until enough polls
  // have been made.
  K().binds[b->id] = Bind{b, K().nBindPolls, kBindBinding};
  return b->id;
}
int32_t GetBindStatus(BindId id) {
  Guard g(K().lock);
  auto it = K().binds.find(id);
  if (it == K().binds.end()) return kBindError;
  // Asking is what moves a bind on: with 2 polls the first call still says binding and the second
  // says complete.
  if (it->second.nStatus == kBindBinding && --it->second.nPollsLeft <= 0) it->second.nStatus = kBindComplete;
  return it->second.nStatus;
}
void Unbind(BindId id) {
  Guard g(K().lock);
  auto it = K().binds.find(id);
  if (it == K().binds.end()) return;
  it->second.pBinder->id = kNoBind;
  it->second.pBinder->image.clear();
  it->second.pBinder->items.clear();
  K().binds.erase(it);
}
Sheet* LoadSheetFromCpk(Binder* b, uint16_t nSheetId, uint16_t nWaveBankId) {
  Guard g(K().lock);
  if (!b || !Complete(b)) return nullptr;
  const ArchiveItem* ps = FindItem(b, nSheetId, kArchiveSheet);
  const ArchiveItem* pw = FindItem(b, nWaveBankId, kArchiveWaveBank);
  if (!ps || !pw) return nullptr;
  std::vector<CueDesc> cues;
  if (!ReadCueSheet(b->image.data() + ps->uOffset, ps->uSize, &cues)) return nullptr;
  // Made last of the things that can fail, so none of the early returns has anything to free.
  WaveBank* pBank = MakeWaveBank(b->image.data() + pw->uOffset, pw->uSize);
  if (!pBank) return nullptr;
  auto* s = NewSheet(std::move(cues));
  s->pStreaming = pBank;
  ++K().g.nLiveSheets;
  return s;
}
// The caller owns the bank and hands it back through ReleaseWaveBank. Null until the bind is
// complete, and for an unknown id.
WaveBank* LoadWaveBankFromCpk(Binder* b, uint16_t nWaveBankId) {
  Guard g(K().lock);
  if (!b || !Complete(b)) return nullptr;
  const ArchiveItem* pw = FindItem(b, nWaveBankId, kArchiveWaveBank);
  return pw ? MakeWaveBank(b->image.data() + pw->uOffset, pw->uSize) : nullptr;
}
Sheet* LoadSheetFile(const char* pszCuePath, const char* pszWavePath) {
  Guard g(K().lock);
  std::vector<uint8_t> cue, wave;
  std::vector<CueDesc> cues;
  if (!ReadKitFile(pszCuePath, &cue) || !ReadCueSheet(cue.data(), cue.size(), &cues)) return nullptr;
  if (!ReadKitFile(pszWavePath, &wave)) return nullptr;
  WaveBank* pBank = MakeWaveBank(wave.data(), wave.size());
  if (!pBank) return nullptr;
  auto* s = NewSheet(std::move(cues));
  s->pStreaming = pBank;
  ++K().g.nLiveSheets;
  return s;
}
WaveBank* LoadWaveBankFile(const char* pszPath) {
  Guard g(K().lock);
  std::vector<uint8_t> wave;
  if (!ReadKitFile(pszPath, &wave)) return nullptr;
  return MakeWaveBank(wave.data(), wave.size());
}

// The kit also lists the player, so that freeing a sheet, bank, source or listener can clear its
// pointers to them.
Player* CreatePlayer(uint32_t) {
  Guard g(K().lock);
  ++K().g.nLivePlayers;
  K().players.push_back(new Player());
  return K().players.back();
}
void DestroyPlayer(Player* pl) {
  if (!pl) return;
  {
    // No request of this player is answered after it is gone.
    std::unique_lock<std::mutex> l(K().feedLock);
    auto& q = K().requests;
    q.erase(std::remove_if(q.begin(), q.end(), [&](const DataRequest& r) { return r.pPlayer == pl; }), q.end());
    // Waits for the callback now running, whichever player it serves. So this must not be called
    // from a data callback, nor with the kit lock held.
    K().feedCv.wait(l, [&] { return !K().bFeedBusy; });
  }
  Guard g(K().lock);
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
// The fade times have no effect until the fader is attached.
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
// Takes effect at the next Start or Prepare; playbacks already made keep the wave they began with.
void SetCue(Player* pl, const Sheet* s, int32_t n) {
  if (!pl) return;
  Guard g(K().lock);
  pl->pSheet = s;
  pl->v.nCue = n;
  pl->pWaveBank = nullptr;
  pl->nWave = -1;
}
void SetWave(Player* pl, const WaveBank* b, int32_t n, int32_t, int32_t) {
  if (!pl) return;
  Guard g(K().lock);
  pl->pSheet = nullptr;
  pl->v.nCue = -1;
  pl->pWaveBank = b;
  pl->nWave = n;
}
bool SetDataRequestCallback(Player* pl, DataRequestFn pfn, void* pUser) {
  Guard g(K().lock);
  if (!pl) return false;
  // Whether a playback is fed is settled when it is created, so the callback cannot be changed
  // while the current one lives.
  if (const Playback* p = FindPlayback(pl->v.current); p && p->nStatus != kPlaybackRemoved) return false;
  pl->pfnData = pfn;
  pl->pDataUser = pUser;
  pl->v.bCallback = pfn != nullptr;
  return true;
}
void SetNextWave(Player* pl, const WaveBank* b, int32_t n) {
  Guard g(K().lock);
  if (!pl) return;
  // Recorded before the checks, so a call that queues nothing still shows in the record.
  Keep(pl->v.fed, n);
  Playback* p = FindPlayback(t_requestPlayback != kNoPlayback ? t_requestPlayback : pl->v.current);
  if (!p || p->pPlayer != pl || !b) return;
  p->bNext = true;
  p->bReplay = false;
  p->pNextBank = b;
  p->nNextWave = n;
}
void ReplayPreviousData(Player* pl) {
  Guard g(K().lock);
  if (!pl) return;
  // -1 in the record stands for a replay.
  Keep(pl->v.fed, -1);
  Playback* p = FindPlayback(t_requestPlayback != kNoPlayback ? t_requestPlayback : pl->v.current);
  if (!p || p->pPlayer != pl) return;
  p->bReplay = true;
  p->bNext = false;
}
void SetStartTime(Player* pl, int64_t n) {
  if (pl) pl->v.nStartTime = n;
}
// Clears the AISAC values, categories, priority and 3D links. Cue, volume, group, start time,
// fades and send levels stay as they are.
void ResetParameters(Player* pl) {
  if (!pl) return;
  pl->v.aisac.clear();
  pl->v.categories.clear();
  pl->v.nVoicePriority = 0;
  pl->v.bListener = pl->v.bSource = false;
  pl->pListener = nullptr;
  pl->pSource = nullptr;
}
void SetVolume(Player* pl, float f) {
  if (pl) pl->v.fVolume = f;
}
// Joining twice is ignored, since Gain multiplies by the volume of each entry in the list.
void JoinCategory(Player* pl, int32_t n) {
  if (pl && std::find(pl->v.categories.begin(), pl->v.categories.end(), n) == pl->v.categories.end())
    pl->v.categories.push_back(n);
}
void SetAisac(Player* pl, uint32_t u, float f) {
  // Control ids from 10000 up are ignored, and values are held to 0 to 1.
  if (pl && u < 10000) pl->v.aisac[u] = std::clamp(f, 0.0f, 1.0f);
}
// One send is kept per channel, so a second call for a channel replaces the first. Once there is a
// send, the pan no longer applies.
void SetSendLevel(Player* pl, int32_t nChannel, int32_t nSpeaker, float f) {
  if (pl) pl->v.sends[nChannel] = {nSpeaker, f};
}
void SetVoicePriority(Player* pl, int32_t n) {
  if (pl) pl->v.nVoicePriority = std::clamp(n, -255, 255);
}
void Set3DListener(Player* pl, Listener* l) {
  Guard g(K().lock);
  if (!pl) return;
  pl->v.bListener = l != nullptr;
  pl->pListener = l;
}
void Set3DSource(Player* pl, Source* s) {
  Guard g(K().lock);
  if (!pl) return;
  pl->v.bSource = s != nullptr;
  pl->pSource = s;
}
// The playback buffers while paused and is heard after Pause or PausePlayback is called with
// false.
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
  // What was heard falls silent over a few ms; it resumes from silence (MixPlayback).
  for (auto& [id, p] : K().playbacks)
    if (p.pPlayer == pl && b) {
      // Cut before the flags below are set, as it passes over playbacks already paused.
      Cut(p);
      p.fLastGain = 0.0f;
    }
  pl->v.bPaused = b;
  // Unpausing reaches prepared playbacks too, and this is how they start to sound.
  for (auto& [id, p] : K().playbacks)
    if (p.pPlayer == pl) p.bPaused = b;
}
bool IsPaused(const Player* pl) { return pl && pl->v.bPaused; }
void Stop(Player* pl) {
  Guard g(K().lock);
  if (!pl) return;
  ++pl->v.nStops;
  // Ids are collected first because stopping may erase from the map being walked.
  std::vector<PlaybackId> ids;
  for (auto& [id, p] : K().playbacks)
    if (p.pPlayer == pl) ids.push_back(id);
  for (PlaybackId id : ids) StopPlaybackLocked(id, false);
}
// Skips the fade-out; just the 5 ms tail that Remove leaves is still heard.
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
  // current is kept after its playback is gone, so an id without a playback means ended, and no id
  // means that nothing has started yet.
  if (!p) return pl->v.current == kNoPlayback ? kPlayerStopped : kPlayerEnded;
  return p->nStatus == kPlaybackPreparing ? kPlayerPreparing : kPlayerPlaying;
}
// Milliseconds with the start time included, or -1 when the current playback is gone. It does not
// move while paused.
int64_t GetTime(const Player* pl) {
  Guard g(K().lock);
  const Playback* p = pl ? FindPlayback(pl->v.current) : nullptr;
  return p ? static_cast<int64_t>(p->dTimeMs) : -1;
}
// Just counts the call: Gain reads the player's settings afresh at each mix, so changes are heard
// without it.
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
// Pauses this one playback. Clearing the flag does not make it heard while the player itself is
// paused.
void PausePlayback(PlaybackId id, bool b) {
  Guard g(K().lock);
  if (Playback* p = FindPlayback(id)) {
    if (b) {
      Cut(*p);
      p->fLastGain = 0.0f;
    }
    p->bPaused = b;
  }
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
  // Players that used this source drop back to plain, centred gain.
  for (Player* pl : K().players)
    if (pl->pSource == s) pl->pSource = nullptr;
  --K().g.nLiveSources;
  delete s;
}
void SetSourcePosition(Source* s, const Vector& v) {
  if (s) s->v.position = v;
}
void SetSourceVelocity(Source* s, const Vector& v) {
  if (s) s->v.velocity = v;
}
// A maximum of 0 or less makes Gain use the cue's range, or else the default one.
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
  for (Player* pl : K().players)
    if (pl->pListener == l) pl->pListener = nullptr;
  --K().g.nLiveListeners;
  delete l;
}
void SetListenerPosition(Listener* l, const Vector& v) {
  if (l) l->v.position = v;
}
void SetListenerVelocity(Listener* l, const Vector& v) {
  if (l) l->v.velocity = v;
}
// The vectors need neither unit length nor an exact right angle, since Gain divides by the length
// of their cross product.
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
// The volume is kept beside the mute flag, so it is back when the mute is lifted.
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
  // Shares the map with the volumes set by name, under a joined key: "Music" and "Depth" are
  // stored as "Music/Depth".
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
  // Attaching does not check for repeats, so this takes out all entries of the name at once.
  v.erase(std::remove(v.begin(), v.end(), std::string(psz)), v.end());
}
}  // namespace audiokit

namespace audiokitsim {
// At least 1, with which a bind completes at its first poll. Binds already made keep their count.
void SetBindPolls(int n) {
  Guard g(K().lock);
  K().nBindPolls = n < 1 ? 1 : n;
}
// Give the path without the "game:" prefix, which ReadKitFile strips before it looks here.
void AddFile(const std::string& path, std::vector<uint8_t> bytes) {
  Guard g(K().lock);
  K().files[path] = std::move(bytes);
}
void ClearFiles() {
  Guard g(K().lock);
  K().files.clear();
}
void DrainFeeder() { WaitFeeder(); }
int FeederCalls() {
  std::lock_guard<std::mutex> l(K().feedLock);
  return K().nFeederCalls;
}
bool FeederOnKitThread() {
  std::lock_guard<std::mutex> l(K().feedLock);
  return K().bFeederOnKitThread;
}
int LiveBinds() {
  Guard g(K().lock);
  return static_cast<int>(K().binds.size());
}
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
// Returns a copy taken under the lock, which later executions do not change; a null player gives
// the defaults.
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
  // Uses find, so that asking about a category does not create an entry for it, as the setters do.
  auto it = K().categories.find(n);
  return it == K().categories.end() ? CategoryView{} : it->second;
}
float CategoryVolumeByName(const std::string& name) {
  Guard g(K().lock);
  auto it = K().namedVolumes.find(name);
  // -1 tells a name that was not set from one set to 0.
  return it == K().namedVolumes.end() ? -1.0f : it->second;
}
Globals Get() {
  Guard g(K().lock);
  return K().g;
}
// Counts cues begun through Start since the last Initialize; prepared cues and bare waves are not
// in it.
int StartsOf(const std::string& name) {
  Guard g(K().lock);
  auto it = K().startsByName.find(name);
  return it == K().startsByName.end() ? 0 : it->second;
}
}  // namespace audiokitsim
