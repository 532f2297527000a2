#include "online/OnlineGameInfo.h"

COrv7OnlineGameInfo& COrv7OnlineGameInfo::GetInstance() {
  static COrv7OnlineGameInfo s_info;
  return s_info;
}

COrv7OnlineSessionSettings& COrv7OnlineSessionSettings::GetInstance() {
  static COrv7OnlineSessionSettings s_settings;
  return s_settings;
}
