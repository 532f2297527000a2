// Replay file names, the texts the replay list shows of them, and the replay operations over
// the remote storage.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "save/Property.h"
#include "save/ReplayViewerInfo.h"
#include "save/SaveData.h"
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

COrv7SaveLoadManager::SReplaySource g_replaySource;
COrv7SaveLoadManager::SReplayAircraft g_replayAircraft;
constexpr uint32_t kReplayAircraftVariant = 1;

// The storage requests of the replay operations; the pieces and names stay here while written.
ORV::CFileSaveData& ReplayFiles() {
  static ORV::CFileSaveData s_files;
  return s_files;
}
constexpr int32_t kStoragePriority = 400;
constexpr uint32_t kMostReplayFiles = 300;
constexpr uint32_t kReplayWriteMode = 2;
constexpr int32_t kMostChunks = 8;

std::tm LocalNow() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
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

void COrv7SaveLoadManager::SetReplaySource(const SReplaySource& source) { g_replaySource = source; }
void COrv7SaveLoadManager::SetReplayAircraft(const SReplayAircraft& aircraft) { g_replayAircraft = aircraft; }

void COrv7SaveLoadManager::MakeReplayTitle(char16_t* pszOut, uint32_t uChars) const {
  if (!pszOut || uChars == 0) return;
  const std::tm tm = LocalNow();
  char szStamp[64];
  std::snprintf(szStamp, sizeof(szStamp), "%04d/%02d/%02d %02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min);
  char16_t szName[16] = {};
  const int32_t nAircraft = (COrv7Property::GetPlayerAircraftId() >> 16) & 0xFF;
  if (g_replayAircraft.pfnName) g_replayAircraft.pfnName(nAircraft, szName, 16);
  szName[15] = 0;
  uint32_t n = 0;
  auto Put = [&](char16_t c) {
    if (n + 1 < uChars) pszOut[n++] = c;
  };
  for (const char16_t* p = GetSaveFileText(3); p && *p; ++p) Put(*p);
  Put(u' ');
  for (const char* p = szStamp; *p; ++p) Put(static_cast<char16_t>(*p));
  Put(u' ');
  for (const char16_t* p = szName; *p; ++p) Put(*p);
  pszOut[n] = 0;
}

void COrv7SaveLoadManager::MakeReplayFileName(char* pszOut, uint32_t uBytes, uint32_t uLengthSeconds) {
  if (!pszOut || uBytes == 0) return;
  const std::tm tm = LocalNow();
  const int32_t nMission = COrv7Property::GetInstance().GetCurrentPlay().nMissionId;
  const int32_t nAircraft = (COrv7Property::GetPlayerAircraftId() >> 16) & 0xFF;
  std::snprintf(pszOut, uBytes, "R%03d%02d%02d%02d%02d%02d%04X%02d%02d", (tm.tm_year + 1900) % 1000, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, std::min(uLengthSeconds, 0xFFFFu), nMission, nAircraft);
}

void COrv7SaveLoadManager::RunReplaySave() {
  m_nStatus = -1;
  // A save is dropped while saving is off.
  if (!COrv7Property::GetInstance().m_console.m_bSaveEnabled) return;
  const SReplaySource& src = g_replaySource;
  if (!src.pfnClose || !src.pfnChunkCount || !src.pfnChunk || !src.pfnLength || !src.pfnClose()) return;
  static ORV::SReplayPiece s_aPieces[kMostChunks];
  static char s_szName[ORV::CFileSaveData::kMaxName];
  static char16_t s_szTitle[64];
  const int32_t nChunks = src.pfnChunkCount();
  if (nChunks <= 0 || nChunks > kMostChunks) return;
  for (int32_t i = 0; i < nChunks; ++i) {
    s_aPieces[i] = ORV::SReplayPiece{0, 0, nullptr};
    if (!src.pfnChunk(i, &s_aPieces[i].uSize, &s_aPieces[i].pData)) return;
  }
  const float fLength = src.pfnLength();
  const uint32_t uLength = fLength > 0.0f && fLength < 4294967040.0f ? static_cast<uint32_t>(fLength) : 0u;
  MakeReplayFileName(s_szName, sizeof(s_szName), uLength);
  MakeReplayTitle(s_szTitle, 64);
  ORV::CFileSaveData& files = ReplayFiles();
  const ORV::FileResult r = files.SaveReplay(0, s_szName, s_szTitle, static_cast<uint32_t>(nChunks), s_aPieces,
                                             kMostReplayFiles, kReplayWriteMode, kStoragePriority, false);
  if (r != 0) return;
  // The container names the file after the user.
  if (!ORV::CFileSaveData::MakeStoredReplayName(m_szSavedReplay, sizeof(m_szSavedReplay), s_szName))
    m_szSavedReplay[0] = 0;
  m_nStatus = 0;
}

void COrv7SaveLoadManager::RunReplayLoad() {
  m_nStatus = -1;
  // A replay whose aircraft this game cannot fly is refused before the storage is read; a name
  // that does not parse is loaded all the same.
  ReplayFileInfo info;
  if (ParseReplayName(&info, m_szReplayName) && g_replayAircraft.pfnAvailable &&
      !g_replayAircraft.pfnAvailable((static_cast<uint32_t>(info.aircraftNumber) << 16) | kReplayAircraftVariant)) {
    m_szReplayName[0] = 0;
    return;
  }
  GetReplayViewerInfo().ReleaseImage();
  if (m_szReplayName[0] != 0 &&
      ReplayFiles().LoadReplay(0, m_szReplayName, kStoragePriority, false) == 0 && GetReplayViewerInfo().GetImage()) {
    m_nStatus = 0;
    return;
  }
  m_szReplayName[0] = 0;
}

void COrv7SaveLoadManager::RunReplayList() {
  m_nStatus = -1;
  if (!m_pReplayNames || m_nReplayNameCapacity <= 0) return;
  uint32_t uCount = 0;
  const ORV::FileResult r =
      ReplayFiles().ListReplays(0, reinterpret_cast<ORV::SReplayNameRecord*>(m_pReplayNames),
                                static_cast<uint32_t>(m_nReplayNameCapacity), &uCount,
                                static_cast<uint32_t>(m_nReplayNameCapacity), kStoragePriority, false);
  if (r != 0) return;
  m_nReplayCount = static_cast<int32_t>(uCount);
  // Newest stamp first: a name comes first when its first 42 characters compare greater.
  if (m_nReplayCount > 1) {
    auto* pFirst = reinterpret_cast<ORV::SReplayNameRecord*>(m_pReplayNames);
    std::stable_sort(pFirst, pFirst + m_nReplayCount, [](const ORV::SReplayNameRecord& a, const ORV::SReplayNameRecord& b) {
      return std::strncmp(a.szName, b.szName, 42) > 0;
    });
  }
  m_nStatus = 0;
}

void COrv7SaveLoadManager::RunReplayDelete() {
  m_nStatus = -1;
  if (m_szReplayName[0] != 0 && ReplayFiles().Delete(0, m_szReplayName, kStoragePriority, false) == 0) {
    m_nStatus = 0;
    return;
  }
  m_szReplayName[0] = 0;
}
