// The save-load manager's jobs over the save data container and the platform's remote storage.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "save/SaveData.h"
#include "save/SaveLoadManager.h"

class CSaveLoadManagerSteam : public COrv7SaveLoadManager {
public:
  // Message ids of the jobs.
  enum : int32_t {
    kMsgImport = 155,
    kMsgSignIn = 200,
    kMsgWorking = 202,
    kMsgCreate = 203,
    kMsgDamaged = 204,
    kMsgNoSpace = 205,
    kMsgNotConnected = 206,
    kMsgWriteFailed = 207,
    kMsgLoadRetry = 208,
    kMsgCreateRetry = 209,
    kMsgSaveRetry = 210,
    kMsgReplayReading = 214,
    kMsgReplayWriting = 215,
    kMsgReplayReadFailed = 216,
    kMsgReplayWriteFailed = 217,
    kMsgReplayDamaged = 218,
    kMsgReplayDelete = 220,
    kMsgContentWorking = 221,
    kMsgReplayAircraft = 224,
    kMsgReplayDeleteFailed = 225,
    kMsgContentDamaged = 227,
    kMsgTooManyReplays = 230,
  };
  enum : int32_t { kDlgNotice = 0, kDlgQuestion = 1, kDlgWorking = 3, kDlgSignIn = 7 };
  static constexpr int32_t kPriority = 2;
  static constexpr int32_t kStoragePriority = 400;
  static constexpr uint32_t kMostReplays = 300;
  static constexpr int32_t kMostChunks = 8;

  CSaveLoadManagerSteam();
  ~CSaveLoadManagerSteam() override;
  void Reset() override;
  void Terminate() override {}
  void FormatTimeStamp(char16_t* pszOut, uint32_t uBytes, int32_t nStyle) override;
  void FormatDate(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info) override;
  void FormatClock(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info) override;
  void FormatMinutesSeconds(char* pszOut, uint32_t uBytes, const ReplayFileInfo& info) override;
  int32_t IsStorageAvailable() const override { return 1; }

  int32_t RunLoadAtStart() override;
  int32_t RunSave() override;
  int32_t RunReplayLoad() override;
  int32_t RunReplaySave() override;
  int32_t RunReplayDelete() override;
  int32_t RunReplayList() override;
  int32_t RunContentRefresh() override;

  ORV::CFileSaveData& GetFiles() { return m_files; }
  // The save title: "%ls %ls %02d:%02d:%02d" from the subtitle, the detail and the play time
  // (hours modulo 10000), at most 63 characters.
  void MakeSaveTitle(char16_t* pszOut, uint32_t uChars);

  // One job's progress between frames.
  struct JobState {
    int32_t nState = 0;
    int32_t nMessage = 0;
    double dRequestTime = 0.0;
    bool bHoldOver = false;  // the request outlasted the storage hold; the frames go on
  };
  // The most wall time a storage wait holds the window thread for a request past its least
  // showing time (milliseconds; 0 or less: the default, 30 s).
  static void SetStorageHold(int32_t nMilliseconds);
  JobState m_aJob[8];  // by kind 1 to 7
  // The progression a record holds: experience, points, air and ground kills, level.
  struct Progression {
    int32_t nExperience = 0, nPoints = 0, nAirKills = 0, nGroundKills = 0, nLevel = 0;
  };

private:
  friend struct SaveLoadSteps;
  // Runs the container's request on the file manager's worker while it runs, else at once.
  static bool Async();
  // Ends the job with its result and its state back to 0; 1 (finished).
  int32_t EndJob(JobState& job, int32_t nResult);
  // A cancel seen in a state that is not protected: the job's message goes and the job moves to
  // its cancel state (true).
  bool TakeCancel(JobState& job, std::initializer_list<int32_t> protectedStates, int32_t nCancelState);
  // Shows message M of type T unless it is queued; its answer (0 while none).
  int32_t Ask(int32_t nMessage, int32_t nType);
  void Remove(int32_t nMessage);
  void CloseWorking(int32_t nMessage);
  // Queues a working message (the code closes it) unless it is queued.
  void ShowWorking(int32_t nMessage);
  // The storage wait: 0 while the request runs or less than dSeconds have passed since it was
  // posted (the status icon up meanwhile), else 1 with the icon hidden. Past that time the
  // window thread waits for the request, at most the storage hold; a request that outlasts it is
  // reported and waited for frame by frame.
  int32_t StorageWait(JobState& job, double dSeconds);
  // The record serialised into a new buffer (size pass, then the write); false on failure.
  bool SerialiseRecord();
  void FreeRecord();
  void FreeList();

  ORV::CFileSaveData m_files;
  void* m_pRecord = nullptr;
  uint32_t m_uRecordSize = 0;
  Progression m_recordProgression;  // of the record in m_pRecord, as it was serialised
  uint32_t m_uWriteMode = 0;
  char16_t m_szSaveTitle[64] = {};
  bool m_bImportAllowed = true;
  ORV::SReplayPiece m_aChunks[kMostChunks] = {};
  int32_t m_nChunks = 0;
  char m_szReplayFile[ORV::CFileSaveData::kMaxName] = {};
  char16_t m_szReplayTitle[64] = {};
  uint32_t m_uListCount = 0;
  ORV::SReplayNameRecord* m_pList = nullptr;
  uint32_t m_uListCapacity = 0;
  // The content refresh's own progress.
  int32_t m_nCatalogue = -1;
  bool m_bContentError = false;
};
