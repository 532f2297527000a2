// Leaderboards: the front end the modes and the ranking screen call (COrv7Ranking), the
// platform-neutral adapter base (COrv7RankingTarget: the two-slot job queue, the time-out clock,
// the error code and the upload request) and the Steam adapter with its download and upload
// machines. Every platform call is asynchronous: a call is held in a call-result holder and a
// later step reads what the handler stored. Everything runs on the game thread.
#pragma once
#include <cstdint>

#include "steam/steam_api.h"
#include "steam/user_stats.h"

namespace ORV::RANKING {

// Board kinds.
enum : int32_t { kBoardNone = 0, kBoardTotal = 1, kBoardKillRatio = 2, kBoardCoop = 3, kBoardFreeMission = 4 };
// Job types.
enum : int32_t { kJobUpload = 1, kJobRange = 2, kJobOwn = 3, kJobAroundUser = 4, kJobFriends = 5 };

struct SJob {
  int32_t state;  // 1 queued, 4 record built
  int32_t kind;
  int32_t type;
  int32_t value;  // board number
  int32_t reserved;
  int32_t extra;
};

template <class T>
class CQueueBase {
public:
  virtual ~CQueueBase() = default;
  virtual int32_t Push(const T& item) = 0;
};

// A fixed ring: a push into a full ring drops the item and answers 0.
template <class T>
class CQueueStockBase : public CQueueBase<T> {
public:
  int32_t Push(const T& item) override {
    if (m_nCount >= m_nCapacity) return 0;
    m_pStorage[(m_nHead + m_nCount) % m_nCapacity] = item;
    ++m_nCount;
    return 1;
  }
  const T* Peek() const { return m_nCount > 0 ? &m_pStorage[m_nHead] : nullptr; }
  void Pop() {
    if (m_nCount <= 0) return;
    --m_nCount;
    if (++m_nHead >= m_nCapacity) m_nHead = 0;
  }
  void Clear() { m_nHead = m_nCount = 0; }
  int32_t GetCount() const { return m_nCount; }

protected:
  T* m_pStorage = nullptr;
  int32_t m_nCapacity = 0;
  int32_t m_nHead = 0;
  int32_t m_nCount = 0;
};

template <class T, int32_t N>
class CQueueStock : public CQueueStockBase<T> {
public:
  CQueueStock() {
    this->m_pStorage = m_aItems;
    this->m_nCapacity = N;
  }
  CQueueStock(const CQueueStock&) = delete;
  CQueueStock& operator=(const CQueueStock&) = delete;

private:
  T m_aItems[N] = {};
};

// One downloaded line.
struct SSteamLineData {
  virtual ~SSteamLineData() = default;
  void Clear();
  int32_t score;  // on the kill-ratio board the bits of a 32-bit float
  int32_t detail1, detail2, detail3, detail4;
  int32_t rank;
  char name[128];
  int32_t detail0;
  uint64_t steamId;
};

struct SDownloadData {
  virtual ~SDownloadData() = default;
  virtual void Clear() {
    lineCount = 0;
    boardTotal = 0;
    boardIndex = -1;
  }
  int32_t lineCount = 0;
  int32_t boardTotal = 0;
  int32_t boardIndex = -1;
};

struct SSteamDownloadData : SDownloadData {
  static constexpr int32_t kLines = 65;
  SSteamDownloadData() { Clear(); }
  void Clear() override;
  SSteamLineData lines[kLines];
  SSteamLineData ownLine;
};

struct SUploadData {
  virtual ~SUploadData() = default;
  virtual void Clear();
  int32_t valid;
  int32_t recordKind;  // 1 versus battle, 2 co-op, 3 free mission
  int32_t score;
  int32_t valueA, valueB, valueC;
  uint32_t kills, deaths, prevKills, prevDeaths;
  int32_t resultA, resultB;
  uint64_t userId;
  int32_t slotTeam;
  uint8_t memberFlag;
  int32_t profileValue;
};

struct SSteamUploadData : SUploadData {
  SSteamUploadData() { Clear(); }
};

struct SUploadRecord {
  static constexpr int32_t kDetails = 46;
  uint64_t userId;  // 0: nothing to upload
  int32_t detailCount;
  int32_t score;
  int32_t details[kDetails];
};

// The board's name from a kind and a board number ("%s_MS%d"); kinds outside 1..4 use
// "BOARD_NONE". Writes at most nBytes - 1 characters.
void MakeBoardName(int32_t nKind, int32_t nNumber, char* pszOut, uint32_t nBytes);
// The UI's board index 0..3 as a kind (1, 2, 4, 3), other indices 0; and back (-1 for others).
int32_t KindOfBoardIndex(int32_t nIndex);
int32_t BoardIndexOfKind(int32_t nKind);

}  // namespace ORV::RANKING

// What the leaderboards read above the save library; the game installs it at start-up. Without
// it no mission has a board, there is no session room and no profile value.
struct SOrv7RankingWorld {
  // The mission's board number (10000 the online versus battle; below 1 no board).
  int32_t (*pfnRankingNumber)(int32_t nMissionId) = nullptr;
  // Member i (0..15) of the session room: its status (16 joined), id and flag byte; false when
  // there is no room or no member there.
  bool (*pfnRoomMember)(int32_t i, int32_t* pnStatus, uint64_t* puUserId, uint8_t* pbFlag) = nullptr;
  // In an online session whose room exists and whose own member has joined.
  bool (*pfnInJoinedRoom)() = nullptr;
  // The value after the display name in the player's profile user data.
  int32_t (*pfnProfileValue)() = nullptr;
  // The player's profile id; false without a profile (the default reads the active profile).
  bool (*pfnProfileUserId)(uint64_t* puUserId) = nullptr;
  // Resets the start-up code's friend-list query (the adapter's destructor calls it).
  void (*pfnResetFriendQuery)() = nullptr;
};
const SOrv7RankingWorld& GetRankingWorld();
void SetRankingWorld(const SOrv7RankingWorld& world);

class COrv7RankingTarget {
public:
  static constexpr float kTimeout = 120.0f;
  // 7: the board was not found (nor made, for an upload).
  enum : int32_t { kErrorNone = 0, kErrorDownloadTimeout = 6, kErrorBoardNotFound = 7, kErrorUploadTimeout = 9 };
  static constexpr int32_t kBadMode = static_cast<int32_t>(0x80000001u);
  static constexpr int32_t kNoBoard = static_cast<int32_t>(0x80000000u);

  COrv7RankingTarget() = default;
  virtual ~COrv7RankingTarget() = default;
  virtual int32_t GetTotalBoardNo() = 0;
  virtual int32_t GetKillRatioBoardNo() = 0;
  virtual int32_t Init() = 0;
  virtual void Cancel() = 0;
  virtual bool IsBusy() = 0;
  virtual void Reset(int32_t nClearError);
  virtual int32_t RequestAroundUserSingle(int32_t nKind, int32_t nValue) = 0;
  virtual int32_t RequestAroundUser(int32_t nKind, int32_t nValue, int32_t nCount) = 0;
  virtual int32_t RequestRange(int32_t nKind, int32_t nValue, int32_t nStart, int32_t nCount) = 0;
  virtual int32_t RequestFriends(int32_t nKind, int32_t nValue) = 0;
  virtual int32_t UpdateDownload(float fDelta) = 0;
  virtual void Poll() = 0;
  virtual int32_t RequestUpload(int32_t nMode);
  virtual int32_t UpdateUpload(float fDelta) = 0;
  virtual ORV::RANKING::SSteamDownloadData* GetDownloadData() = 0;
  virtual void GatherUploadData() {}

  int32_t GetLastError() const { return m_nLastError; }
  float GetElapsed() const { return m_fElapsed; }

protected:
  ORV::RANKING::CQueueStock<ORV::RANKING::SJob, 2> m_queue;
  float m_fElapsed = 0.0f;
  uint8_t m_bDownloadFailed = 0;
  int32_t m_nRangeStart = 0;
  int32_t m_nRangeCount = 0;
  int32_t m_nBoardEntries = 0;
  int32_t m_nUploadMode = 0;
  uint8_t m_bUploadFailed = 0;
  int32_t m_nLastError = 0;
  // Called by Reset: the adapter's own part (current jobs, download data).
  virtual void ResetJobs() {}
};

class COrv7SteamRankingAdapter : public COrv7RankingTarget {
public:
  static constexpr uint64_t kNoBoard = ~uint64_t{0};
  enum : int32_t { kCallWaiting = 0, kCallDone = 1, kCallFailed = 2 };

  COrv7SteamRankingAdapter();
  ~COrv7SteamRankingAdapter() override;
  int32_t GetTotalBoardNo() override { return 5; }
  int32_t GetKillRatioBoardNo() override { return 6; }
  int32_t Init() override { return 0; }
  void Cancel() override { m_nCancelState = 1; }
  bool IsBusy() override { return !CancelStep(); }
  int32_t RequestAroundUserSingle(int32_t nKind, int32_t nValue) override { return RequestAroundUser(nKind, nValue, 1); }
  int32_t RequestAroundUser(int32_t nKind, int32_t nValue, int32_t nCount) override;
  int32_t RequestRange(int32_t nKind, int32_t nValue, int32_t nStart, int32_t nCount) override;
  int32_t RequestFriends(int32_t nKind, int32_t nValue) override;
  int32_t UpdateDownload(float fDelta) override;
  void Poll() override {}
  int32_t RequestUpload(int32_t nMode) override;
  int32_t UpdateUpload(float fDelta) override;
  ORV::RANKING::SSteamDownloadData* GetDownloadData() override { return &m_download; }
  void GatherUploadData() override;

  int32_t GetDownloadState() const { return m_nDownloadState; }
  int32_t GetUploadState() const { return m_nUploadState; }
  const ORV::RANKING::SSteamUploadData& GetUploadData() const { return m_aUpload[0]; }
  const ORV::RANKING::SUploadRecord& GetUploadRecord() const { return m_aRecord[0]; }
  // The kill-ratio board's score of the tallies: (deaths ? kills / deaths : kills) x 10^7,
  // truncated, saturating at the 32-bit limits.
  static int32_t KillRatioScore(uint32_t uKills, uint32_t uDeaths);

protected:
  void ResetJobs() override;

private:
  bool CancelStep();
  bool TakeJob();
  bool BeginFind(bool bCreate);
  void BuildUploadRecord();
  void OnFind(LeaderboardFindResult_t* p, bool bIOFailure);
  void OnDownload(LeaderboardScoresDownloaded_t* p, bool bIOFailure);
  void OnUpload(LeaderboardScoreUploaded_t* p, bool bIOFailure);
  void TrimPage();

  ORV::RANKING::SJob m_aJobs[5] = {};
  int32_t m_nJobs = 0;
  int32_t m_nCancelState = 0;
  int32_t m_nDownloadState = 0;
  int32_t m_nUploadState = 0;
  ORV::RANKING::SSteamUploadData m_aUpload[16];
  ORV::RANKING::SUploadRecord m_aRecord[16] = {};
  float m_fLastUploadTime = 0.0f;
  ORV::RANKING::SSteamDownloadData m_download;
  uint64_t m_hBoard = kNoBoard;
  int32_t m_nCallResultState = 0;
  CCallResult<COrv7SteamRankingAdapter, LeaderboardFindResult_t> m_findResult;
  CCallResult<COrv7SteamRankingAdapter, LeaderboardScoresDownloaded_t> m_downloadResult;
  CCallResult<COrv7SteamRankingAdapter, LeaderboardScoreUploaded_t> m_uploadResult;
};

class COrv7Ranking {
public:
  static constexpr float kUploadSpacing = 20.0f;
  virtual ~COrv7Ranking();

  // The front end, made on first use; null when it cannot be made.
  static COrv7Ranking* GetInstance();
  // The front end if one exists (never makes one).
  static COrv7Ranking* Find();
  // 0 when the front end and its adapter exist; -1 (nothing kept) on failure.
  static int32_t Create();
  // The adapter factory (a test may install another; null restores the Steam adapter).
  using AdapterFactory = COrv7RankingTarget* (*)();
  static void SetAdapterFactory(AdapterFactory pfn);
  // The clock in seconds (null restores the global clock).
  static void SetClockSource(float (*pfn)());

  int32_t RequestAroundUser(const int32_t* pnIndex, const int32_t* pnNumber, const int32_t* pnCount);
  int32_t RequestRange(const int32_t* pnIndex, const int32_t* pnNumber, const int32_t* pnStart, const int32_t* pnCount);
  int32_t RequestFriends(const int32_t* pnIndex, const int32_t* pnNumber);
  // 1 busy, 0 finished, -1 failed or idle.
  int32_t UpdateDownload();
  // 0 accepted; -1 without an adapter or within 20 s of the last successful upload.
  int32_t RequestUpload(const int32_t* pnMode);
  // 1 busy, 0 finished or idle, -1 failed.
  int32_t UpdateUpload();
  int32_t GetLastError() const;
  ORV::RANKING::SSteamDownloadData* GetDownloadData() const;
  void Cancel();
  // 0 when there is nothing to release; 1 while the adapter is busy or when it was just freed.
  static int32_t Release();
  // Deletes the front end whatever its adapter is doing (the process's end, tests).
  static void Destroy();

  COrv7RankingTarget* GetAdapter() const { return m_pAdapter; }

private:
  COrv7Ranking() = default;
  static float Now();
  COrv7RankingTarget* m_pAdapter = nullptr;
  float m_fLastUploadDone = 0.0f;
  float m_fLastCallTime = 0.0f;
};
