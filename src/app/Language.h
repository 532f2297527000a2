// The language of the game's texts, chosen once at start-up from language.cfg, the
// platform's game language or the registry, and checked against the languages that the
// region offers. Language numbers 0 to 8 index the code table ("US", "JP", "FR", "IT",
// "GE", "SP", "RU", "CH", "PL").
#pragma once
#include <cstdint>

inline constexpr int32_t kLanguageCount = 9;

// Packed two-letter codes: first letter in the high byte ("US" is 0x5553).
extern uint16_t RegionDefaultLanguage;
extern uint16_t SelectedLanguage;

// The two letters of a language number ("US" for a number outside the table).
const char* GetLanguageCode(int32_t nIndex);
// The first source that answers: language.cfg in the current folder holding exactly two
// letters of the table, else the platform's game language when the platform reports one,
// else the registry value; 0 ("US") when none answers.
int32_t ChooseLanguage();
// RegionDefaultLanguage := the region's default; SelectedLanguage := the chosen code, or
// the region default when the region does not offer it for captions.
void ApplyLanguage();
// The property object's voice code (the platform's voice language choice: JP, FR, IT, GE, SP or
// RU, else US) and text code (the chosen language); nothing is written into the settings.
void SelectLanguages();

int32_t GetRegionIndex();
bool IsRegion3();
bool IsVoiceLanguageAvailable(int32_t nIndex);
bool IsCaptionLanguageAvailable(int32_t nIndex);
bool IsRegionRestricted();
// Appended to the save-file title: empty.
const char16_t* GetTitleSuffix();

uint16_t PackLanguageCode(const char* pszLetters);
// Writes the two letters and a terminating zero.
void UnpackLanguageCode(uint16_t uCode, char aszOut[3]);
