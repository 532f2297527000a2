// The global property object as the title and aircraft-selection modes read it, and the
// unlock list of the top menu. No save data is read into them yet: a fresh property has no
// play, and no unlock is ever raised.
#pragma once
#include <cstdint>

// Installed downloadable content. No content is ever installed on this platform yet.
class COrv7PropertyDlc {
public:
  // Kind 1: aircraft.
  static bool HasContent(int32_t /*nKind*/, int32_t /*nId*/) { return false; }
};

// One aircraft selection of a play record: aircraft id, weapon (arms) id, the 60-byte
// customisation block and a trailing word.
class COrv7SavePropertySelectAircraft {
public:
  static constexpr uint32_t kCustomizeSize = 60;
  // Zeroes the aircraft id, the weapon id and the whole customisation block; the trailing word
  // stays.
  void Reset();
  void CopyFrom(const COrv7SavePropertySelectAircraft& source) { *this = source; }

  int32_t m_nAircraftId = 0;
  int32_t m_nArmsId = 0;
  uint8_t m_abCustomize[kCustomizeSize] = {};
  uint32_t m_uTrailing = 0;
};

// Fills a 60-byte setup block with an aircraft's defaults: the aircraft id, customize id 0, an
// empty name, the aircraft's six ratings and flag byte 0; the rest of the name area stays. The
// aircraft table offers no ratings yet: they are 0.
void InitAircraftSelection(uint8_t* pBlock60, int32_t nAircraftId);

// A play record: level, mission key, map number and the two aircraft selections (the player's
// and the second aircraft's).
struct SOrv7PlayRecord {
  int32_t nLevel = 1;
  int32_t nMissionId = 0;
  int32_t nMapNumber = 0;
  COrv7SavePropertySelectAircraft aSelect[2];
  uint8_t bResume = 0;  // the mission resumes from a saved point
};

// The campaign's progress: the aircraft flown per mission (a key of 0 marks a free entry),
// clear counters and how the current run began.
struct SOrv7CampaignProgress {
  static constexpr int32_t kHistorySize = 32;
  struct Entry {
    int32_t nMissionKey;
    int32_t nReserved;
    int32_t nAircraftId;
    int32_t nArmsId;
    uint8_t abCustomize[COrv7SavePropertySelectAircraft::kCustomizeSize];
    uint32_t uTrailing;
  };
  Entry aHistory[kHistorySize] = {};
  int32_t nClearCount = 0;
  int32_t bFullRunClear = 0;
  int32_t bStartedAtFirstMission = 0;
  int32_t nEntryLevel = 0;
};

class COrv7Property {
public:
  static COrv7Property& GetInstance();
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
  // 1 campaign, 2 free mission, other values replay.
  int32_t m_nSequenceMode = 0;
  SOrv7PlayRecord m_aPlay[3];
  uint8_t m_bAircraftChosen = 0;
  uint8_t m_bSelectAircraft = 0;
  uint8_t m_bFirstClear = 0;
  SOrv7CampaignProgress m_campaign;
  // The last top-menu choice.
  int32_t m_nTitleChoice = 0;
  // The results screen's kind: 5 free mission, 6 campaign.
  int32_t m_nResultKind = 0;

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
};

namespace SaveData {
// The player set-up of the current play: its customisation block starts with the 28-byte
// colour block.
COrv7SavePropertySelectAircraft& GetCurrentPlayerSetup();
}  // namespace SaveData

// The unlock list: an unlock's level is 1 once it is newly raised and 2 once its message was
// seen. No unlock condition is defined yet, so Update raises nothing.
class COrv7SavePropertyUnlockList {
public:
  static constexpr int32_t kMaxEntries = 64;
  static COrv7SavePropertyUnlockList& GetInstance();
  // Re-evaluates every unlock condition; none is defined yet.
  void Update() {}
  // Newly raised unlocks (level 1) and the first one's message id (-1 without one).
  int32_t CountNew(int32_t* pnFirstMessage) const;
  // Sets the level of the unlock of the message, adding it when absent (nothing when full).
  void Raise(int32_t nMessage, int32_t nLevel);
  // The level of the unlock of the message, 0 when absent.
  int32_t GetLevel(int32_t nMessage) const;
  void Clear() { m_nCount = 0; }

private:
  struct Entry {
    int32_t nMessage;
    int32_t nLevel;
  };
  Entry m_aEntry[kMaxEntries] = {};
  int32_t m_nCount = 0;
};
