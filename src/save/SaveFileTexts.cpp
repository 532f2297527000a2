// The save-load manager's requests and save-file texts. The operations behind the profile load,
// save and save-data requests are not built: each one ends as it starts.
#include "save/SaveLoadManager.h"

namespace {
// Appends a NUL-terminated UTF-16 text, never past the last unit, which stays 0.
uint32_t Append(char16_t* pDst, uint32_t nAt, uint32_t nUnits, const char16_t* pszSrc) {
  if (pszSrc) {
    while (*pszSrc && nAt + 1 < nUnits) pDst[nAt++] = *pszSrc++;
  }
  pDst[nAt] = 0;
  return nAt;
}
}  // namespace

int32_t COrv7SaveLoadManager::Request(int32_t nKind) {
  if (m_bBusy) {
    m_nNextRequest = nKind;
    return 0;
  }
  m_nLastRequest = nKind;
  switch (nKind) {
    case 1: RunRecordLoad(); break;
    case 2: RunRecordSave(); break;
    case 3: RunReplayLoad(); break;
    case 4: RunReplaySave(); break;
    case 5: RunReplayDelete(); break;
    case 6: RunReplayList(); break;
    default: break;
  }
  return 1;
}

void COrv7SaveLoadManager::SetSaveName(const char16_t* pszName) { Append(m_szSaveName, 0, kTextChars, pszName); }

void COrv7SaveLoadManager::SetSaveFileTitle(const char16_t* pszTitle, const char16_t* pszSuffix) {
  Append(m_aszSaveFileText[0], Append(m_aszSaveFileText[0], 0, kTextChars, pszTitle), kTextChars, pszSuffix);
}
void COrv7SaveLoadManager::SetSaveFileSubTitle(const char16_t* p) { Append(m_aszSaveFileText[1], 0, kTextChars, p); }
void COrv7SaveLoadManager::SetSaveFileDetail(const char16_t* p) { Append(m_aszSaveFileText[2], 0, kTextChars, p); }
void COrv7SaveLoadManager::SetSaveFileReplaySubTitle(const char16_t* p) {
  Append(m_aszSaveFileText[3], 0, kTextChars, p);
}
void COrv7SaveLoadManager::SetSaveFileReplayDetail(const char16_t* p) {
  Append(m_aszSaveFileText[4], 0, kTextChars, p);
}
const char16_t* COrv7SaveLoadManager::GetSaveFileText(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < 5 ? m_aszSaveFileText[nIndex] : nullptr;
}
