/*
 * Picks a language number from the outside sources and turns it into packed two-letter codes.
 * ApplyLanguage sets the two globals and honours the region's caption table, while SelectLanguages
 * fills the property object without asking the region. Both call ChooseLanguage afresh, so each
 * reads the sources again. The language number ties the tables together, as it indexes the codes
 * and the columns of both region tables.
 */
#include "app/Language.h"

#include <cstdio>
#include <cstring>

#include "core/math/SysUtil.h"
#include "save/Property.h"
#include "save/SavePropertySetting.h"
#include "steam/apps.h"
#include "win32/registry.h"

uint16_t RegionDefaultLanguage = 0x5553;  // "US"
uint16_t SelectedLanguage = 0x5553;

namespace {

// The order fixes the language numbers: the name and LCID tables and the region columns all rely
// on it, so a change here must be made there too.
const char* const kCodes[kLanguageCount] = {"US", "JP", "FR", "IT", "GE", "SP", "RU", "CH", "PL"};

// Platform language names in the order they are compared.
struct SName {
  const char* pszName;
  int32_t nIndex;
};
const SName kPlatformNames[] = {{"japanese", 1}, {"french", 2},  {"italian", 3}, {"german", 4},
                                {"spanish", 5},  {"russian", 6}, {"polish", 8},  {"schinese", 7}};

// Registry LCIDs in the order they are compared, each by prefix over its own length.
const SName kLcids[] = {{"1041", 1},  {"1036", 2},  {"3084", 2},  {"1040", 3},  {"1031", 4},  {"3082", 5},
                        {"1034", 5},  {"2058", 5},  {"4106", 5},  {"6154", 5},  {"7178", 5},  {"8202", 5},
                        {"9226", 5},  {"10250", 5}, {"11274", 5}, {"12298", 5}, {"13322", 5}, {"14346", 5},
                        {"15370", 5}, {"16394", 5}, {"17418", 5}, {"18442", 5}, {"19466", 5}, {"20490", 5},
                        {"1049", 6},  {"1045", 8},  {"2052", 7}};

constexpr char kRegistryKey[] = "SOFTWARE\\Vesko\\Skarn Quorin Velt";

// Regions 0 to 5 by language number; 1 = offered.
const uint8_t kVoice[6][kLanguageCount] = {
    {1, 0, 1, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 1, 1, 1, 1, 0, 0, 0},
    {1, 1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 0, 0, 0},
};
// Captions are offered more widely than voices: region 1 adds RU, region 4 adds JP and region 5
// offers all nine.
const uint8_t kCaption[6][kLanguageCount] = {
    {1, 0, 1, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 1, 0, 0}, {1, 0, 1, 1, 1, 1, 0, 0, 0},
    {1, 1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1, 1},
};

// A region outside 0 to 5 offers nothing, not even US, so ApplyLanguage then uses the region
// default.
bool Offered(const uint8_t (&table)[6][kLanguageCount], int32_t nIndex) {
  const int32_t nRegion = GetRegionIndex();
  if (nRegion < 0 || nRegion >= 6 || nIndex < 0 || nIndex >= kLanguageCount) return false;
  return table[nRegion][nIndex] != 0;
}

// -1 when the file is missing, unreadable or does not hold exactly a code of the table.
int32_t FromFile() {
  std::FILE* pFile = std::fopen("language.cfg", "rt");
  if (!pFile) return -1;
  char ab[3] = {};
  const size_t nRead = std::fread(ab, 1, sizeof ab, pFile);
  std::fclose(pFile);
  // The read asks for three bytes in order to notice extra text: "JP" gives 2 and is accepted,
  // while "JP" with a line break gives 3 and is refused.
  if (nRead != 2) return -1;
  for (int32_t i = 0; i < kLanguageCount; ++i)
    if (ab[0] == kCodes[i][0] && ab[1] == kCodes[i][1]) return i;
  return -1;
}

// A missing key, a missing value and an unlisted LCID all give 0. That needs no separate failure
// result because this is the last source asked.
int32_t FromRegistry() {
  HKEY hKey = nullptr;
  if (RegOpenKeyA(HKEY_LOCAL_MACHINE, kRegistryKey, &hKey) != static_cast<LONG>(ERROR_SUCCESS)) return 0;
  // One byte more than the value may fill, so the text always ends.
  char ab[256] = {};
  DWORD dwType = REG_SZ;
  DWORD cb = 255;
  int32_t nResult = 0;
  if (RegQueryValueExA(hKey, "Language", nullptr, &dwType, reinterpret_cast<BYTE*>(ab), &cb) ==
      static_cast<LONG>(ERROR_SUCCESS)) {
    for (const SName& lcid : kLcids) {
      // Only the start of the value has to match, so "1036" followed by other text still gives 2.
      if (std::strncmp(ab, lcid.pszName, std::strlen(lcid.pszName)) == 0) {
        nResult = lcid.nIndex;
        break;
      }
    }
  }
  RegCloseKey(hKey);
  return nResult;
}

}  // namespace

const char* GetLanguageCode(int32_t nIndex) {
  return nIndex >= 0 && nIndex < kLanguageCount ? kCodes[nIndex] : kCodes[0];
}

int32_t ChooseLanguage() {
  const int32_t nFile = FromFile();
  if (nFile >= 0) return nFile;
  if (ISteamApps* pApps = SteamApps()) {
    if (const char* pszLanguage = pApps->GetCurrentGameLanguage()) {
      for (const SName& name : kPlatformNames)
        if (std::strcmp(pszLanguage, name.pszName) == 0) return name.nIndex;
      // A reported name that is not listed, such as "english", settles on US here without
      // consulting the registry.
      return 0;
    }
  }
  return FromRegistry();
}

void ApplyLanguage() {
  RegionDefaultLanguage = PackLanguageCode(IsRegion3() ? "JP" : "US");
  const int32_t nIndex = ChooseLanguage();
  // In region 3 a choice of FR is not offered for captions, so the result is the default "JP",
  // 0x4A50. In region 0 FR is offered and gives 0x4652.
  SelectedLanguage = IsCaptionLanguageAvailable(nIndex) ? PackLanguageCode(GetLanguageCode(nIndex)) : RegionDefaultLanguage;
}

void SelectLanguages() {
  const int32_t nIndex = ChooseLanguage();
  COrv7PropertyLanguage& language = COrv7Property::GetInstance().m_language;
  // Numbers 7 and 8 have no voice of their own: a choice of CH gives voice "US" with text "CH".
  language.m_uVoiceCode = PackLanguageCode(nIndex >= 1 && nIndex <= 6 ? GetLanguageCode(nIndex) : "US");
  language.m_uTextCode = PackLanguageCode(GetLanguageCode(nIndex));
  // From now on the settings' reset starts the language keys from these codes.
  COrv7SavePropertySetting::SetPropertyLanguage(&language);
}

int32_t GetRegionIndex() { return SysUtilGetRegion(); }
bool IsRegion3() { return GetRegionIndex() == 3; }
bool IsVoiceLanguageAvailable(int32_t nIndex) { return Offered(kVoice, nIndex); }
bool IsCaptionLanguageAvailable(int32_t nIndex) { return Offered(kCaption, nIndex); }
bool IsRegionRestricted() { return false; }
const char16_t* GetTitleSuffix() { return u""; }

uint16_t PackLanguageCode(const char* pszLetters) {
  if (!pszLetters || !pszLetters[0]) return 0;
  // The casts to uint8_t keep a negative char from spreading its sign bits over the other letter.
  // "JP" becomes 0x4A << 8 | 0x50 = 0x4A50.
  return static_cast<uint16_t>((static_cast<uint8_t>(pszLetters[0]) << 8) | static_cast<uint8_t>(pszLetters[1]));
}

// The caller must supply room for three chars, as the array bound in the parameter is not
// enforced. A code of 0 gives an empty string.
void UnpackLanguageCode(uint16_t uCode, char aszOut[3]) {
  aszOut[0] = static_cast<char>(uCode >> 8);
  aszOut[1] = static_cast<char>(uCode & 0xFF);
  aszOut[2] = 0;
}
