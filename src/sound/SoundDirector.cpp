#include "sound/SoundDirector.h"

#include <cstdio>

COrv7SoundDirector& COrv7SoundDirector::GetInstance() {
  static COrv7SoundDirector s_director;
  return s_director;
}

int32_t COrv7SoundDirector::PlayMusic(const char* pszName, int32_t, int32_t) {
  std::snprintf(m_szRequested, sizeof(m_szRequested), "%s", pszName ? pszName : "");
  return 0;
}

void COrv7SoundDirector::PrepareMusic(const SOrv7CinemaInfo*, int32_t, int32_t) {
  m_nCurrent = -2;
  ++m_nPrepares;
}
