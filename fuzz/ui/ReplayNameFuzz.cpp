// Input: replay file names, split at NUL bytes (at most 16, each cut to 255 bytes). Each is
// parsed; an accepted name's facts must lie in their ranges and its three texts end inside
// their buffers. The names then fill a replay list whose rows must name valid replays only.
#include <cstdint>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "save/SaveLoadManager.h"
#include "ui/UISelectList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static COrv7UISelectListReplay* pList = [] {
    auto* p = new COrv7UISelectListReplay();
    p->Allocate();
    return p;
  }();
  if (!pList->HasBuffers()) return 0;
  char* pNames = pList->GetNames();
  std::memset(pNames, 0, 16 * COrv7UISelectListReplay::kNameBytes);
  int32_t nNames = 0;
  size_t at = 0;
  while (at < nSize && nNames < 16) {
    size_t end = at;
    while (end < nSize && pData[end] != 0) ++end;
    const size_t n = end - at < 255 ? end - at : 255;
    char* psz = pNames + static_cast<size_t>(nNames) * COrv7UISelectListReplay::kNameBytes;
    std::memcpy(psz, pData + at, n);
    ++nNames;
    at = end + 1;

    ReplayFileInfo info;
    if (!COrv7SaveLoadManager::ParseReplayFileName(&info, psz)) continue;
    if (info.year < 2000 || info.year > 2999 || info.month < 1 || info.month > 12 || info.day < 1 || info.day > 31 ||
        info.hour < 0 || info.hour > 24 || info.minute < 0 || info.minute > 59 || info.second < 0 ||
        info.second > 59 || info.length < 0 || info.length > 65535 || info.missionId < 1 || info.missionId > 19 ||
        info.aircraftNumber < 1)
      std::abort();
    char szDate[32], szTime[16], szLength[16];
    for (const char* pszLanguage : {"JP", "US", "FR", "GE", ""}) {
      COrv7SaveLoadManager::FormatDate(szDate, sizeof(szDate), info, pszLanguage);
      if (!std::memchr(szDate, 0, sizeof(szDate))) std::abort();
    }
    COrv7SaveLoadManager::FormatClock(szTime, sizeof(szTime), info);
    COrv7SaveLoadManager::FormatMinutesSeconds(szLength, sizeof(szLength), info);
    if (!std::memchr(szTime, 0, sizeof(szTime)) || !std::memchr(szLength, 0, sizeof(szLength))) std::abort();
  }
  pList->m_pszFindName = nullptr;
  pList->Refresh(nNames);
  if (pList->m_nCount < COrv7UISelectListBase::kRows || pList->m_nCount > 16) std::abort();
  for (int32_t i = 0; i < pList->m_nCount; ++i) {
    const char* pszName = pList->GetItemName(i);
    ReplayFileInfo info;
    if (pList->GetItem(i)->nState == 1 && (!pszName || !COrv7SaveLoadManager::ParseReplayFileName(&info, pszName)))
      std::abort();
  }
  pList->Remove(0, nNames);
  return 0;
}
