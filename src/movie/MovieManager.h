// Pre-rendered movies over the movie kit: the movie manager with its three streams and frames,
// the cinema movie table and the CinemaMovie functions the cinemas and modes call. One manager
// exists at a time; CinemaMovie::Prepare creates it and CinemaMovie::Close deletes it.
#pragma once
#include <climits>
#include <cstdint>

#include "movie/MovieFrame.h"
#include "moviekit/moviekit.h"

class IOrv7MoviePlayer {
public:
  virtual ~IOrv7MoviePlayer() = default;
  virtual int32_t Reserved1() { return 1; }
  virtual bool Initialize(uint32_t /*uRenderTexture*/, int32_t /*nUnused*/) { return true; }
  virtual void Finalize() = 0;
  virtual void Poll() = 0;
  virtual int32_t Reserved5(int32_t, int32_t, int32_t) { return 1; }
  virtual int32_t Reserved6(int32_t) { return 1; }
  virtual int32_t Stop() = 0;
  virtual int32_t Play() = 0;
  virtual int32_t SetPause(int32_t nPause) = 0;
  virtual int32_t Rewind() = 0;
  virtual int32_t GetState() = 0;
  virtual const char* GetStatusText() = 0;
  virtual int32_t IsPaused() { return 1; }
  virtual int32_t GetTime() = 0;
  virtual const char* GetDetailText() = 0;
};

struct MovieStream {
  moviekit::Player* pPlayer = nullptr;
  int32_t anWords[4] = {};
  int32_t bHasSize = 0;
  int32_t bPausedByRequest = 0;
  int32_t bInfoRead = 0;
  int32_t nStatus = moviekit::kStatusStop;
  float afPosition[2] = {};
  float afSize[2] = {};
  moviekit::FrameInfo frameInfo;
  moviekit::MovieInfo movieInfo;
  // Every field back to its value of a free stream.
  void Reset() { *this = MovieStream(); }
};

class COrv7MovieManager : public IOrv7MoviePlayer {
public:
  static constexpr int32_t kStreamCount = 3;
  static constexpr int32_t kNoStream = INT_MAX;
  static constexpr uint32_t kRenderSlot = 15;
  static constexpr const char* kPackPath = "disk:target/DATA20.PAC";
  static constexpr uint32_t kPathBytes = 256;
  // Polls a wait makes (1 ms apart; the pack's 10 ms apart, a tenth of them) before giving up.
  static constexpr int32_t kDefaultWaitPolls = 3000;

  // The instance when it exists, else null (this does not create it).
  static COrv7MovieManager* FindInstance();
  static void SetWaitPolls(int32_t nPolls);
  static int32_t GetWaitPolls();

  COrv7MovieManager();
  ~COrv7MovieManager() override;
  COrv7MovieManager(const COrv7MovieManager&) = delete;
  COrv7MovieManager& operator=(const COrv7MovieManager&) = delete;

  bool Initialize(uint32_t uRenderTexture, int32_t nUnused = 0) override;
  void Finalize() override;
  void Poll() override;
  int32_t Stop() override;
  int32_t Play() override;
  int32_t SetPause(int32_t nPause) override;
  int32_t Rewind() override;
  int32_t GetState() override;
  const char* GetStatusText() override { return ""; }
  int32_t IsPaused() override { return m_nPause; }
  int32_t GetTime() override;
  const char* GetDetailText() override { return ""; }
  virtual void Draw();
  // The stream index, or INT_MAX when no stream is free or it never became ready.
  virtual int32_t Load(int32_t nContentId, int32_t nTrack, float fBuffering, const float* pPosition,
                       const float* pSize);
  // The device path as a file path; false when it does not fit in 256 bytes.
  virtual bool MapPath(char* pszOut, const char* pszPath) = 0;

  // The per-frame step: polls the streams and uploads the selected one's due frame.
  void Update();
  // Playback time of the selected stream in milliseconds (the modes' name of GetTime).
  int32_t GetPlayTime() { return GetTime(); }
  bool SelectStream(int32_t nIndex);
  bool ControlStream(int32_t nIndex, int32_t nRequest);
  int32_t PollStream(int32_t nIndex);
  void StopStream(int32_t nIndex);
  void SeekStream(int32_t nIndex, int32_t nDeltaMs);
  bool OpenMoviePack();

  int32_t m_nSelected = kNoStream;
  COrv7MovieFrameImpl m_aFrames[kStreamCount];
  MovieStream m_aStreams[kStreamCount];
  int32_t m_nPause = 0;
  int32_t m_nKeepDrawing = 1;
  int32_t m_nPackFlag = 0;
  moviekit::Binder* m_pBinder = nullptr;
  moviekit::BindId m_uBindId = moviekit::kNoBind;
  int32_t m_nSpare = 0;

protected:
  bool CreateStream(int32_t nIndex, int32_t nTrack, const float* pPosition, const float* pSize);
  void DrawEvent() { Draw(); }
  void ClearRenderSlot();
  bool m_bRewinding = false;
};

class COrv7MovieManagerImpl final : public COrv7MovieManager {
public:
  bool Initialize(uint32_t uRenderTexture, int32_t nUnused = 0) override;
  void Finalize() override;
  bool MapPath(char* pszOut, const char* pszPath) override;
};

// The cinema movie table and the process-wide manager. Each function does nothing and reports
// success or readiness while no manager exists.
namespace CinemaMovie {
struct SEntry {
  const char* pszName;
  int32_t anContent[3];
  int32_t nPreload;
};
const SEntry* Find(const char* pszName);
int32_t GetPreloadFlag(const char* pszName);
// 1 when the manager stays with at least one stream loaded (or nothing to prepare), else 0.
int32_t Prepare(const char* pszName, uint32_t uRenderTexture, int32_t nFlag);
COrv7MovieManager* Recreate();
void Delete();
bool AllReady();
void Play(int32_t nStream);
void SetPause(int32_t nPause);
void Close();
}  // namespace CinemaMovie

// The names the modes and the cut-scene resources call: CinemaMovie::SetPause, Close,
// Prepare (flag 1), GetPreloadFlag, AllReady and Play.
void PauseMovie(int32_t nPause);
void StopMovie();
void OpenMovie(const char* pszName, uint32_t uTexture);
int32_t GetMovieEntryFlag(const char* pszName);
bool MoviePrepared();
void PlayMovie(int32_t nTrack);
