#include "moviekit/moviekit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "moviekit/sim.h"
#include "win32/misc.h"
#include "win32/sim.h"

namespace moviekit {
namespace {

struct Allocator {
  AllocFn pfnAlloc = nullptr;
  FreeFn pfnFree = nullptr;
  void* pUser = nullptr;
  void* Alloc(uint32_t n) const { return pfnAlloc ? pfnAlloc(pUser, n) : std::malloc(n); }
  void Free(void* p) const {
    if (!p) return;
    if (pfnFree) pfnFree(pUser, p);
    else std::free(p);
  }
};

struct Bind {
  Binder* pBinder = nullptr;
  std::string path;
  int32_t nStatus = kBindBinding;
  int32_t nPollsLeft = 1;
  uint8_t* pData = nullptr;
  size_t nSize = 0;
  Allocator alloc;
};

struct State {
  Allocator library, fileSystem;
  bool bInitialized = false;
  std::map<BindId, Bind> binds;
  BindId nextBind = 1;
  // sim
  bool bManualClock = false;
  int64_t nClockUs = 0;
  int32_t nBindPolls = 1;
  bool bBindFails = false;
  int32_t nFailingContent = -1;
  bool bStallPrepare = false;
  bool bStallStop = false;
  moviekitsim::Counters counters;
  std::map<std::string, std::vector<uint8_t>> files;
  int32_t nFramesShown = 0;  // in the whole process
};

State& S() {
  static State s;
  return s;
}

uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

int64_t NowUs() {
  State& s = S();
  if (s.bManualClock) return s.nClockUs;
  LARGE_INTEGER count{}, freq{};
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&freq);
  if (freq.QuadPart <= 0) return 0;
  const long double us = static_cast<long double>(count.QuadPart) * 1000000.0L / freq.QuadPart;
  return static_cast<int64_t>(us);
}

bool ReadMovieHeader(const uint8_t* pData, size_t nSize, uint32_t uOffset, uint32_t uLength, MovieInfo* pInfo,
                     const char** ppszReason) {
  const char* pszDummy = nullptr;
  const char*& reason = ppszReason ? *ppszReason : pszDummy;
  if (uOffset > nSize || uLength > nSize - uOffset) return reason = "movie past the pack", false;
  if (uLength < kMovieHeaderBytes) return reason = "movie header truncated", false;
  const uint8_t* p = pData + uOffset;
  if (std::memcmp(p, "OMVH", 4) != 0) return reason = "movie header magic", false;
  MovieInfo info;
  info.uWidth = Word(p + 4);
  info.uHeight = Word(p + 8);
  info.uFrames = Word(p + 12);
  info.uTimeCount = Word(p + 16);
  info.uTimeUnit = Word(p + 20);
  if (info.uWidth < 2 || info.uHeight < 2 || info.uWidth > kMaxDimension || info.uHeight > kMaxDimension ||
      (info.uWidth & 1) || (info.uHeight & 1))
    return reason = "movie size", false;
  if (info.uFrames == 0 || info.uFrames > kMaxFrames) return reason = "frame count", false;
  if (info.uTimeCount == 0 || info.uTimeUnit == 0) return reason = "frame time", false;
  if (pInfo) *pInfo = info;
  return true;
}

}  // namespace

bool CheckPack(const uint8_t* pData, size_t nSize, const char** ppszReason) {
  const char* pszDummy = nullptr;
  const char*& reason = ppszReason ? *ppszReason : pszDummy;
  if (!pData || nSize < kHeaderBytes) return reason = "pack header truncated", false;
  if (std::memcmp(pData, "OMVP", 4) != 0) return reason = "pack magic", false;
  if (Word(pData + 4) != kPackVersion) return reason = "pack version", false;
  const uint32_t uCount = Word(pData + 8);
  if (uCount > kMaxEntries) return reason = "too many entries", false;
  if (uCount > (nSize - kHeaderBytes) / kEntryBytes) return reason = "directory truncated", false;
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint8_t* e = pData + kHeaderBytes + size_t(i) * kEntryBytes;
    if (!ReadMovieHeader(pData, nSize, Word(e + 4), Word(e + 8), nullptr, ppszReason)) return false;
  }
  return true;
}

bool FindMovie(const uint8_t* pData, size_t nSize, int32_t nContentId, MovieInfo* pInfo) {
  if (!CheckPack(pData, nSize, nullptr) || nContentId < 0) return false;
  const uint32_t uCount = Word(pData + 8);
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint8_t* e = pData + kHeaderBytes + size_t(i) * kEntryBytes;
    if (Word(e) == static_cast<uint32_t>(nContentId))
      return ReadMovieHeader(pData, nSize, Word(e + 4), Word(e + 8), pInfo, nullptr);
  }
  return false;
}

// ---- library

void SetLibraryAllocator(AllocFn pfnAlloc, FreeFn pfnFree, void* pUser) { S().library = {pfnAlloc, pfnFree, pUser}; }

namespace {
void ReportAtExit() { std::fprintf(stderr, "[moviekit] frames shown: %d\n", S().nFramesShown); }
}  // namespace

bool Initialize(const LibraryConfig&) {
  State& s = S();  // built before the report is registered, so it outlives it
  // At the process's end: through ExitProcess (which ends it at once) or a return from main.
  static const bool s_bReport = std::atexit(&ReportAtExit) == 0;
  (void)s_bReport;
  win32sim::AddExitReport(&ReportAtExit);
  s.bInitialized = true;
  ++S().counters.nLibraryInits;
  return true;
}

void Finalize() {
  State& s = S();
  s.bInitialized = false;
  ++s.counters.nLibraryFinals;
}

bool IsInitialized() { return S().bInitialized; }

// ---- file system

struct Binder {
  int32_t nUnused = 0;
};

void SetFileSystemAllocator(AllocFn pfnAlloc, FreeFn pfnFree, void* pUser) { S().fileSystem = {pfnAlloc, pfnFree, pUser}; }

Binder* CreateBinder() {
  ++S().counters.nBinders;
  return new Binder();
}

void DestroyBinder(Binder* pBinder) {
  if (!pBinder) return;
  State& s = S();
  for (auto it = s.binds.begin(); it != s.binds.end();) {
    if (it->second.pBinder == pBinder) {
      it->second.alloc.Free(it->second.pData);
      --s.counters.nBinds;
      it = s.binds.erase(it);
    } else {
      ++it;
    }
  }
  --s.counters.nBinders;
  delete pBinder;
}

BindId BindPack(Binder* pBinder, const char* pszPath) {
  if (!pBinder || !pszPath || !*pszPath) return kNoBind;
  State& s = S();
  Bind b;
  b.pBinder = pBinder;
  b.path = pszPath;
  for (char& c : b.path)
    if (c == '\\') c = '/';
  b.nPollsLeft = s.nBindPolls;
  b.alloc = s.fileSystem;
  const BindId id = s.nextBind++;
  if (s.nextBind == kNoBind) s.nextBind = 1;
  s.binds[id] = b;
  ++s.counters.nBinds;
  return id;
}

int32_t GetBindStatus(BindId id) {
  auto it = S().binds.find(id);
  return it == S().binds.end() ? kBindNone : it->second.nStatus;
}

void Unbind(BindId id) {
  State& s = S();
  auto it = s.binds.find(id);
  if (it == s.binds.end()) return;
  it->second.alloc.Free(it->second.pData);
  s.binds.erase(it);
  --s.counters.nBinds;
}

namespace {
// Reads and checks the pack of a bind: its status becomes 2 or 6.
void CompleteBind(Bind& b) {
  State& s = S();
  b.nStatus = kBindError;
  if (s.bBindFails) return;
  if (auto it = s.files.find(b.path); it != s.files.end()) {
    const std::vector<uint8_t>& bytes = it->second;
    if (bytes.empty() || bytes.size() > kMaxPackBytes || !CheckPack(bytes.data(), bytes.size(), nullptr)) return;
    uint8_t* p = static_cast<uint8_t*>(b.alloc.Alloc(static_cast<uint32_t>(bytes.size())));
    if (!p) return;
    std::memcpy(p, bytes.data(), bytes.size());
    b.pData = p;
    b.nSize = bytes.size();
    b.nStatus = kBindComplete;
    return;
  }
  FILE* f = std::fopen(b.path.c_str(), "rb");
  if (!f) return;
  std::fseek(f, 0, SEEK_END);
  const long n = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (n <= 0 || static_cast<unsigned long>(n) > kMaxPackBytes) {
    std::fclose(f);
    return;
  }
  uint8_t* p = static_cast<uint8_t*>(b.alloc.Alloc(static_cast<uint32_t>(n)));
  if (!p) {
    std::fclose(f);
    return;
  }
  const size_t nRead = std::fread(p, 1, static_cast<size_t>(n), f);
  std::fclose(f);
  if (nRead != static_cast<size_t>(n) || !CheckPack(p, nRead, nullptr)) {
    b.alloc.Free(p);
    return;
  }
  b.pData = p;
  b.nSize = nRead;
  b.nStatus = kBindComplete;
}
}  // namespace

void ExecuteFileSystem() {
  for (auto& [id, b] : S().binds) {
    if (b.nStatus != kBindBinding) continue;
    if (--b.nPollsLeft <= 0) CompleteBind(b);
  }
}

// ---- players

struct Player {
  int32_t nStatus = kStatusStop;
  Binder* pBinder = nullptr;
  int32_t nContent = -1;
  int32_t nTrack = 0;
  float fBuffering = 0;
  float fLowBuffering = 0;
  Allocator alloc;
  bool bInfo = false;
  MovieInfo info;
  bool bStartRequested = false;
  bool bStopRequested = false;
  bool bPaused = false;
  int64_t nStartUs = 0;
  int64_t nPauseStartUs = 0;
  int64_t nPausedUs = 0;
  int32_t nStartFrame = 0;
  int32_t nReleased = -1;
  int32_t nHeld = -1;
};

namespace {
// A count worked out in long double, kept within what the clock's sums can add up (a file's frame
// time may be any pair of 32-bit words).
int64_t Bounded(long double v) {
  constexpr long double kMax = static_cast<long double>(int64_t{1} << 60);
  if (!(v > -kMax)) return -(int64_t{1} << 60);
  if (!(v < kMax)) return int64_t{1} << 60;
  return static_cast<int64_t>(v);
}
int64_t FrameUs(const MovieInfo& info, int64_t nFrame) {
  return Bounded(static_cast<long double>(nFrame) * info.uTimeCount * 1000000.0L / info.uTimeUnit);
}
int64_t ElapsedUs(const Player* p) {
  if (p->nStatus != kStatusPlaying && p->nStatus != kStatusPlayEnd) return FrameUs(p->info, p->nStartFrame);
  const int64_t now = p->bPaused ? p->nPauseStartUs : NowUs();
  int64_t e = now - p->nStartUs - p->nPausedUs;
  if (e < 0) e = 0;
  return e + FrameUs(p->info, p->nStartFrame);
}
int32_t DueFrame(const Player* p) {
  if (!p->bInfo) return -1;
  const long double frames = static_cast<long double>(ElapsedUs(p)) * p->info.uTimeUnit /
                             (static_cast<long double>(p->info.uTimeCount) * 1000000.0L);
  int64_t n = Bounded(frames);
  if (n >= p->info.uFrames) n = p->info.uFrames - 1;
  return static_cast<int32_t>(n);
}
void DecodeHeader(Player* p) {
  State& s = S();
  if (p->nContent == s.nFailingContent && p->nContent >= 0) {
    p->nStatus = kStatusError;
    return;
  }
  for (auto& [id, b] : s.binds) {
    if (b.pBinder != p->pBinder || b.nStatus != kBindComplete) continue;
    if (FindMovie(b.pData, b.nSize, p->nContent, &p->info)) {
      p->bInfo = true;
      p->nStatus = kStatusWaitPrepare;
      return;
    }
  }
  p->nStatus = kStatusError;
}
void BeginPlay(Player* p) {
  p->nStatus = kStatusPlaying;
  p->nStartUs = NowUs();
  p->nPausedUs = 0;
  p->bStartRequested = false;
  ++S().counters.nStarts;
  if (p->bPaused) p->nPauseStartUs = p->nStartUs;
}
}  // namespace

Player* CreatePlayer() {
  ++S().counters.nPlayers;
  return new Player();
}

void DestroyPlayer(Player* pPlayer) {
  if (!pPlayer) return;
  --S().counters.nPlayers;
  delete pPlayer;
}

void SetPlayerAllocator(Player* p, AllocFn pfnAlloc, FreeFn pfnFree, void* pUser, int32_t nMetaFlag) {
  if (!p) return;
  p->alloc = {pfnAlloc, pfnFree, pUser};
  S().counters.nLastMetaFlag = nMetaFlag;
}

void SetContent(Player* p, Binder* pBinder, int32_t nContentId) {
  if (!p) return;
  p->pBinder = pBinder;
  p->nContent = nContentId;
}

void SetTrack(Player* p, int32_t nTrack) {
  if (!p) return;
  p->nTrack = nTrack;
  S().counters.nLastTrack = nTrack;
}

void SetBuffering(Player* p, float fSeconds) {
  if (!p) return;
  p->fBuffering = fSeconds;
  p->fLowBuffering = fSeconds * 0.75f;
  S().counters.fLastBuffering = fSeconds;
}

void Prepare(Player* p) {
  if (!p || p->nStatus != kStatusStop) return;
  p->nStatus = kStatusDecodeHeader;
  p->nReleased = -1;
  p->nHeld = -1;
}

void Start(Player* p) {
  if (!p) return;
  if (p->nStatus == kStatusStop) Prepare(p);
  if (p->nStatus == kStatusReady) BeginPlay(p);
  else if (p->nStatus >= kStatusDecodeHeader && p->nStatus <= kStatusPrepare) p->bStartRequested = true;
}

void Pause(Player* p, bool bOn) {
  if (!p || p->bPaused == bOn) return;
  const int64_t now = NowUs();
  if (bOn) {
    p->nPauseStartUs = now;
    ++S().counters.nPauses;
  } else if (p->nStatus == kStatusPlaying || p->nStatus == kStatusPlayEnd) {
    p->nPausedUs += now - p->nPauseStartUs;
  }
  p->bPaused = bOn;
}

void Stop(Player* p) {
  if (!p) return;
  ++S().counters.nStops;
  if (S().bStallStop) {
    p->bStopRequested = true;
    return;
  }
  if (p->nStatus == kStatusPlaying || p->nStatus == kStatusPlayEnd) p->nStartFrame = 0;
  p->nStatus = kStatusStop;
  p->bStartRequested = false;
  p->bPaused = false;
}

int32_t GetStatus(const Player* p) { return p ? p->nStatus : kStatusError; }

void ExecuteMain(Player* p) {
  if (!p) return;
  switch (p->nStatus) {
    case kStatusDecodeHeader: DecodeHeader(p); break;
    case kStatusWaitPrepare: p->nStatus = kStatusPrepare; break;
    case kStatusPrepare:
      if (S().bStallPrepare) break;
      p->nStatus = kStatusReady;
      if (p->bStartRequested) BeginPlay(p);
      break;
    case kStatusPlaying:
      if (ElapsedUs(p) >= FrameUs(p->info, p->info.uFrames)) p->nStatus = kStatusPlayEnd;
      break;
    default: break;
  }
}

void ExecuteDecode(Player*) {}

bool GetMovieInfo(const Player* p, MovieInfo* pInfo) {
  if (!p || !p->bInfo || !pInfo) return false;
  *pInfo = p->info;
  return true;
}

void GetTime(const Player* p, uint64_t* pCount, uint64_t* pUnit) {
  if (pUnit) *pUnit = 1000000;
  if (pCount) *pCount = (p && p->bInfo) ? static_cast<uint64_t>(ElapsedUs(p)) : 0;
}

int32_t CalcFrameFromTime(const Player* p, uint64_t uCount, uint64_t uUnit) {
  if (!p || !p->bInfo || uUnit == 0) return 0;
  const long double f = static_cast<long double>(uCount) * p->info.uTimeUnit /
                        (static_cast<long double>(uUnit) * p->info.uTimeCount);
  if (f <= 0) return 0;
  if (f >= p->info.uFrames) return static_cast<int32_t>(p->info.uFrames - 1);
  return static_cast<int32_t>(f);
}

void SeekFrame(Player* p, int32_t nFrame) {
  if (!p || p->nStatus != kStatusStop) return;
  if (nFrame < 0) nFrame = 0;
  if (p->bInfo && static_cast<uint32_t>(nFrame) >= p->info.uFrames) nFrame = static_cast<int32_t>(p->info.uFrames - 1);
  p->nStartFrame = nFrame;
  Prepare(p);
}

bool GetFrame(Player* p, FrameInfo* pFrame) {
  if (!pFrame) return false;
  *pFrame = FrameInfo();
  if (!p || (p->nStatus != kStatusPlaying && p->nStatus != kStatusPlayEnd)) return false;
  const int32_t nDue = DueFrame(p);
  if (nDue < 0 || nDue <= p->nReleased) return false;
  pFrame->nFrame = nDue;
  pFrame->uWidth = p->info.uWidth;
  pFrame->uHeight = p->info.uHeight;
  pFrame->uTimeCount = static_cast<uint64_t>(nDue) * p->info.uTimeCount;
  pFrame->uTimeUnit = p->info.uTimeUnit;
  p->nHeld = nDue;
  return true;
}

bool IsFrameOnTime(const Player* p, const FrameInfo& frame) {
  return p && frame.nFrame >= 0 && frame.nFrame <= DueFrame(p);
}

bool CopyFrame(Player* p, const FrameInfo& frame, const Planes& planes) {
  if (!p || frame.nFrame < 0 || frame.nFrame != p->nHeld || !planes.pY || !planes.pU || !planes.pV) return false;
  const uint32_t w = p->info.uWidth, h = p->info.uHeight;
  if (planes.uPitchY < w || planes.uPitchU < w / 2 || planes.uPitchV < w / 2) return false;
  // A row of the Y and U patterns is a slice of the byte ramp 0, 1, ..., 255, 0, 1, ... that starts
  // at the row's value at x = 0; a V row is one value.
  static const auto s_ramp = [] {
    std::vector<uint8_t> v(kMaxDimension + 256);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i);
    return v;
  }();
  const int32_t f = frame.nFrame;
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(planes.pY + size_t(y) * planes.uPitchY, s_ramp.data() + PatternY(f, 0, y), w);
  for (uint32_t y = 0; y < h / 2; ++y) {
    std::memcpy(planes.pU + size_t(y) * planes.uPitchU, s_ramp.data() + PatternU(f, 0, y), w / 2);
    std::memset(planes.pV + size_t(y) * planes.uPitchV, PatternV(f, 0, y), w / 2);
  }
  ++S().counters.nFramesCopied;
  ++S().nFramesShown;
  return true;
}

void ReleaseFrame(Player* p, const FrameInfo& frame) {
  if (!p || frame.nFrame < 0 || frame.nFrame != p->nHeld) return;
  p->nReleased = frame.nFrame;
  p->nHeld = -1;
}

}  // namespace moviekit

namespace moviekitsim {
using moviekit::S;
void SetClock(int64_t n) {
  S().bManualClock = true;
  S().nClockUs = n;
}
void AdvanceClock(int64_t n) {
  S().bManualClock = true;
  S().nClockUs += n;
}
void UseSystemClock() { S().bManualClock = false; }
int64_t Now() { return moviekit::NowUs(); }
void SetBindPolls(int32_t n) { S().nBindPolls = n; }
void SetBindFails(bool b) { S().bBindFails = b; }
void SetFailingContent(int32_t n) { S().nFailingContent = n; }
void SetStallPrepare(bool b) { S().bStallPrepare = b; }
void SetStallStop(bool b) { S().bStallStop = b; }
void AddFile(const char* pszPath, const std::vector<uint8_t>& bytes) {
  std::string path = pszPath ? pszPath : "";
  for (char& c : path)
    if (c == '\\') c = '/';
  S().files[path] = bytes;
}
void RemoveFiles() { S().files.clear(); }
void Reset() {
  auto& s = S();
  s.bManualClock = false;
  s.nClockUs = 0;
  s.nBindPolls = 1;
  s.bBindFails = false;
  s.nFailingContent = -1;
  s.bStallPrepare = false;
  s.bStallStop = false;
  const auto alive = s.counters;
  s.counters = Counters();
  s.counters.nPlayers = alive.nPlayers;
  s.counters.nBinders = alive.nBinders;
  s.counters.nBinds = alive.nBinds;
}
Counters Get() { return S().counters; }
}  // namespace moviekitsim
