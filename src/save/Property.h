// The global property object: play sequence, platform flags, languages, installed content,
// the running save record and two standalone mission records. The modes' play records below
// are not fed from save data yet. Also the unlock list of the top menu (no unlock is raised).
#pragma once
#include <cstdint>

#include "save/PropertyBase.h"
#include "save/progression/UnlockList.h"
#include "save/SavePropertyCampaign.h"

// The play sequence: the lobby's battle mode and values the modes keep between modes. The play
// kind itself is the property's m_nSequenceMode.
class COrv7PropertySeq : public COrv7PropertyBase {
public:
  COrv7PropertySeq() { Reset(); }
  void Reset() override;

  int32_t m_nLobbyMode = 0;  // 0 to 3
  // Values the modes and menus keep between modes; the first is the pending menu-return code.
  int32_t m_anValue[2] = {};
  int32_t GetMenuReturnCode() const { return m_anValue[0]; }
  void SetMenuReturnCode(int32_t n) { m_anValue[0] = n; }
  int16_t m_sValue = 0;
  int8_t m_cValue = 0;
  int32_t m_nFreeMissionLevel = 1;
};

// Platform flags; only construction resets them.
class COrv7PropertyConsole : public COrv7PropertyBase {
public:
  COrv7PropertyConsole() { Reset(); }
  void Reset() override;

  uint8_t m_bSaveEnabled = 1;
  uint8_t m_bSecondFlag = 0;  // the console flag the menus read
  int32_t m_nValue = 0;
  uint8_t m_bContentRefreshNeeded = 1;
};

// Voice and text languages as 16-bit codes ((first << 8) | second).
class COrv7PropertyLanguage : public COrv7PropertyBase {
public:
  static constexpr int32_t kCapacity = 16;
  static constexpr uint16_t kCodeJP = ('J' << 8) | 'P';
  COrv7PropertyLanguage() { Reset(); }
  // Both lists empty, both codes "JP".
  void Reset() override;

  // The first two characters' code is appended unless present (nothing when full or null).
  void AddVoiceLanguage(const char* pszCode) { Add(m_voice, pszCode); }
  void AddTextLanguage(const char* pszCode) { Add(m_text, pszCode); }
  void RemoveVoiceLanguage(const char* pszCode) { Remove(m_voice, pszCode); }
  void RemoveTextLanguage(const char* pszCode) { Remove(m_text, pszCode); }
  bool HasVoiceLanguage(const char* pszCode) const { return Has(m_voice, pszCode); }
  bool HasTextLanguage(const char* pszCode) const { return Has(m_text, pszCode); }
  // 0 past the end.
  uint16_t GetVoiceLanguageAt(int32_t i) const { return At(m_voice, i); }
  uint16_t GetTextLanguageAt(int32_t i) const { return At(m_text, i); }
  int32_t CountVoiceLanguages() const { return m_voice.nCount; }
  int32_t CountTextLanguages() const { return m_text.nCount; }
  // 0 for null or a text shorter than two characters.
  static uint16_t CodeOf(const char* pszCode);

  uint16_t m_uVoiceCode = kCodeJP;
  uint16_t m_uTextCode = kCodeJP;

private:
  struct List {
    uint16_t auCode[kCapacity];
    int32_t nCount;
  };
  static void Add(List& list, const char* pszCode);
  static void Remove(List& list, const char* pszCode);
  static bool Has(const List& list, const char* pszCode);
  static uint16_t At(const List& list, int32_t i);
  List m_voice = {};
  List m_text = {};
};

// Installed downloadable content: up to 512 {kind, id} entries in insertion order. Kind 1
// entries are aircraft ids.
class COrv7PropertyDlc : public COrv7PropertyBase {
public:
  static constexpr int32_t kCapacity = 512;
  void Reset() override { m_nCount = 0; }
  void Release() override { m_nCount = 0; }
  bool HasContent(int32_t nKind, int32_t nId) const;
  // Nothing when the list is full.
  void AddContent(int32_t nKind, int32_t nId);
  int32_t CountContent(int32_t nKind) const;

private:
  struct Entry {
    int32_t nKind;
    int32_t nId;
  };
  Entry m_aEntry[kCapacity] = {};
  int32_t m_nCount = 0;
};

// What choosing an online bot's aircraft needs to know of its room: the room mission's play
// type and four category slot counts (fighter, multirole, attacker, helicopter; all 0 for an
// unknown mission), the room's four class limits (3 forbids a category) and the categories of
// the aircraft of the bot's teammates in the room.
struct SOrv7BotAircraftFacts {
  int32_t nPlayType = 0;
  float afCount[4] = {};
  int32_t anClassLimit[4] = {};
  int32_t anTeammateCategory[16] = {};
  int32_t nTeammates = 0;
};


// A play record: level, mission key, map number and the two aircraft selections (the player's
// and the second aircraft's). Whether its mission resumes from a saved point is the save
// record's suspended flag (`COrv7Property::GetPlayRecord`). The campaign's play record is kept
// with the save record's campaign record (`StoreCampaignPlay`, `TakeCampaignPlay`).
struct SOrv7PlayRecord {
  int32_t nLevel = 1;
  int32_t nMissionId = 0;
  int32_t nMapNumber = 0;
  COrv7SavePropertySelectAircraft aSelect[2];
};

class COrv7Property : public COrv7PropertyBase {
public:
  static COrv7Property& GetInstance();
  COrv7Property();
  ~COrv7Property() override;

  // The sequence part; the text languages the language selection reports available; the
  // running save record and both standalone mission records (the second takes the free
  // mission level); both run-time flags 0. Console, language codes and content stay.
  void Reset() override;
  void Release() override;
  // Which language indexes (0 "US" ... 8 "PL") have text; null: none.
  static void SetTextLanguageAvailability(bool (*pfnAvailable)(int32_t nIndex));

  // The current play record: the campaign's mission record for play kind 1, the second
  // standalone record for 2, else the first.
  COrv7SavePropertyMission& GetPlayRecord();
  COrv7SavePropertyMission& GetStandaloneMission(int32_t i) { return m_aStandalone[i != 0 ? 1 : 0]; }
  int32_t GetMissionLevel();
  int32_t GetCampaignMissionRef();
  // The campaign's aircraft of the mission (its default when it has no entry).
  int32_t GetCampaignMissionAircraftId(int32_t nMissionId);
  // The play record's aircraft: the campaign's for its campaign mission, else its primary one.
  int32_t GetPlayRecordAircraftId();
  int32_t GetPlayRecordSecondAircraftId();
  // The primary selection for 0, else the secondary.
  COrv7SavePropertySelectAircraft& GetPlaySelection(int32_t nWhich);

  // The aircraft of an online computer-controlled player, from the facts the installed routine
  // gathers for its slot and room; without a routine (or when it answers false) play type 0.
  int32_t SelectBotAircraft(int32_t nBotSlot, const void* pRoomSettings);
  // The choice itself: the category left with most free slots (ties to the lower one), the
  // aircraft of that category by play type and class limit.
  static int32_t ChooseBotAircraft(const SOrv7BotAircraftFacts& facts);
  using BotAircraftFactsRoutine = bool (*)(int32_t nBotSlot, const void* pRoomSettings, SOrv7BotAircraftFacts* pFacts);
  static void SetBotAircraftFactsRoutine(BotAircraftFactsRoutine pfn);
  // An online aircraft's defaults. Outside a room: aircraft 1 variant 1, and an aircraft's first
  // weapon; inside one, the default aircraft of the room's mission and the weapon that mission
  // gives the aircraft's base number. The routines the online set-up installs read the room and
  // the tables: the room mission's default aircraft number (0 outside a room) and an aircraft's
  // weapon; without them aircraft 1 and weapon 24 (none).
  static int32_t GetOnlineDefaultAircraftId();
  static int32_t GetOnlineArmsId(int32_t nAircraftId);
  using OnlineDefaultNumberRoutine = int32_t (*)();
  using OnlineArmsRoutine = int32_t (*)(int32_t nAircraftId);
  static void SetOnlineAircraftRoutines(OnlineDefaultNumberRoutine pfnDefault, OnlineArmsRoutine pfnArms);

  COrv7PropertySeq m_seq;
  COrv7PropertyConsole m_console;
  COrv7PropertyLanguage m_language;
  COrv7PropertyDlc m_dlc;
  int32_t m_anRuntimeFlag[2] = {};
  // The storage code's entry points into the running save record: a read of a
  // whole record (refused: false, the record unchanged), its fixed size, and a
  // write into a buffer of that size.
  bool ReadSaveData(const void* pBuffer, uint32_t uSize);
  uint32_t GetSaveDataSize();
  bool WriteSaveData(void* pBuffer);
  // The program's language index (0 English, 1 Japanese, 2 French ... 8 Polish), asked anew on
  // every call from the source the process shell installs; 0 until one is installed.
  static int32_t DetectLanguage();
  // Null goes back to 0.
  static void SetLanguageSource(int32_t (*pfnSource)());
  // The two-letter code of the language index ("US" outside the table).
  static const char* GetLanguageCode();
  // The play kind (1 campaign, 2 free mission, other values replay).
  int32_t m_nSequenceMode = 0;
  SOrv7PlayRecord m_aPlay[3];
  uint8_t m_bAircraftChosen = 0;
  uint8_t m_bSelectAircraft = 0;
  uint8_t m_bFirstClear = 0;
  // The last top-menu choice.
  int32_t m_nTitleChoice = 0;
  // The results screen's kind: 5 free mission, 6 campaign.
  int32_t m_nResultKind = 0;
  // The play's battle rule code and the result word the result screen reads.
  int32_t m_nRuleWord = 0;
  int32_t m_nResultWord = 0;
  // The online rule of the room entered (0 capital battle, 1 domination, 2 battle royale, 3
  // co-operative).
  int32_t m_nOnlineRule = 0;
  // The pilot record the record screens selected.
  int32_t m_nSelectedPilotRecord = 0;

  // The play record of the sequence mode (1 and 2 pick theirs, others the third).
  SOrv7PlayRecord& GetCurrentPlay();
  // The level word of the current play record.
  void SetPlayLevel(int32_t nLevel) { GetCurrentPlay().nLevel = nLevel; }
  // The aircraft and arms ids of the current play's first selection; the second aircraft's id.
  static int32_t GetPlayerAircraftId();
  static int32_t GetPlayerArmsId();
  static int32_t GetSecondAircraftId();
  // Copies the current play's two selections (aircraft id, arms id, set-up block) into the
  // current set-up record that the getters above and the loaders read.
  void ApplyPlaySelections();
  // The campaign's play record into the save record's campaign mission record (level, mission,
  // stage, both selections; its suspended flag stays), and back: the save record holds where the
  // campaign stands, clear counts and the aircraft flown per mission beside it.
  void StoreCampaignPlay();
  void TakeCampaignPlay();

private:
  COrv7SavePropertyMission m_aStandalone[2];
};

namespace SaveData {
// The player set-up of the current play: its customisation block starts with the 28-byte
// colour block.
COrv7SavePropertySelectAircraft& GetCurrentPlayerSetup();
}  // namespace SaveData
