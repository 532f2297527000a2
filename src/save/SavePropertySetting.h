// The settings record: the live settings list (the one that is saved) and the
// defaults list that Reset rebuilds. Stored as a count of 64 and the 64 pairs.
#pragma once
#include <cstdint>

#include "save/PropertyBase.h"
#include "save/SettingParamList.h"

class COrv7PropertyLanguage;

class COrv7SavePropertySetting : public COrv7SavePropertyBase {
public:
  static constexpr uint32_t kStoredSize = 4 + 64 * 8;  // 516

  COrv7SavePropertySetting() { Reset(); }

  void Reset() override;
  bool Write(void* pBuffer, uint32_t* puOffset) override;
  // Merges the stored pairs into the live list; a count above 64 is refused. Stored volumes
  // (402, 403, 405) are held to 0..20, a stored language (600, 601) that is not a code in use
  // reads as "US".
  bool Read(const void* pBuffer, uint32_t* puOffset, uint32_t uVersion) override;

  COrv7SettingParamList& GetCurrent() { return m_current; }
  const COrv7SettingParamList& GetCurrent() const { return m_current; }
  const COrv7SettingParamList& GetDefaults() const { return m_defaults; }

  // Two characters and a NUL; 0xFF 0xFF when the key is absent.
  void GetVoiceLanguage(char* pszOut3) const;
  void GetCaptionLanguage(char* pszOut3) const;
  // Packs the first two characters into keys 600 / 601 of the defaults or the live list.
  void SetVoiceLanguage(const char* pszCode, bool bToDefaults);
  int32_t SetCaptionLanguage(const char* pszCode, bool bToDefaults);

  // Key 300 sets the display gamma, 402/403/405 the volumes of sound channels 0/1/2.
  static void ApplyOption(int32_t nKey, int32_t nValue);
  void ApplyAllOptions() const;
  // Where ApplyOption hands its values: the display gamma routine (exponent) and the
  // sound manager's channel volume (channel, option value). Null: nothing is applied.
  // The property object's language (its text code and its voice and text lists) that `Reset`
  // starts keys 600 and 601 from, handed over by the language selection once it has stored the
  // real codes. Without one both keys start at "US".
  static void SetPropertyLanguage(const COrv7PropertyLanguage* pLanguage);
  static const COrv7PropertyLanguage* GetPropertyLanguage();
  static void SetDisplayGammaRoutine(void (*pfn)(float));
  static void SetChannelVolumeRoutine(void (*pfn)(int32_t nChannel, int32_t nValue));

  // The aircraft's stick sensitivity and the helicopter's and the gunner's aim sensitivity by
  // the controller manager's current device kind: kinds 1 and 3 key 141, 151 or 161 plus 1,
  // kind 2 key 142, 152 or 162 plus 1, any other kind key 115, 123 or 132 as stored.
  static int32_t GetAircraftSensitivity();
  static int32_t GetHelicopterSensitivity();
  static int32_t GetGunnerSensitivity();
  // Where the device kind comes from (the controller manager); null reads kind 0.
  static void SetDeviceKindSource(int32_t (*pfn)());

  static int32_t PackLanguage(const char* pszCode);

private:
  COrv7SettingParamList m_current;
  COrv7SettingParamList m_defaults;
};
