// The music director as the title modes call it. No bank is loaded, so nothing plays: the
// director only keeps which entry was asked for (-2 when none is set).
#pragma once
#include <cstdint>

struct SOrv7CinemaInfo;

class COrv7SoundDirector {
public:
  static COrv7SoundDirector& GetInstance();
  // Plays a music entry by name; 0 for an unknown name (every name, with no bank).
  int32_t PlayMusic(const char* pszName, int32_t nTrack, int32_t nFlags);
  void ResumeMusic() { ++m_nResumes; }
  void FadeMusic() { ++m_nFades; }
  void StopAll() { m_nCurrent = -2; }
  // Resets the current music and sets up the tracks of a cinema entry's music; with no bank
  // there are no tracks to set up.
  void PrepareMusic(const SOrv7CinemaInfo* pEntry, int32_t nTrack, int32_t nFlags);
  // True when every active music and ambient entry is prepared or playing (none is active).
  bool IsAllPrepared() const { return true; }
  // The current music entry, -2 when none is set.
  int32_t GetCurrentMusic() const { return m_nCurrent; }
  const char* GetRequestedName() const { return m_szRequested; }

  int32_t m_nCurrent = -2;
  int32_t m_nResumes = 0;
  int32_t m_nFades = 0;
  int32_t m_nPrepares = 0;
  char m_szRequested[32] = {};
};
