#include "game/flight/DFM.h"

namespace {
bool s_bExists = false;
}

COrv7DFM::Counts& COrv7DFM::GetCounts() {
  static Counts s_counts;
  return s_counts;
}
void COrv7DFM::Create() { s_bExists = true; }
bool COrv7DFM::Exists() { return s_bExists; }
void COrv7DFM::Setup() { ++GetCounts().nSetups; }
void COrv7DFM::Reset() { ++GetCounts().nResets; }
void COrv7DFM::Update(float) { ++GetCounts().nUpdates; }
void COrv7DFM::UpdatePlayer(float) { ++GetCounts().nPlayerUpdates; }
void COrv7DFM::Release() {
  if (s_bExists) ++GetCounts().nReleases;
  s_bExists = false;
}
void ReleaseDfmData() {}
