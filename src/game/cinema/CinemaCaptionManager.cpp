/*
 * Chooses the caption of a played frame and passes its text id to a replaceable sink. Init checks
 * the default table and reads both language codes from the save; Update then takes a table by
 * voice language, a run of entries by text language and the first entry that holds the frame. The
 * sink and the last shown id belong to the whole process, not to one manager.
 */
#include "game/cinema/CinemaCaptionManager.h"

#include <strings.h>

#include <cstring>

#include "save/SaveProperty.h"
#include "save/SavePropertySetting.h"

namespace {

uint32_t g_uLastShown = 0;
void KeepLast(uint32_t uTextId) { g_uLastShown = uTextId; }
COrv7CinemaCaptionManager::CaptionSink g_pfnSink = &KeepLast;

uint32_t ReadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// The place of a code in kCodes is the language index, so reordering the list changes what tables
// and settings mean. A count of 8 stops before CH and PL.
int32_t CodeIndex(const char* pszCode, int32_t nCount) {
  static const char* const kCodes[] = {"JP", "US", "UK", "FR", "IT", "GE", "SP", "RU", "CH", "PL"};
  if (!pszCode) return -1;
  for (int32_t i = 0; i < nCount; ++i)
    if (pszCode[0] == kCodes[i][0] && pszCode[1] == kCodes[i][1]) return i;
  return -1;
}

}  // namespace

void COrv7CinemaCaptionManager::SetCaptionSink(CaptionSink pfn) { g_pfnSink = pfn ? pfn : &KeepLast; }
uint32_t COrv7CinemaCaptionManager::GetLastShown() { return g_uLastShown; }
void COrv7CinemaCaptionManager::ClearLastShown() { g_uLastShown = 0; }

int32_t COrv7CinemaCaptionManager::TextLanguageIndex(const char* pszCode) { return CodeIndex(pszCode, 10); }
int32_t COrv7CinemaCaptionManager::VoiceLanguageIndex(const char* pszCode) { return CodeIndex(pszCode, 8); }

bool COrv7CinemaCaptionManager::CheckCaptionTable(const void* pTable, size_t uSize) {
  if (!pTable || uSize < kHeaderSize) return false;
  const uint8_t* p = static_cast<const uint8_t*>(pTable);
  for (int32_t i = 0; i < kLanguages; ++i) {
    const uint64_t uOffset = ReadU32(p + 8 + i * 8);
    const uint64_t uCount = ReadU32(p + 12 + i * 8);
    if (uCount == 0) continue;
    // The offset is tested first so that the subtraction cannot wrap. With a size of 100 and an
    // offset of 88, 12 bytes are left, room for one entry.
    if (uOffset > uSize || uCount > (uSize - uOffset) / kEntrySize) return false;
  }
  return true;
}

void COrv7CinemaCaptionManager::Init(const void* pDefaultTable, size_t uSize, uint8_t bFlag) {
  const bool bOk = CheckCaptionTable(pDefaultTable, uSize);
  m_pDefault = bOk ? static_cast<const uint8_t*>(pDefaultTable) : nullptr;
  m_uDefaultSize = bOk ? uSize : 0;
  m_bFlag = bFlag;
  for (int32_t i = 0; i < kLanguages; ++i) {
    m_apTables[i] = nullptr;
    m_auSizes[i] = 0;
  }
  char acCode[3] = {};
  const COrv7SavePropertySetting& setting = GetSaveRecord().GetSetting();
  setting.GetCaptionLanguage(acCode);
  // An unknown code leaves the index as it was, 1 (US) in a fresh manager.
  if (const int32_t n = TextLanguageIndex(acCode); n >= 0) m_nTextLanguage = n;
  setting.GetVoiceLanguage(acCode);
  if (const int32_t n = VoiceLanguageIndex(acCode); n >= 0) m_nVoiceLanguage = n;
}

// Overrides a caption setting of 0 for US voice with US or RU text. In cd_10 cut 16 is forced at
// frame 3999 but no longer at 4000.
bool COrv7CinemaCaptionManager::IsForced(int32_t f, int32_t k) const {
  if (!m_pszCinemaName || m_nVoiceLanguage != 1 || (m_nTextLanguage != 1 && m_nTextLanguage != 7)) return false;
  if (strcasecmp(m_pszCinemaName, "cd_10") == 0) return k == 8 || k == 9 || k == 18 || k == 20 || (k == 16 && f < 4000);
  if (strcasecmp(m_pszCinemaName, "dd_ms05_02a") == 0) return k == 4 || (k == 6 && f < 726);
  return false;
}

void COrv7CinemaCaptionManager::Update(int32_t f, int32_t k) {
  const uint8_t* pTable = m_apTables[m_nVoiceLanguage] ? m_apTables[m_nVoiceLanguage] : m_pDefault;
  if (!pTable) return;
  if (GetSaveRecord().GetSetting().GetCurrent().GetValue(kCaptionSettingKey) == 0 && !IsForced(f, k)) return;
  if (m_nTextLanguage < 0 || m_nTextLanguage >= kLanguages) return;
  const uint32_t uOffset = ReadU32(pTable + 8 + m_nTextLanguage * 8);
  const uint32_t uCount = ReadU32(pTable + 12 + m_nTextLanguage * 8);
  for (uint32_t i = 0; i < uCount; ++i) {
    const uint8_t* e = pTable + uOffset + i * kEntrySize;
    const uint32_t uFirst = ReadU32(e);
    const uint32_t uEnd = ReadU32(e + 4);
    // The end frame is exclusive: an entry of 10 to 20 shows at frames 10 to 19. The sign test
    // keeps a negative frame from turning into a huge unsigned one.
    if (f >= 0 && uFirst <= static_cast<uint32_t>(f) && static_cast<uint32_t>(f) < uEnd) {
      g_pfnSink(ReadU32(e + 8));
      return;
    }
  }
}
