// Input: replay file names, split at NUL bytes (at most 16, each cut to 255 bytes). Each is
// parsed; an accepted name's facts must lie in their ranges and its three texts end inside
// their buffers. The names then fill a replay list whose rows must name valid replays only.
#include <cstdint>
#include <initializer_list>
#include <cstdlib>
#include <cstring>

#include "save/SaveLoadManager.h"
#include "save/SaveProperty.h"
#include "ui/UISelectList.h"

// Cuts the input into slots of the list's own name buffer, parses and formats each name, then has
// the list build, move through and delete rows over that same buffer. The list is created once and
// kept between runs, so the buffer is reused. The save manager only borrows the pointer and count,
// which are set before Refresh. A broken expectation ends in abort.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static COrv7UISelectListReplay* pList = [] {
    auto* p = new COrv7UISelectListReplay();
    p->AllocateBuffers();
    return p;
  }();
  if (!pList->HasBuffers()) return 0;
  char* pNames = pList->GetNames();
  // The copies below write no terminator, so these zeroes end the names, and they clear what the
  // last run left.
  std::memset(pNames, 0, 16 * COrv7UISelectListReplay::kNameBytes);
  int32_t nNames = 0;
  size_t at = 0;
  // An empty piece is a name too: a, NUL, NUL, b fills three slots, the middle one empty, while
  // one trailing NUL adds none.
  while (at < nSize && nNames < 16) {
    size_t end = at;
    while (end < nSize && pData[end] != 0) ++end;
    const size_t n = end - at < 255 ? end - at : 255;
    char* psz = pNames + static_cast<size_t>(nNames) * COrv7UISelectListReplay::kNameBytes;
    std::memcpy(psz, pData + at, n);
    // Counted before parsing, so a rejected name still reaches the list.
    ++nNames;
    at = end + 1;

    ReplayFileInfo info;
    if (!COrv7SaveLoadManager::ParseReplayName(&info, psz)) continue;
    if (info.year < 2000 || info.year > 2999 || info.month < 1 || info.month > 12 || info.day < 1 || info.day > 31 ||
        info.hour < 0 || info.hour > 24 || info.minute < 0 || info.minute > 59 || info.second < 0 ||
        info.second > 59 || info.length < 0 || info.length > 65535 || info.missionId < 1 || info.missionId > 999 ||
        info.aircraftNumber < 1 || info.aircraftNumber > 255)
      std::abort();
    char szDate[32], szTime[16], szLength[16];
    for (const char* pszLanguage : {"JP", "US", "FR", "GE", ""}) {
      COrv7SaveLoadManager::FormatDate(szDate, sizeof(szDate), info, pszLanguage);
      if (!std::memchr(szDate, 0, sizeof(szDate))) std::abort();
    }
    GetSaveLoadManager().FormatClock(szTime, sizeof(szTime), info);
    GetSaveLoadManager().FormatMinutesSeconds(szLength, sizeof(szLength), info);
    if (!std::memchr(szTime, 0, sizeof(szTime)) || !std::memchr(szLength, 0, sizeof(szLength))) std::abort();
  }
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  slm.m_pReplayNames = pNames;
  slm.m_nReplayCount = nNames;
  pList->m_pszFindName = nNames > 1 ? pNames + COrv7UISelectListReplay::kNameBytes : nullptr;
  pList->Refresh(0);
  // Three names must still give at least 10 rows, so rows without a replay are normal; below, only
  // state 1 demands a name that parses.
  if (pList->m_nCount < 10 || pList->m_nCount > 16 || !pList->IsIndex(pList->m_nCursor) || pList->m_nTop < 0)
    std::abort();
  for (int32_t i = 0; i < pList->m_nCount; ++i) {
    const char* pszName = pList->GetItemName(i);
    ReplayFileInfo info;
    if (pList->GetItem(i)->nState == 1 && (!pszName || !COrv7SaveLoadManager::ParseReplayName(&info, pszName)))
      std::abort();
  }
  for (int32_t d = 0; d < 2; ++d) {
    pList->MoveCursor(d);
    if (!pList->IsIndex(pList->m_nCursor)) std::abort();
  }
  pList->DeleteRow(pList->m_nCursor);
  if (pList->m_nCount < 10 || !pList->IsIndex(pList->m_nCursor) || pList->m_nTop < 0) std::abort();
  return 0;
}
