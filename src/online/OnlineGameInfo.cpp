/*
 * Keeps the battle's player records and room settings in one shared instance, with the session
 * settings in a second. The setters reach a record through GetRecord, whose range check makes a
 * bad index a no-op. A record counts as present only once SetKind or a copied record gives it a
 * non-zero nPresent, and GetPlayer hides it until then.
 */
#include "online/OnlineGameInfo.h"

#include <algorithm>
#include <iterator>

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

// With a bad index, writes through the returned reference change player 0; GetRecord returns null
// instead.
SOrv7OnlinePlayerRecord& COrv7OnlineGameInfo::GetPlayerRecord(int32_t n) {
  SOrv7OnlinePlayerRecord* p = GetRecord(n);
  return p != nullptr ? *p : m_aPlayer[0];
}

// Only room setting words 0, 2, 3 and 4 are written; the others keep their values.
void COrv7OnlineGameInfo::Initialize() {
  m_anRoomSettings[0] = 1;   // rule
  m_anRoomSettings[2] = 0;   // mission number
  m_anRoomSettings[3] = 1;   // the setting at block offset 16
  m_anRoomSettings[4] = 60;  // time limit
  Clear();
  m_nHost = 1;
  m_nOwnMember = 0;
  std::copy(std::begin(kDefaultForecastTuning), std::end(kDefaultForecastTuning), m_afForecastTuning);
  m_nAuthorityMember = 0;
  m_nRule = 1;
}

void COrv7OnlineGameInfo::SetPlayer(int32_t n, const SOrv7OnlinePlayerRecord& record) {
  if (SOrv7OnlinePlayerRecord* p = GetRecord(n)) {
    *p = record;
    // Received names may fill all 128 bytes, so the last byte is given up for the terminator.
    p->acName[sizeof p->acName - 1] = 0;
  }
}

void COrv7OnlineGameInfo::SetKind(int32_t n, int32_t nKind) {
  if (SOrv7OnlinePlayerRecord* p = GetRecord(n)) {
    p->nKind = nKind;
    p->nPresent = nKind == 1 || nKind == 2 ? 1 : 0;
    // A player who left becomes absent but keeps the aircraft, name and team fields.
    if (nKind == 3) p->nState = 3;
  }
}

void COrv7OnlineGameInfo::SetAircraft(int32_t n, int32_t nBase, int32_t nVariant, int32_t nWeapon, const int32_t* anTuning,
                                      uint8_t nExtra) {
  SOrv7OnlinePlayerRecord* p = GetRecord(n);
  if (p == nullptr) return;
  p->nBaseNumber = p->nBaseAircraft = nBase;
  p->nVariant = nVariant;
  p->nArmsId = nWeapon;
  // A null pointer keeps the old tuning; otherwise six values are read.
  if (anTuning != nullptr) std::memcpy(p->anTuning, anTuning, sizeof p->anTuning);
  p->nExtra = nExtra;
}

void COrv7OnlineGameInfo::SetSpecialWeapon(int32_t n, int32_t nArmsId) {
  if (SOrv7OnlinePlayerRecord* p = GetRecord(n)) p->nArmsId = nArmsId;
}

void COrv7OnlineGameInfo::SetAirframeRecord(int32_t n, const uint8_t* p24) {
  if (SOrv7OnlinePlayerRecord* p = GetRecord(n)) std::memcpy(p->abyAirframe, p24, sizeof p->abyAirframe);
}

void COrv7OnlineGameInfo::SetComputerPlayer(int32_t n, uint32_t nAircraftId, int32_t nWeapon, const int32_t* anTuning) {
  SOrv7OnlinePlayerRecord* p = GetRecord(n);
  if (p == nullptr) return;
  SetKind(n, 2);
  // Clearing first removes the rest of a longer name and supplies the terminator.
  std::memset(p->acName, 0, sizeof p->acName);
  std::memcpy(p->acName, "CPU", 3);
  // Id 0x00120003 gives base number 18 and variant 3; bits 8-15 and 24-31 are ignored.
  SetAircraft(n, static_cast<int32_t>((nAircraftId >> 16) & 0xFF), static_cast<int32_t>(nAircraftId & 0xFF), nWeapon,
              anTuning, 0);
  p->nSkillsWord = -1;
  p->nSkillsHalf = -1;
}

void COrv7OnlineGameInfo::ApplyAircraftChange(const SOrv7AircraftChangeRecord& change) {
  SOrv7OnlinePlayerRecord* p = GetRecord(change.nSessionPlayer);
  if (!p) return;
  p->nBaseNumber = static_cast<int32_t>(change.uAircraftId >> 16);
  p->nVariant = static_cast<int32_t>(change.uAircraftId & 0xFF);
  p->nArmsId = change.nArmsId;
  // auColor takes the first 24 of the 28 colour bytes, so the last four reach only abColor.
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
