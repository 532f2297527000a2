// The movie manager: created on first use of a movie. Nothing creates it yet.
#pragma once
#include <cstdint>

class COrv7MovieManager {
public:
  // The instance when it exists, else null (this does not create it).
  static COrv7MovieManager* FindInstance();
  void Update();
  // 1 no movie, 3 prepared, 4 playing, 5 paused, 6 ended.
  int32_t GetState() const { return m_nState; }
  // The play time of the current movie (the manager's own unit).
  int32_t GetPlayTime() const { return m_nPlayTime; }
  int32_t m_nState = 1;
  int32_t m_nPlayTime = 0;
};

// The movie player: pause (1) or resume (0) while it plays or is paused; stop clears its state.
// With no movie manager there is nothing to open, play, pause or stop, and every movie reads
// prepared.
void PauseMovie(int32_t nPause);
void StopMovie();
// Prepares a movie of the movie table to play into the render texture.
void OpenMovie(const char* pszName, uint32_t uTexture);
// The table's value for the name, 0 when absent.
int32_t GetMovieEntryFlag(const char* pszName);
// True when there is no movie manager or every active track reports prepared.
bool MoviePrepared();
void PlayMovie(int32_t nTrack);
