/*
 * Defines the one process-wide instance, built on the first call.
 */
#include "movie/CinemaInfoManager.h"

COrv7CinemaInfoManager& COrv7CinemaInfoManager::GetInstance() {
  static COrv7CinemaInfoManager s_manager;
  return s_manager;
}
