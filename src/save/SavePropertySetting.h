// The settings sub-record's sensitivity getters as the flight models read them.
#pragma once
#include <cstdint>

class COrv7SavePropertySetting {
public:
  // The aircraft "joystick-sensitivity" setting (key 115 of the current list). The controller
  // manager's device kinds are not consulted yet, so every device reads key 115 as stored.
  static int32_t GetAircraftSensitivity();
  // The caption language: two letters and a zero. No save data is loaded yet, so it is the
  // code set last (empty at start).
  static void GetCaptionLanguage(char* pszOut);
  static void SetCaptionLanguage(const char* pszCode);
};
