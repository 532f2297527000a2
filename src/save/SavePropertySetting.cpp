#include "save/SavePropertySetting.h"

#include "save/SettingParamList.h"

int32_t COrv7SavePropertySetting::GetAircraftSensitivity() { return GetCurrentSettingParamList().GetValue(115); }

namespace {
char s_acCaptionLanguage[3] = {};
}

void COrv7SavePropertySetting::GetCaptionLanguage(char* pszOut) {
  if (!pszOut) return;
  pszOut[0] = s_acCaptionLanguage[0];
  pszOut[1] = s_acCaptionLanguage[1];
  pszOut[2] = 0;
}

void COrv7SavePropertySetting::SetCaptionLanguage(const char* pszCode) {
  s_acCaptionLanguage[0] = pszCode && pszCode[0] ? pszCode[0] : 0;
  s_acCaptionLanguage[1] = pszCode && pszCode[0] ? pszCode[1] : 0;
}
