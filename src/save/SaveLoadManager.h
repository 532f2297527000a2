// The save-load manager: the one way the game reads and writes its save record, its replay
// files and its downloadable content. Callers post a numbered job; the manager steps it once a
// frame (Update), talks to the player through the UI's dialog queue and leaves the job's result
// in m_nResult (0 success, -1 failure or refusal).
#pragma once
#include <cstdint>
#include <ctime>

// The facts a replay file name carries.
struct ReplayFileInfo {
  int32_t year, month, day, hour, minute, second, missionId, aircraftNumber, length;
};

class COrv7SaveLoadManager {
public:
  // Job kinds.
  enum : int32_t {
    kJobLoadAtStart = 1,
    kJobSave = 2,
    kJobReplayLoad = 3,
    kJobReplaySave = 4,
    kJobReplayDelete = 5,
    kJobReplayList = 6,
    kJobContentRefresh = 7,
  };
  static constexpr uint32_t kNameBytes = 256;
  static constexpr uint32_t kTextChars = 128;

  COrv7SaveLoadManager();
  virtual ~COrv7SaveLoadManager();

  // Clears the job fields, the text slots and the replay-list fields.
  virtual void Reset();
  virtual void Terminate() {}
  // The per-frame dispatcher: starts the pending job when none runs and steps the current one.
  virtual void Update();
  // 1 and the job starts (result, cancel and error flag cleared); 0 while a job runs: the
  // kind becomes the one pending job (replacing an earlier pending kind).
  virtual int32_t RequestJob(int32_t nKind);
  virtual void Cancel() { m_bCancel = 1; }
  virtual int32_t IsCancelled() const { return m_bCancel; }
  virtual int32_t IsIdle() const { return m_bBusy == 0 ? 1 : 0; }
  // Style 2 the file-name stamp (13 digits), any other the display stamp by the text language.
  virtual void FormatTimeStamp(char16_t* pszOut, uint32_t uBytes, int32_t nStyle);
  virtual void FormatNothing(void*, uint32_t, int32_t) {}
  // The date by the text language, "%02d:%02d:%02d", and minutes'seconds".
  virtual void FormatDate(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info);
  virtual void FormatClock(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info);
  virtual void FormatMinutesSeconds(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info);
  virtual int32_t IsStorageAvailable() const { return 0; }
  virtual void OnSessionReset() {}
  virtual int32_t IsSaveDataUsable() const { return 1; }
  virtual void ReleaseReplayList() {}
  virtual int32_t QueryPlatformFlag() const { return 0; }
  virtual int32_t IsSaveErrorShown() const { return m_bSaveErrorShown; }
  // 1 for the jobs that run while saving is off: replay load, delete and list, content refresh.
  virtual int32_t IsJobAllowedWithoutSaving(int32_t nKind) const;
  // The job steps: 0 while the job must be called again, non-zero when it has finished.
  virtual int32_t RunLoadAtStart() { return 1; }
  virtual int32_t RunSave() { return 1; }
  virtual int32_t RunReplayLoad() { return 1; }
  virtual int32_t RunReplaySave() { return 1; }
  virtual int32_t RunReplayDelete() { return 1; }
  virtual int32_t RunReplayList() { return 1; }
  virtual int32_t RunContentRefresh() { return 1; }
  virtual int32_t RunJob8() { return 1; }
  virtual int32_t RunJob9() { return 1; }
  virtual int32_t RunJob10() { return 1; }

  // The callers' name for RequestJob.
  int32_t Request(int32_t nKind) { return RequestJob(nKind); }
  // True while no job runs or waits.
  bool IsReady() const { return m_bBusy == 0; }
  // The kind of the last request (started or made pending).
  int32_t GetLastRequest() const { return m_nLastRequest; }

  // ---- text slots ----
  // Slot 0: the title followed by the suffix ("%ls%ls"); slots 1 to 4 copy the text. At most
  // 127 characters each.
  void SetTitleText(const char16_t* pszTitle, const char16_t* pszSuffix = nullptr);
  void SetSubtitleText(const char16_t* pszText);
  void SetDetailText(const char16_t* pszText);
  void SetReplaySubtitleText(const char16_t* pszText);
  void SetReplayDetailText(const char16_t* pszText);
  // The start-up mode's names for the five setters.
  void SetSaveFileTitle(const char16_t* pszTitle, const char16_t* pszSuffix) { SetTitleText(pszTitle, pszSuffix); }
  void SetSaveFileSubTitle(const char16_t* p) { SetSubtitleText(p); }
  void SetSaveFileDetail(const char16_t* p) { SetDetailText(p); }
  void SetSaveFileReplaySubTitle(const char16_t* p) { SetReplaySubtitleText(p); }
  void SetSaveFileReplayDetail(const char16_t* p) { SetReplayDetailText(p); }
  // 0 title, 1 subtitle, 2 detail, 3 replay subtitle, 4 replay detail; null outside.
  const char16_t* GetSaveFileText(int32_t nIndex) const;
  // The replay-name slot and the second name slot: cleared, then the text (at most 255 bytes).
  void SetSaveName(const char* pszName);
  void SetSecondName(const char* pszName);
  const char* GetReplayName() const { return m_szReplayName; }
  char* GetSecondName() { return m_szSecondName; }
  // The title-screen's wide save name (at most 127 characters).
  void SetSaveName(const char16_t* pszName);
  const char16_t* GetSaveName() const { return m_szSaveName; }

  // ---- replay names ----
  // 1 and the record filled when the name is a replay name, else 0 and the record untouched.
  static int32_t ParseReplayFileName(ReplayFileInfo* pOut, const char* pszName);
  static int32_t ParseReplayName(ReplayFileInfo* pOut, const char* pszName) { return ParseReplayFileName(pOut, pszName); }
  // The name of the current play's replay: "R", the file-name stamp, the length ("%04X", at
  // most FFFF), the mission id and the aircraft number ("%02d" each).
  void MakeReplayFileName(char* pszOut, uint32_t uBytes, uint32_t uLengthSeconds);
  // The replay title: the replay subtitle, the display stamp and the aircraft's name, at most
  // uBytes / 2 characters with the end.
  void MakeReplayTitle(char16_t* pszOut, uint32_t uBytes);
  // The date table by a two-letter code (the replay list passes its language's).
  static void FormatDate(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info, const char* pszLanguage);
  // The remote file the last replay save wrote (empty before one).
  const char* GetSavedReplayName() const { return m_szSavedReplay; }
  // Always 0: storage errors are reported by the jobs' own messages.
  int32_t HasError() const { return 0; }
  void ReleaseReplayIndex() { ReleaseReplayList(); }

  // ---- the interrupt mode's reload and the title's pending slot ----
  // The reload flag is the console's save-enabled flag: the interrupt mode turns saving back on
  // for the session it returns to, and the reload is the session reset.
  bool IsReloadFlagSet() const;
  void SetReloadFlag();
  void Reload() { OnSessionReset(); }
  // -1 clears the pending slot.
  void SetPendingSlot(int32_t nSlot) { m_nPendingSlot = nSlot; }
  int32_t GetPendingSlot() const { return m_nPendingSlot; }

  // ---- what the jobs reach above the save records ----
  // The game UI: the UI manager's initialised flag, the dialog controller and the UI texts.
  // The UI installs it; unset, the UI reads as not initialised and jobs wait.
  struct SUi {
    bool (*pfnIsInitialized)() = nullptr;
    bool (*pfnHasDlgCtrl)() = nullptr;
    bool (*pfnIsDlgQueued)(int32_t nMessage) = nullptr;
    int32_t (*pfnOpenDlg)(int32_t nMessage, int32_t nType, int32_t nPriority, int32_t nValue) = nullptr;
    // -1 no request, 0 not answered yet, else the answer (which frees the request).
    int32_t (*pfnGetDlgResult)(int32_t nMessage) = nullptr;
    void (*pfnRemoveDlg)(int32_t nMessage) = nullptr;
    void (*pfnCloseWorkingDlg)(int32_t nMessage) = nullptr;
    void (*pfnShowIcon)(int32_t nIcon) = nullptr;
    void (*pfnCloseIcon)(int32_t nIcon) = nullptr;
    int32_t (*pfnIsIconShown)(int32_t nIcon) = nullptr;
    // 1 when a text has the label (written into at most uBytes bytes with the end).
    int32_t (*pfnGetText)(const char* pszLabel, char16_t* pszOut, uint32_t uBytes) = nullptr;
  };
  static void SetUi(const SUi& ui);
  static const SUi& GetUi();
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
  static const SReplaySource& GetReplaySource();
  // What the replay jobs ask of the aircraft table, above the save records; the game installs
  // it. Unset: every aircraft is available.
  struct SReplayAircraft {
    // False when no aircraft has the id or it is downloadable content that is not installed.
    bool (*pfnAvailable)(uint32_t uAircraftId) = nullptr;
  };
  static void SetReplayAircraft(const SReplayAircraft& aircraft);
  static const SReplayAircraft& GetReplayAircraft();
  // Called after the save record was read at start-up (the game hands the campaign's stored
  // checkpoint on); null: none.
  static void SetSaveDataLoadedRoutine(void (*pfn)());
  static void (*GetSaveDataLoadedRoutine())();
  // The clock of request times and minimum display times (seconds; the global clock when null).
  static void SetClock(double (*pfnNow)());
  static double Now();
  // True once dSeconds have passed on that clock since dSince. The clock's seconds are a whole
  // part plus a fraction of its counter, so the difference of two readings a whole number of
  // frames apart can fall a rounding error short of that many frames' time (3 s read as
  // 2.9999999999999996 after some frame counts), and which counts those are depends on how many
  // frames came before, loading's included: a microsecond of slack ends the wait in the frame its
  // time ends in, however far the clock has run.
  static bool HasElapsed(double dSince, double dSeconds);
  // The local date and time of the stamps (localtime_r of the current time when null).
  static void SetLocalTimeSource(void (*pfnLocalTime)(std::tm* pOut));
  static std::tm LocalTime();

  // ---- fields ----
  int32_t m_nJob = 0;
  int32_t m_nPendingJob = 0;
  int32_t m_bBusy = 0;
  int32_t m_nResult = 0;
  int32_t m_bCancel = 0;
  int32_t m_bSaveErrorShown = 0;
  char16_t m_aszSaveFileText[5][kTextChars] = {};
  char m_szReplayName[kNameBytes] = {};
  char m_szSecondName[kNameBytes] = {};
  // The caller's list buffer (256-byte names), its capacity and the names delivered.
  char* m_pReplayNames = nullptr;
  int32_t m_nReplayNameCapacity = 0;
  int32_t m_nReplayCount = 0;
  int32_t m_nSelectedReplay = -1;

  // The replay screen's scroll position across a load; -1 when none.
  int32_t m_nSavedListPosition = -1;
  char m_szSavedReplay[kNameBytes] = {};
  int32_t m_nLastRequest = 0;
  int32_t m_nPendingSlot = -1;
  char16_t m_szSaveName[kTextChars] = {};
};

// The static save-load manager (a CSaveLoadManagerSteam).
COrv7SaveLoadManager& GetSaveLoadManager();
