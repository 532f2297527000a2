// The save-load manager as the mode manager asks it about reloads.
#pragma once
#include <cstdint>

// The facts a replay file name carries.
struct ReplayFileInfo {
  int32_t year, month, day, hour, minute, second, missionId, aircraftNumber, length;
};

class COrv7SaveLoadManager {
public:
  // Set while a save-data reload has been asked for.
  bool IsReloadFlagSet() const { return m_bReload != 0; }
  // True when no save or load runs.
  bool IsReady() const { return m_bBusy == 0; }

  // 1 profile load, 2 save, 3 replay load, 4 replay save, 5 replay delete, 6 replay list, 7
  // save-data request.
  // Starts the operation and returns 1; while one runs, keeps the kind as the next one and
  // returns 0. The save record's load (1: the save file read into the record, its options
  // applied) and save (2) and the replay operations run to their end at once over the remote
  // storage (their result in m_nStatus: 0 success, -1 failure); the others end at once.
  int32_t Request(int32_t nKind);
  // Called after the save record was read at start-up (the game hands the campaign's stored
  // checkpoint on); null: none.
  static void SetSaveDataLoadedRoutine(void (*pfn)());

  // The recording a replay save stores: the game installs it (the replay manager is above the
  // save records). Each function answers nothing without a recording.
  struct SReplaySource {
    bool (*pfnClose)() = nullptr;  // ends the recording before it is stored; false without one
    int32_t (*pfnChunkCount)() = nullptr;
    // Chunk n's size and bytes; false outside the chunks.
    bool (*pfnChunk)(int32_t n, uint32_t* puSize, const void** ppData) = nullptr;
    float (*pfnLength)() = nullptr;  // last frame time minus the first, seconds
  };
  static void SetReplaySource(const SReplaySource& source);
  // What the replay jobs ask of the aircraft table and the UI texts, above the save records;
  // the game installs them. Unset: every aircraft is available and has no name.
  struct SReplayAircraft {
    // False when no aircraft has the id or it is downloadable content that is not installed.
    bool (*pfnAvailable)(uint32_t uAircraftId) = nullptr;
    // The aircraft number's display name into at most uChars characters with the end (the text
    // "AN00600_%03d"); empty when there is none.
    void (*pfnName)(int32_t nAircraftNumber, char16_t* pszOut, uint32_t uChars) = nullptr;
  };
  static void SetReplayAircraft(const SReplayAircraft& aircraft);
  // The replay title: the replay subtitle, the time stamp and the aircraft's name ("%ls %ls %ls").
  void MakeReplayTitle(char16_t* pszOut, uint32_t uChars) const;
  // The name of the current play's replay: "R", the stamp of the local time (year modulo 1000,
  // month, day, hour, minute, second), the length in seconds ("%04X", at most FFFF), the
  // mission id and the aircraft number ("%02d" each).
  static void MakeReplayFileName(char* pszOut, uint32_t uBytes, uint32_t uLengthSeconds);
  // The remote file the last replay save wrote (empty before one).
  const char* GetSavedReplayName() const { return m_szSavedReplay; }
  // True when no operation runs and none is queued.
  bool IsIdle() const { return m_bBusy == 0 && m_nNextRequest == 0; }
  int32_t GetLastRequest() const { return m_nLastRequest; }
  // The interrupt mode's reload of the save data; nothing is stored yet, so it ends at once and
  // clears the flag.
  void SetReloadFlag() { m_bReload = 1; }
  void Reload() {
    ++m_nReloads;
    m_bReload = 0;
  }
  int32_t m_nReloads = 0;
  // -1 clears the pending slot.
  void SetPendingSlot(int32_t nSlot) { m_nPendingSlot = nSlot; }
  int32_t GetPendingSlot() const { return m_nPendingSlot; }
  // Copies at most 127 characters.
  void SetSaveName(const char16_t* pszName);
  const char16_t* GetSaveName() const { return m_szSaveName; }

  // The texts that describe a save file: the title is stored followed by its suffix.
  static constexpr uint32_t kTextChars = 128;
  void SetSaveFileTitle(const char16_t* pszTitle, const char16_t* pszSuffix);
  void SetSaveFileSubTitle(const char16_t* pszText);
  void SetSaveFileDetail(const char16_t* pszText);
  void SetSaveFileReplaySubTitle(const char16_t* pszText);
  void SetSaveFileReplayDetail(const char16_t* pszText);
  // 0 title, 1 subtitle, 2 detail, 3 replay subtitle, 4 replay detail.
  const char16_t* GetSaveFileText(int32_t nIndex) const;

  // ---- Replays ----
  static constexpr uint32_t kNameBytes = 256;
  // "R", the stamp yyyMMddhhmmss, the length ("%04X", or three digits and "_"), the mission
  // and the aircraft number (two digits each). 1 and the record filled when the name is
  // valid, else 0 and the record untouched.
  static int32_t ParseReplayName(ReplayFileInfo* pOut, const char* pszName);
  // The date by the language code, "%02d:%02d:%02d", and minutes'seconds".
  static void FormatDate(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info, const char* pszLanguage);
  static void FormatClock(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info);
  static void FormatMinutesSeconds(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info);
  // The replay-name slot and the second name slot (narrow, at most 255 bytes).
  void SetSaveName(const char* pszName);
  const char* GetReplayName() const { return m_szReplayName; }
  void SetSecondName(const char* pszName);
  char* GetSecondName() { return m_szSecondName; }
  // Always 0 here: storage errors are reported by the operations' own messages.
  int32_t HasError() const { return 0; }
  // The replay operations' steps (Request runs them).
  void RunLoadAtStart();
  void RunSave();
  void RunReplayLoad();
  void RunReplaySave();
  void RunReplayList();
  void RunReplayDelete();
  // The save record's load (1) and save (2) over the remote storage.
  void ReleaseReplayIndex() {}
  // The result of the last operation (0 success).
  int32_t m_nStatus = 0;
  char m_szReplayName[kNameBytes] = {};
  char m_szSavedReplay[kNameBytes] = {};
  char m_szSecondName[kNameBytes] = {};
  // The caller's list buffer (256-byte names), its capacity and the names delivered.
  char* m_pReplayNames = nullptr;
  int32_t m_nReplayNameCapacity = 0;
  int32_t m_nReplayCount = 0;
  // The replay screen's scroll position across a load; -1 when none.
  int32_t m_nSavedListPosition = -1;

  unsigned char m_bReload = 0;
  unsigned char m_bBusy = 0;
  int32_t m_nNextRequest = 0;
  int32_t m_nLastRequest = 0;
  int32_t m_nPendingSlot = -1;
  char16_t m_szSaveName[kTextChars] = {};
  char16_t m_aszSaveFileText[5][kTextChars] = {};
};

// The static save-load manager.
COrv7SaveLoadManager& GetSaveLoadManager();
