#include "online/OnlineGameInfo.h"

#include <cstring>

COrv7OnlineGameInfo& COrv7OnlineGameInfo::GetInstance() {
  static COrv7OnlineGameInfo s_info;
  return s_info;
}

SOrv7OnlinePlayerRecord* COrv7OnlineGameInfo::GetRecord(int32_t nSessionPlayer) {
  return nSessionPlayer >= 0 && nSessionPlayer < kPlayers ? &m_aPlayer[nSessionPlayer] : nullptr;
}

SOrv7OnlinePlayerRecord* COrv7OnlineGameInfo::GetPlayer(int32_t nSessionPlayer) {
  SOrv7OnlinePlayerRecord* p = GetRecord(nSessionPlayer);
  return p && p->nPresent != 0 ? p : nullptr;
}

void COrv7OnlineGameInfo::ApplyAircraftChange(const SOrv7AircraftChangeRecord& change) {
  SOrv7OnlinePlayerRecord* p = GetRecord(change.nSessionPlayer);
  if (!p) return;
  p->nBaseNumber = static_cast<int32_t>(change.uAircraftId >> 16);
  p->nVariant = static_cast<int32_t>(change.uAircraftId & 0xFF);
  p->nArmsId = change.nArmsId;
  std::memcpy(p->auColor, change.abColor, sizeof(p->auColor));
  std::memcpy(p->abColor, change.abColor, sizeof(p->abColor));
}

void COrv7OnlineGameInfo::Clear() {
  for (SOrv7OnlinePlayerRecord& r : m_aPlayer) r = SOrv7OnlinePlayerRecord{};
}

COrv7OnlineSessionSettings& COrv7OnlineSessionSettings::GetInstance() {
  static COrv7OnlineSessionSettings s_settings;
  return s_settings;
}
