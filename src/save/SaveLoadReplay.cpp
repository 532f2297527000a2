// Replay file names and the texts the replay list shows of them.
#include <cstdio>
#include <cstring>

#include "save/SaveLoadManager.h"

namespace {

// Reads up to uCount characters at uAt of the name (fewer where the name ends), stopping at the
// first character that is not a digit of the base.
int32_t ReadNumber(const char* psz, size_t uLength, size_t uAt, size_t uCount, int32_t nBase) {
  int32_t v = 0;
  for (size_t i = uAt; i < uAt + uCount && i < uLength; ++i) {
    const char c = psz[i];
    int32_t d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (nBase == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else if (nBase == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else break;
    v = v * nBase + d;
  }
  return v;
}

void CopyName(char* pDst, const char* pszSrc) {
  const size_t n = pszSrc ? strnlen(pszSrc, COrv7SaveLoadManager::kNameBytes - 1) : 0;
  if (n) std::memcpy(pDst, pszSrc, n);
  pDst[n] = 0;
}

}  // namespace

int32_t COrv7SaveLoadManager::ParseReplayName(ReplayFileInfo* pOut, const char* pszName) {
  if (!pOut || !pszName) return 0;
  const size_t uLength = strnlen(pszName, 42);
  if (uLength == 0) return 0;
  size_t r = uLength;
  while (r > 0 && pszName[r - 1] != 'R' && pszName[r - 1] != 'r') --r;
  if (r == 0) return 0;
  const char* p = pszName + (r - 1);
  const size_t n = uLength - (r - 1);
  const int32_t nDate = ReadNumber(p, n, 1, 7, 10);
  const int32_t nTime = ReadNumber(p, n, 8, 6, 10);
  const bool bOld = n > 17 && p[17] == '_';
  const int32_t nLength = bOld ? ReadNumber(p, n, 14, 3, 10) : ReadNumber(p, n, 14, 4, 16);
  const int32_t nLast = ReadNumber(p, n, 18, 4, 10);
  const int32_t nYear = nDate / 10000, nMonth = nDate % 10000 / 100, nDay = nDate % 100;
  const int32_t nHour = nTime / 10000, nMinute = nTime % 10000 / 100, nSecond = nTime % 100;
  const int32_t nMission = nLast / 100, nAircraft = nLast % 100;
  if (nYear > 999 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31) return 0;
  if (nHour > 24 || nMinute > 59 || nSecond > 59) return 0;
  if (nLength > (bOld ? 999 : 65535)) return 0;
  if (nMission < 1 || nMission > 19 || nAircraft < 1) return 0;
  *pOut = ReplayFileInfo{nYear + 2000, nMonth, nDay, nHour, nMinute, nSecond, nMission, nAircraft, nLength};
  return 1;
}

void COrv7SaveLoadManager::FormatDate(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info,
                                      const char* pszLanguage) {
  if (!pszOut || uBytes == 0) return;
  char sz[3] = {};
  if (pszLanguage) std::memcpy(sz, pszLanguage, strnlen(pszLanguage, 2));
  auto Is = [&](const char* a) { return std::strcmp(sz, a) == 0; };
  if (Is("JP"))
    std::snprintf(pszOut, uBytes, "%04d/%02d/%02d", info.year, info.month, info.day);
  else if (Is("US") || Is("UK") || Is("RU"))
    std::snprintf(pszOut, uBytes, "%02d/%02d/%04d", info.month, info.day, info.year);
  else if (Is("FR") || Is("IT") || Is("SP"))
    std::snprintf(pszOut, uBytes, "%02d/%02d/%04d", info.day, info.month, info.year);
  else
    std::snprintf(pszOut, uBytes, "%02d.%02d.%04d", info.day, info.month, info.year);
}

void COrv7SaveLoadManager::FormatClock(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info) {
  if (pszOut && uBytes) std::snprintf(pszOut, uBytes, "%02d:%02d:%02d", info.hour, info.minute, info.second);
}

void COrv7SaveLoadManager::FormatMinutesSeconds(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info) {
  if (pszOut && uBytes) std::snprintf(pszOut, uBytes, "%02d'%02d\"", info.length / 60, info.length % 60);
}

void COrv7SaveLoadManager::SetSaveName(const char* pszName) { CopyName(m_szReplayName, pszName); }
void COrv7SaveLoadManager::SetSecondName(const char* pszName) { CopyName(m_szSecondName, pszName); }
