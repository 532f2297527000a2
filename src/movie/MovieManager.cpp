#include "movie/MovieManager.h"

COrv7MovieManager* COrv7MovieManager::FindInstance() { return nullptr; }
void COrv7MovieManager::Update() {}

void PauseMovie(int32_t) {}
void StopMovie() {}
void OpenMovie(const char*, uint32_t) {}
int32_t GetMovieEntryFlag(const char*) { return 0; }
bool MoviePrepared() { return COrv7MovieManager::FindInstance() == nullptr; }
void PlayMovie(int32_t) {}
