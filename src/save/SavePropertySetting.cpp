/*
 * Keeps the game options as key and value pairs, saves and loads them, and hands the gamma and
 * volume options to installed routines. Reset builds the defaults from a table and the property
 * language, then copies them over the live list; Read lays stored pairs over that list, and the
 * Apply methods pass values on without storing them. The language object and the routines are
 * file-wide pointers shared by all settings objects. The language must be set before a Reset that
 * should use it, and the routines before options are applied.
 */
#include "save/SavePropertySetting.h"

#include <cstdio>

#include "save/Property.h"

namespace {
// Held by pointer, so the object must outlive its use here. Setting it changes no list by itself;
// the next Reset picks it up.
const COrv7PropertyLanguage* g_pLanguage = nullptr;

void (*g_pfnGamma)(float) = nullptr;
void (*g_pfnVolume)(int32_t, int32_t) = nullptr;

// A language code holds its first character in the high byte and its second in the low byte, so
// "US" is 0x5553.
constexpr int32_t kUs = ('U' << 8) | 'S';

struct KeyDefault {
  int32_t nKey;
  int32_t nValue;  // -1: the caption default of the text language
};

// These 37 keys plus 600, 601 and 900 from Reset take 40 of the list's 64 places. Reset does not
// look at SetValue's result, so additions must fit in the rest.
constexpr KeyDefault kDefaults[] = {
    {6, 0},     {100, 1},   {110, 0},   {111, 0},   {112, 0},   {113, 0},   {114, 0},   {115, 3},
    {120, 0},   {121, 0},   {122, 0},   {123, 3},   {130, 0},   {131, 0},   {132, 3},   {200, -1},
    {201, -1},  {300, 10},  {301, 1},   {302, 0},   {303, 1},   {304, 0},   {305, 1},   {306, 0},
    {140, 0},   {141, 2},   {150, 1},   {151, 2},   {160, 1},   {161, 2},   {162, 2},   {142, 2},
    {152, 2},   {400, 0},   {402, 15},  {403, 15},  {405, 15},
};

// The language codes in use; a stored language outside them reads as "US".
constexpr int32_t Code(char a, char b) { return (a << 8) | b; }
constexpr int32_t kLanguageCodes[] = {kUs, Code('J', 'P'), Code('F', 'R'), Code('I', 'T'), Code('G', 'E'),
                                      Code('S', 'P'), Code('R', 'U'), Code('C', 'H'), Code('P', 'L')};

// A stored value as the live list keeps it: the volumes within their steps 0 to 20, the
// languages among the codes in use. Other keys are kept as stored; their readers test values.
int32_t BoundStoredValue(int32_t nKey, int32_t nValue) {
  switch (nKey) {
    case 402:
    case 403:
    // A stored 25 becomes 20 and a stored -3 becomes 0.
    case 405: return nValue < 0 ? 0 : nValue > 20 ? 20 : nValue;
    case 600:
    case 601:
      for (int32_t nCode : kLanguageCodes)
        if (nValue == nCode) return nValue;
      // This also catches 0, which PackLanguage gives for an empty code, so an empty language does
      // not survive a save and load.
      return kUs;
    default: return nValue;
  }
}

// The output needs room for 3 bytes. Code 0x4A50 gives "JP", and code 0 gives an empty string.
void CodeText(int32_t nCode, char* pszOut3) {
  if (nCode == COrv7SettingParamList::kAbsent) {
    pszOut3[0] = pszOut3[1] = static_cast<char>(0xFF);
    pszOut3[2] = 0;
    return;
  }
  std::snprintf(pszOut3, 3, "%c%c", (nCode >> 8) & 0xFF, nCode & 0xFF);
}

}  // namespace

int32_t COrv7SavePropertySetting::PackLanguage(const char* pszCode) {
  if (pszCode == nullptr || pszCode[0] == 0) return 0;
  // The casts to unsigned keep a character above 0x7F from spreading sign bits into the rest of
  // the code. Only two characters count, so "JPN" packs like "JP"; a single character leaves the
  // low byte 0.
  return (static_cast<uint8_t>(pszCode[0]) << 8) | static_cast<uint8_t>(pszCode[1]);
}

void COrv7SavePropertySetting::Reset() {
  m_defaults.Clear();
  // Only a detected language of 0 gives 0; any other gives 1. Keys 200 and 201, marked -1 in the
  // table, take this value.
  const int32_t nCaption = COrv7Property::DetectLanguage() == 0 ? 0 : 1;
  for (const KeyDefault& d : kDefaults) m_defaults.SetValue(d.nKey, d.nValue < 0 ? nCaption : d.nValue);
  // Both languages start at the property's text code when its voice or text list offers it.
  char szText[3] = {};
  if (g_pLanguage != nullptr) CodeText(g_pLanguage->m_uTextCode, szText);
  const int32_t nText = g_pLanguage != nullptr ? g_pLanguage->m_uTextCode : kUs;
  // Voice and text are checked against separate lists, so the voice can fall back to "US" while
  // the text keeps the property's code.
  m_defaults.SetValue(600, g_pLanguage != nullptr && g_pLanguage->HasVoiceLanguage(szText) ? nText : kUs);
  m_defaults.SetValue(601, g_pLanguage != nullptr && g_pLanguage->HasTextLanguage(szText) ? nText : kUs);
  m_defaults.SetValue(900, 0);
  // Comes last so that the live list receives the full set. Every live change made before is lost.
  m_defaults.CopyTo(m_current);
}

bool COrv7SavePropertySetting::Write(void* pBuffer, uint32_t* puOffset) {
  // Writes the capacity, not the number of pairs in use. Unused places follow as zero pairs, which
  // keeps the record at 516 bytes.
  WriteU32(pBuffer, puOffset, COrv7SettingParamList::kCapacity);
  for (int32_t i = 0; i < COrv7SettingParamList::kCapacity; ++i) {
    const COrv7SettingParamList::Pair& p = m_current.GetPair(i);
    WriteU32(pBuffer, puOffset, static_cast<uint32_t>(p.nKey));
    WriteU32(pBuffer, puOffset, static_cast<uint32_t>(p.nValue));
  }
  return true;
}

bool COrv7SavePropertySetting::Read(const void* pBuffer, uint32_t* puOffset, uint32_t) {
  const uint32_t uCount = ReadU32(pBuffer, puOffset);
  // Refused before any pair is merged, so the live list stays as it was.
  if (pBuffer != nullptr && uCount > static_cast<uint32_t>(COrv7SettingParamList::kCapacity)) return false;
  // All 64 pairs are read even when the count is smaller, matching the fixed size that Write
  // produces.
  for (int32_t i = 0; i < COrv7SettingParamList::kCapacity; ++i) {
    const int32_t nKey = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
    const int32_t nValue = static_cast<int32_t>(ReadU32(pBuffer, puOffset));
    // Keys missing from the stored data keep their live value, so an option the record does not
    // hold stays as Reset or a later change left it.
    if (static_cast<uint32_t>(i) < uCount && nKey != 0) m_current.SetValue(nKey, BoundStoredValue(nKey, nValue));
  }
  return true;
}

void COrv7SavePropertySetting::GetVoiceLanguage(char* pszOut3) const { CodeText(m_current.GetValue(600), pszOut3); }

void COrv7SavePropertySetting::GetCaptionLanguage(char* pszOut3) const { CodeText(m_current.GetValue(601), pszOut3); }

void COrv7SavePropertySetting::SetVoiceLanguage(const char* pszCode, bool bToDefaults) {
  (bToDefaults ? m_defaults : m_current).SetValue(600, PackLanguage(pszCode));
}

int32_t COrv7SavePropertySetting::SetCaptionLanguage(const char* pszCode, bool bToDefaults) {
  const int32_t nCode = PackLanguage(pszCode);
  (bToDefaults ? m_defaults : m_current).SetValue(601, nCode);
  return nCode;
}

void COrv7SavePropertySetting::ApplyOption(int32_t nKey, int32_t nValue) {
  switch (nKey) {
    case 300:
      // Like the volumes, a value outside the steps 0 to 20 changes nothing.
      if (nValue < 0 || nValue > 20) break;
      // Each step lowers the exponent by 0.02: value 0 gives 1.2, the default 10 gives 1.0 and 20
      // gives 0.8.
      if (g_pfnGamma != nullptr) g_pfnGamma(1.2f - static_cast<float>(nValue) * 0.05f * 0.4f);
      break;
    case 402:
    case 403:
    case 405:
      if (g_pfnVolume != nullptr) g_pfnVolume(nKey == 402 ? 0 : nKey == 403 ? 1 : 2, nValue);
      break;
    default:
      break;
  }
}

void COrv7SavePropertySetting::ApplyAllOptions() const {
  // Walking past the pairs in use does no harm, since their key 0 matches no case in ApplyOption.
  for (int32_t i = 0; i < COrv7SettingParamList::kCapacity; ++i)
    ApplyOption(m_current.GetPair(i).nKey, m_current.GetPair(i).nValue);
}

void COrv7SavePropertySetting::SetPropertyLanguage(const COrv7PropertyLanguage* pLanguage) { g_pLanguage = pLanguage; }

const COrv7PropertyLanguage* COrv7SavePropertySetting::GetPropertyLanguage() { return g_pLanguage; }

void COrv7SavePropertySetting::SetDisplayGammaRoutine(void (*pfn)(float)) { g_pfnGamma = pfn; }

void COrv7SavePropertySetting::SetChannelVolumeRoutine(void (*pfn)(int32_t, int32_t)) { g_pfnVolume = pfn; }

namespace {
int32_t (*g_pfnDeviceKind)() = nullptr;

// The sensitivity of the device kind: the pad keys are stored one below the value they give.
int32_t SensitivityByDevice(int32_t nPadKey, int32_t nOtherPadKey, int32_t nStoredKey) {
  // Reads the program's live list rather than a particular settings object, which lets the three
  // getters be static.
  const COrv7SettingParamList& live = GetCurrentSettingParamList();
  switch (g_pfnDeviceKind ? g_pfnDeviceKind() : 0) {
    case 1:
    // With the defaults, key 141 holds 2 and gives 3, the same as key 115 stored as 3.
    case 3: return live.GetValue(nPadKey) + 1;
    case 2: return live.GetValue(nOtherPadKey) + 1;
    default: return live.GetValue(nStoredKey);
  }
}
}  // namespace

void COrv7SavePropertySetting::SetDeviceKindSource(int32_t (*pfn)()) { g_pfnDeviceKind = pfn; }
int32_t COrv7SavePropertySetting::GetAircraftSensitivity() { return SensitivityByDevice(141, 142, 115); }
int32_t COrv7SavePropertySetting::GetHelicopterSensitivity() { return SensitivityByDevice(151, 152, 123); }
int32_t COrv7SavePropertySetting::GetGunnerSensitivity() { return SensitivityByDevice(161, 162, 132); }

