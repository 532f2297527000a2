#include "movie/MovieManager.h"

COrv7MovieManager* COrv7MovieManager::FindInstance() { return nullptr; }
void COrv7MovieManager::Update() {}

void PauseMovie(int32_t) {}
void StopMovie() {}
