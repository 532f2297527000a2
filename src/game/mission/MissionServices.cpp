/*
 * Chooses the services in use, an installed object or the static default, and ties the default's
 * replay calls to the replay manager. Starts and stops are counted before the manager is looked
 * up, so the counts rise even when there is none to act on.
 */
#include "game/mission/MissionServices.h"

#include "game/mission/ReplayManager.h"

namespace {
COrv7MissionServices g_defaultServices;
COrv7MissionServices* g_pServices = nullptr;
}  // namespace

COrv7MissionServices& COrv7MissionServices::Get() { return g_pServices ? *g_pServices : g_defaultServices; }
void COrv7MissionServices::SetInstance(COrv7MissionServices* pServices) { g_pServices = pServices; }

void COrv7MissionServices::StartPlayback(int32_t nMode) {
  Count(kPlaybackStarted);
  if (COrv7ReplayManager* p = COrv7ReplayManager::GetInstance()) p->StartPlay(nMode);
}

bool COrv7MissionServices::IsPlaybackFinished() {
  const COrv7ReplayManager* p = COrv7ReplayManager::GetInstance();
  return !p || p->GetMode() != COrv7ReplayManager::kPlaying;
}

void COrv7MissionServices::StopPlayback() {
  Count(kPlaybackStopped);
  if (COrv7ReplayManager* p = COrv7ReplayManager::GetInstance()) p->SetMode(COrv7ReplayManager::kIdle);
}
