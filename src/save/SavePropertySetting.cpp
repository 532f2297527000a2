#include "save/SavePropertySetting.h"

#include "save/SettingParamList.h"

int32_t COrv7SavePropertySetting::GetAircraftSensitivity() { return GetCurrentSettingParamList().GetValue(115); }
