/*
 * Loads a cinema's movie from the pack and plays, pauses and draws it through up to three player
 * streams. Prepare makes a new manager, and Load waits, within a limit, until each stream is
 * ready; Play then starts the selected stream and hooks Draw into the render pass, while Update
 * polls the streams and uploads the picture that Draw shows. Playback calls act on m_nSelected, so
 * a stream must be selected first. ControlStream judges requests by the status PollStream last
 * stored, so without polling a stream neither advances nor accepts the next step.
 */
#include "movie/MovieManager.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "render/RenderPass.h"
#include "win32/misc.h"

namespace {
COrv7MovieManager* g_pManager = nullptr;
int32_t g_nWaitPolls = COrv7MovieManager::kDefaultWaitPolls;

// A null name ends the table and -1 ends a movie's content ids. Each movie here has one id, so it
// fills one stream.
constexpr CinemaMovie::SEntry kMovies[] = {{"cd_04", {0, -1, -1}, 1},   {"cd_06", {1, -1, -1}, 0},
                                           {"cd_08", {2, -1, -1}, 1},   {"cd_10", {3, -1, -1}, 1},
                                           {"credits", {4, -1, -1}, 1}, {nullptr, {-1, -1, -1}, 0}};

bool ValidIndex(int32_t n) { return n >= 0 && n < COrv7MovieManager::kStreamCount; }
}  // namespace

COrv7MovieManager* COrv7MovieManager::FindInstance() { return g_pManager; }
void COrv7MovieManager::SetWaitPolls(int32_t n) { g_nWaitPolls = n > 0 ? n : kDefaultWaitPolls; }
int32_t COrv7MovieManager::GetWaitPolls() { return g_nWaitPolls; }

COrv7MovieManager::COrv7MovieManager() = default;

COrv7MovieManager::~COrv7MovieManager() {
  for (MovieStream& s : m_aStreams) {
    if (s.pPlayer) moviekit::DestroyPlayer(s.pPlayer);
    s.Reset();
  }
}

bool COrv7MovieManager::Initialize(uint32_t uRenderTexture, int32_t) {
  // m_nPackFlag must be set before this call; Prepare does so right after Recreate.
  if (m_nPackFlag == 1 && !OpenMoviePack()) return false;
  for (COrv7MovieFrameImpl& f : m_aFrames) {
    COrv7MovieFrame::CreateVertexDeclaration();
    f.m_uRenderTexture = uRenderTexture;
  }
  return true;
}

void COrv7MovieManager::ClearRenderSlot() {
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    pPass->DisableEvent(kRenderSlot);
    pPass->ResetEvent(kRenderSlot);
  }
}

// The streams stop before the binder goes, since their content is read through it. Clearing the
// render slot keeps the render pass from calling a manager that Delete is about to destroy.
void COrv7MovieManager::Finalize() {
  for (int32_t i = 0; i < kStreamCount; ++i) StopStream(i);
  for (COrv7MovieFrameImpl& f : m_aFrames) f.ReleaseTextures();
  ClearRenderSlot();
  if (m_nPackFlag == 1) {
    if (m_uBindId != moviekit::kNoBind) moviekit::Unbind(m_uBindId);
    if (m_pBinder) moviekit::DestroyBinder(m_pBinder);
    m_uBindId = moviekit::kNoBind;
    m_pBinder = nullptr;
  }
  m_nSelected = kNoStream;
}

void COrv7MovieManager::Poll() {
  for (int32_t i = 0; i < kStreamCount; ++i)
    if (m_aStreams[i].pPlayer) PollStream(i);
}

void COrv7MovieManager::Update() {
  Poll();
  if (m_nPause || !ValidIndex(m_nSelected)) return;
  MovieStream& s = m_aStreams[m_nSelected];
  if (s.pPlayer && s.nStatus == moviekit::kStatusPlaying)
    m_aFrames[m_nSelected].Upload(s.pPlayer, s.bPausedByRequest != 0);
}

bool COrv7MovieManager::CreateStream(int32_t i, int32_t nTrack, const float* pPosition, const float* pSize) {
  MovieStream& s = m_aStreams[i];
  s.Reset();
  s.pPlayer = moviekit::CreatePlayer();
  if (!s.pPlayer) return false;
  moviekit::SetPlayerAllocator(s.pPlayer, nullptr, nullptr, nullptr, 3);
  moviekit::SetTrack(s.pPlayer, nTrack);
  if (pPosition) {
    s.afPosition[0] = pPosition[0];
    s.afPosition[1] = pPosition[1];
  }
  if (pSize) {
    s.afSize[0] = pSize[0];
    s.afSize[1] = pSize[1];
    // Keeps PollStream from replacing the given size with the movie's own.
    s.bHasSize = 1;
  }
  return true;
}

int32_t COrv7MovieManager::Load(int32_t nContentId, int32_t nTrack, float fBuffering, const float* pPosition,
                                const float* pSize) {
  int32_t i = 0;
  while (i < kStreamCount && m_aStreams[i].pPlayer) ++i;
  if (i == kStreamCount || !CreateStream(i, nTrack, pPosition, pSize)) return kNoStream;
  MovieStream& s = m_aStreams[i];
  moviekit::SetContent(s.pPlayer, m_pBinder, nContentId);
  moviekit::SetBuffering(s.pPlayer, fBuffering);
  ControlStream(i, 0);
  // Bounded: a stream in error is destroyed by its poll and never becomes ready.
  for (int32_t n = 0; s.pPlayer && n < g_nWaitPolls; ++n) {
    PollStream(i);
    if (s.nStatus == moviekit::kStatusReady || !s.pPlayer) break;
    Sleep(1);
  }
  // Two cases end here: an error, where the poll has already destroyed the player, and a wait that
  // ran out. StopStream frees the stream in both.
  if (!s.pPlayer || s.nStatus != moviekit::kStatusReady) {
    StopStream(i);
    return kNoStream;
  }
  if (!m_aFrames[i].CreateTextures(s.movieInfo.uWidth, s.movieInfo.uHeight, static_cast<uint32_t>(i))) {
    m_aFrames[i].ReleaseTextures();
    StopStream(i);
    return kNoStream;
  }
  return i;
}

int32_t COrv7MovieManager::Stop() {
  if (ValidIndex(m_nSelected)) StopStream(m_nSelected);
  m_nSelected = kNoStream;
  return 1;
}

int32_t COrv7MovieManager::Play() {
  // Works from ready (start) or playing (resume); otherwise the draw event is not installed.
  if (!ControlStream(m_nSelected, 1)) return 0;
  if (COrv7RenderPass* pPass = COrv7RenderPass::GetInstance()) {
    pPass->InstallEvent<COrv7MovieManager>(kRenderSlot, this, &COrv7MovieManager::DrawEvent);
    pPass->EnableEvent(kRenderSlot);
  }
  m_nPause = 0;
  return 1;
}

int32_t COrv7MovieManager::SetPause(int32_t nPause) {
  // Stored before the stream is asked, so a nonzero value stops Update's uploads even when the
  // stream refuses.
  m_nPause = nPause;
  if (nPause != 0 && nPause != 1) return 0;
  return ControlStream(m_nSelected, nPause == 1 ? 2 : 1) ? 1 : 0;
}

int32_t COrv7MovieManager::Rewind() {
  m_bRewinding = true;
  SetPause(1);
  // Going back by the current time makes the target 0: at 4200 ms the step is -4200.
  SeekStream(m_nSelected, -GetTime());
  ClearRenderSlot();
  m_bRewinding = false;
  return 1;
}

int32_t COrv7MovieManager::GetState() {
  // Without a selection the result tells whether a stream is free: 1 if so, 0 when all three are
  // in use.
  if (!ValidIndex(m_nSelected)) {
    for (const MovieStream& s : m_aStreams)
      if (!s.pPlayer) return 1;
    return 0;
  }
  switch (m_aStreams[m_nSelected].nStatus) {
    case moviekit::kStatusStop: return 1;
    case moviekit::kStatusDecodeHeader:
    case moviekit::kStatusWaitPrepare:
    case moviekit::kStatusPrepare: return 2;
    case moviekit::kStatusReady: return 3;
    // The player has one playing status, so m_nPause tells 5 (paused) from 4 (playing).
    case moviekit::kStatusPlaying: return m_nPause ? 5 : 4;
    case moviekit::kStatusPlayEnd: return 6;
    case moviekit::kStatusError:
      // A rewind's own waits read the state: they must not rewind again.
      if (!m_bRewinding) Rewind();
      return 0;
    default: return 0;
  }
}

int32_t COrv7MovieManager::GetTime() {
  if (!ValidIndex(m_nSelected) || !m_aStreams[m_nSelected].pPlayer) return 0;
  uint64_t uCount = 0, uUnit = 0;
  moviekit::GetTime(m_aStreams[m_nSelected].pPlayer, &uCount, &uUnit);
  // uUnit is counts per second: 90 counts at 30 a second give 3000 ms. A zero unit would divide by
  // zero.
  if (uUnit == 0) return 0;
  const uint64_t ms = uCount * 1000 / uUnit;
  return ms > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(ms);
}

void COrv7MovieManager::Draw() {
  // m_nKeepDrawing is 1 by default, so a paused movie goes on showing its last picture.
  if (!m_nKeepDrawing && m_nPause) return;
  if (!ValidIndex(m_nSelected)) return;
  const MovieStream& s = m_aStreams[m_nSelected];
  COrv7MovieFrameImpl& f = m_aFrames[m_nSelected];
  f.Draw(0, s.afSize[0], s.afSize[1], 0);
  f.Present();
}

bool COrv7MovieManager::SelectStream(int32_t n) {
  if (!ValidIndex(n) || !m_aStreams[n].pPlayer) return false;
  m_nSelected = n;
  return true;
}

// Requests are 0 prepare, 1 start or resume, 2 pause and 3 stop. A request that does not fit the
// stored status returns false and changes nothing; an accepted one leaves nStatus for the next
// poll to update.
bool COrv7MovieManager::ControlStream(int32_t n, int32_t nRequest) {
  if (!ValidIndex(n) || !m_aStreams[n].pPlayer) return false;
  MovieStream& s = m_aStreams[n];
  const int32_t st = s.nStatus;
  switch (nRequest) {
    case 0:
      if (st != moviekit::kStatusStop) return false;
      moviekit::Prepare(s.pPlayer);
      return true;
    case 1:
      if (st == moviekit::kStatusReady) {
        moviekit::Start(s.pPlayer);
        s.bPausedByRequest = 0;
        return true;
      }
      if (st == moviekit::kStatusPlaying) {
        moviekit::Pause(s.pPlayer, false);
        s.bPausedByRequest = 0;
        return true;
      }
      return false;
    case 2:
      if (st != moviekit::kStatusPlaying) return false;
      moviekit::Pause(s.pPlayer, true);
      s.bPausedByRequest = 1;
      return true;
    case 3:
      if (st != moviekit::kStatusPlaying && st != moviekit::kStatusPlayEnd) return false;
      moviekit::Stop(s.pPlayer);
      return true;
    default: return false;
  }
}

int32_t COrv7MovieManager::PollStream(int32_t n) {
  if (!ValidIndex(n) || !m_aStreams[n].pPlayer) return moviekit::kStatusStop;
  MovieStream& s = m_aStreams[n];
  moviekit::ExecuteMain(s.pPlayer);
  moviekit::ExecuteDecode(s.pPlayer);
  s.nStatus = moviekit::GetStatus(s.pPlayer);
  const int32_t st = s.nStatus;
  if (st == moviekit::kStatusReady) {
    if (!s.bInfoRead && moviekit::GetMovieInfo(s.pPlayer, &s.movieInfo)) {
      if (!s.bHasSize) {
        s.afSize[0] = static_cast<float>(s.movieInfo.uWidth);
        s.afSize[1] = static_cast<float>(s.movieInfo.uHeight);
      }
      s.bInfoRead = 1;
    }
  } else if (st == moviekit::kStatusPlayEnd) {
    // The stored status stays at play end until the next poll, so GetState reports 6 until then.
    moviekit::Stop(s.pPlayer);
  } else if (st == moviekit::kStatusError) {
    StopStream(n);
  }
  return st;
}

// Stops the player, pumps it until it settles or the polls run out, then destroys it either way.
// The frame's textures stay until ReleaseTextures or the next CreateTextures for this stream.
void COrv7MovieManager::StopStream(int32_t n) {
  if (!ValidIndex(n)) return;
  MovieStream& s = m_aStreams[n];
  if (s.pPlayer) {
    moviekit::Stop(s.pPlayer);
    int32_t st = moviekit::GetStatus(s.pPlayer);
    for (int32_t i = 0; i < g_nWaitPolls && st != moviekit::kStatusPlayEnd && st != moviekit::kStatusStop &&
                        st != moviekit::kStatusError;
         ++i) {
      moviekit::ExecuteMain(s.pPlayer);
      moviekit::ExecuteDecode(s.pPlayer);
      moviekit::ExecuteFileSystem();
      Sleep(1);
      st = moviekit::GetStatus(s.pPlayer);
    }
    moviekit::DestroyPlayer(s.pPlayer);
  }
  s.Reset();
}

void COrv7MovieManager::SeekStream(int32_t n, int32_t nDeltaMs) {
  if (!ValidIndex(n) || !m_aStreams[n].pPlayer) return;
  MovieStream& s = m_aStreams[n];
  const bool bPaused = m_nPause != 0;
  // GetTime, GetState and SetPause work on the selected stream, so n is selected for the length of
  // the seek and the old choice is put back at the end.
  const int32_t nSelected = m_nSelected;
  m_nSelected = n;
  // Taken before the stop, and in 64 bits so that a large step cannot overflow.
  const int64_t nTarget = static_cast<int64_t>(GetTime()) + nDeltaMs;
  ControlStream(n, 3);
  for (int32_t i = 0; s.pPlayer && i < g_nWaitPolls; ++i) {
    PollStream(n);
    if (GetState() == 1) break;
    Sleep(1);
  }
  if (s.pPlayer && s.nStatus == moviekit::kStatusStop) {
    // The unit of 1000 makes the target milliseconds. A step before the start is held at 0: 4000 -
    // 6000 seeks to 0, not -2000.
    moviekit::SeekFrame(s.pPlayer, moviekit::CalcFrameFromTime(s.pPlayer, nTarget > 0 ? uint64_t(nTarget) : 0, 1000));
    for (int32_t i = 0; s.pPlayer && i < g_nWaitPolls; ++i) {
      PollStream(n);
      if (GetState() == 3 || s.nStatus == moviekit::kStatusError) break;
      Sleep(1);
    }
    ControlStream(n, 1);
    PollStream(n);  // the started status, so that the pause below finds it playing
    if (bPaused) SetPause(1);
  }
  m_nSelected = nSelected;
}

bool COrv7MovieManager::OpenMoviePack() {
  char szPath[kPathBytes];
  if (!MapPath(szPath, kPackPath)) return false;
  moviekit::SetFileSystemAllocator(nullptr, nullptr, nullptr);
  m_pBinder = moviekit::CreateBinder();
  m_uBindId = moviekit::BindPack(m_pBinder, szPath);
  // Each wait here is ten times longer than in the other loops, so a tenth of the polls gives
  // about the same time: 3000 becomes 300 polls of 10 ms. A count under 10 still gives one.
  const int32_t nPolls = g_nWaitPolls / 10 > 0 ? g_nWaitPolls / 10 : 1;
  for (int32_t i = 0; i <= nPolls; ++i) {
    const int32_t st = moviekit::GetBindStatus(m_uBindId);
    if (st == moviekit::kBindComplete) return true;
    if (st != moviekit::kBindBinding) break;  // failed, or never started
    if (i == nPolls) break;
    moviekit::ExecuteFileSystem();
    Sleep(10);
  }
  if (m_uBindId != moviekit::kNoBind) moviekit::Unbind(m_uBindId);
  moviekit::DestroyBinder(m_pBinder);
  // The members go back to their empty values, so a later Finalize does not free them twice.
  m_uBindId = moviekit::kNoBind;
  m_pBinder = nullptr;
  return false;
}

bool COrv7MovieManagerImpl::Initialize(uint32_t uRenderTexture, int32_t nUnused) {
  if (!COrv7MovieManager::Initialize(uRenderTexture, nUnused)) return false;
  moviekit::SetLibraryAllocator(nullptr, nullptr, nullptr);
  moviekit::Initialize(moviekit::LibraryConfig());
  return true;
}

void COrv7MovieManagerImpl::Finalize() {
  COrv7MovieManager::Finalize();
  moviekit::Finalize();
}

bool COrv7MovieManagerImpl::MapPath(char* pszOut, const char* pszPath) {
  if (!pszOut || !pszPath) return false;
  std::string s = pszPath;
  // sim:a/b becomes game:\a\b, and disk:target/DATA20.PAC becomes target\DATA20.PAC.
  if (size_t p = s.find("sim:"); p != std::string::npos) s.replace(p, 4, "game:\\");
  if (size_t p = s.find("disk:"); p != std::string::npos) s.erase(p, 5);
  for (char& c : s)
    if (c == '/') c = '\\';
  // 255 characters and the ending null just fill the buffer; 256 fail, and the output is left
  // empty.
  if (s.size() >= kPathBytes) {
    pszOut[0] = 0;
    return false;
  }
  std::memcpy(pszOut, s.c_str(), s.size() + 1);
  return true;
}

// ---- the cinema movie table

namespace CinemaMovie {

const SEntry* Find(const char* pszName) {
  if (!pszName) return nullptr;
  for (const SEntry* e = kMovies; e->pszName; ++e)
    if (strcasecmp(e->pszName, pszName) == 0) return e;
  return nullptr;
}

int32_t GetPreloadFlag(const char* pszName) {
  const SEntry* e = Find(pszName);
  return e ? e->nPreload : 0;
}

COrv7MovieManager* Recreate() {
  Delete();
  g_pManager = new COrv7MovieManagerImpl();
  return g_pManager;
}

void Delete() {
  if (!g_pManager) return;
  // The base destructor could not reach the derived Finalize, so it runs before the delete.
  g_pManager->Finalize();
  delete g_pManager;
  g_pManager = nullptr;
}

int32_t Prepare(const char* pszName, uint32_t uRenderTexture, int32_t nFlag) {
  const SEntry* e = Find(pszName);
  // An unknown name is no failure: there is nothing to prepare, and a manager already there is
  // kept.
  if (!e) return 1;
  COrv7MovieManager* m = Recreate();
  m->m_nPackFlag = nFlag;
  if (m->Initialize(uRenderTexture, 0) && nFlag) {
    int32_t nLoaded = 0;
    for (int32_t id : e->anContent) {
      // For cd_06 this loads content 1 into stream 0 and stops at the -1. A failed load also ends
      // the loop, but streams already loaded are kept.
      if (id == -1 || m->Load(id, 2, 3.0f, nullptr, nullptr) == COrv7MovieManager::kNoStream) break;
      ++nLoaded;
    }
    if (nLoaded > 0) {
      char sz[96];
      std::snprintf(sz, sizeof sz, "movie: \"%s\" prepared, %d streams\n", e->pszName, static_cast<int>(nLoaded));
      OutputDebugStringA(sz);
      return 1;
    }
  }
  Delete();
  return 0;
}

bool AllReady() {
  COrv7MovieManager* m = g_pManager;
  if (!m) return true;
  for (int32_t i = 0; i < COrv7MovieManager::kStreamCount; ++i) {
    if (!m->SelectStream(i)) continue;
    m->Poll();
    if (m->GetState() != 3) return false;
  }
  return true;
}

void Play(int32_t nStream) {
  if (!g_pManager) return;
  g_pManager->SelectStream(nStream);
  g_pManager->Play();
}

void SetPause(int32_t nPause) {
  if (!g_pManager) return;
  const int32_t st = g_pManager->GetState();
  if ((st == 4 && nPause) || (st == 5 && !nPause)) g_pManager->SetPause(nPause);
}

void Close() {
  if (g_pManager) OutputDebugStringA("movie: the cinema movie is closed\n");
  Delete();
}

}  // namespace CinemaMovie

void PauseMovie(int32_t nPause) { CinemaMovie::SetPause(nPause); }
void StopMovie() { CinemaMovie::Close(); }
// The result is dropped: after a failed Prepare no manager is left, so MoviePrepared returns true
// and PlayMovie does nothing.
void OpenMovie(const char* pszName, uint32_t uTexture) { CinemaMovie::Prepare(pszName, uTexture, 1); }
int32_t GetMovieEntryFlag(const char* pszName) { return CinemaMovie::GetPreloadFlag(pszName); }
bool MoviePrepared() { return CinemaMovie::AllReady(); }
// nTrack is used as a stream index, 0 to 2.
void PlayMovie(int32_t nTrack) { CinemaMovie::Play(nTrack); }
