/*
 * Downloads and uploads Steam leaderboard data through state machines that the game polls.
 * COrv7Ranking measures the time between calls and forwards requests to its adapter; the adapter
 * queues jobs and, for each one, finds the board and then transfers the entries or the score.
 * Steam's callbacks store their outcome in m_nCallResultState, which the next poll reads. The
 * polls answer 1 while running, 0 when finished and -1 on failure. Downloads and uploads share the
 * queue, the current job, the board handle and the elapsed time, so they are not independent of
 * each other.
 */
#include "save/platform/Ranking.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/Clock.h"
#include "file/ProfileRecord.h"
#include "save/Property.h"
#include "save/SaveProperty.h"
#include "save/progression/ProgressionWorld.h"
#include "save/progression/SavePropertyStats.h"
#include "steam/matchmaking.h"

using namespace ORV::RANKING;

namespace ORV::RANKING {

void SSteamLineData::Clear() {
  score = detail1 = detail2 = detail3 = detail4 = rank = detail0 = 0;
  std::memset(name, 0, sizeof(name));
  steamId = 0;
}

void SSteamDownloadData::Clear() {
  SDownloadData::Clear();
  for (SSteamLineData& l : lines) l.Clear();
  ownLine.Clear();
}

void SUploadData::Clear() {
  valid = recordKind = score = valueA = valueB = valueC = 0;
  kills = deaths = prevKills = prevDeaths = 0;
  resultA = resultB = 0;
  userId = 0;
  slotTeam = 0;
  memberFlag = 0;
  profileValue = 0;
}

// A kind outside 1 to 4 takes the first name instead of reading past the array. Kind 2 with number
// 5 gives "BOARD_KILL_RATIO_MS5". The text is the key Steam looks the board up by, so changing it
// leads to a different board.
void MakeBoardName(int32_t nKind, int32_t nNumber, char* pszOut, uint32_t nBytes) {
  static const char* const kNames[] = {"BOARD_NONE", "BOARD_TOTAL", "BOARD_KILL_RATIO", "BOARD_COOP",
                                       "BOARD_FREE_MISSION"};
  if (pszOut == nullptr || nBytes == 0) return;
  std::snprintf(pszOut, nBytes, "%s_MS%d", kNames[nKind >= 1 && nKind <= 4 ? nKind : 0], nNumber);
}

// The caller's board index has its own order: 2 is the free-mission board and 3 the co-op one, the
// reverse of the name list in MakeBoardName. BoardIndexOfKind is the inverse and must change with
// this one.
int32_t KindOfBoardIndex(int32_t nIndex) {
  switch (nIndex) {
    case 0: return kBoardTotal;
    case 1: return kBoardKillRatio;
    case 2: return kBoardFreeMission;
    case 3: return kBoardCoop;
    default: return kBoardNone;
  }
}

int32_t BoardIndexOfKind(int32_t nKind) {
  switch (nKind) {
    case kBoardTotal: return 0;
    case kBoardKillRatio: return 1;
    case kBoardCoop: return 3;
    case kBoardFreeMission: return 2;
    default: return -1;
  }
}

}  // namespace ORV::RANKING

namespace {
// The last rank of a range of nCount from nStart, kept within the rank numbers.
int32_t RangeLast(int32_t nStart, int32_t nCount) {
  // Added in 64 bits so the sum cannot overflow. Start 11 with count 10 gives 20; start 2147483640
  // with count 10 would give 2147483649 and is held at 2147483647.
  const int64_t n = static_cast<int64_t>(nStart) + nCount - 1;
  return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : static_cast<int32_t>(n);
}

// A set of optional hooks. Each use tests its pointer first and falls back to a default when it is
// null.
SOrv7RankingWorld g_world;

// An installed hook replaces the profile look-up entirely. On false the default path leaves *puId
// unwritten.
bool ProfileUserId(uint64_t* puId) {
  if (g_world.pfnProfileUserId) return g_world.pfnProfileUserId(puId);
  const SOrv7ProfileRecord* p = GetActiveProfileRecord();
  if (p == nullptr || p->pUser == nullptr || p->pUser->pUserId == nullptr) return false;
  *puId = *p->pUser->pUserId;
  return true;
}
int32_t ProfileValue() { return g_world.pfnProfileValue ? g_world.pfnProfileValue() : 0; }
bool InJoinedRoom() { return g_world.pfnInJoinedRoom && g_world.pfnInJoinedRoom(); }

// Copies a persona name into a line: at most 127 bytes, cut before a partial UTF-8 sequence.
void CopyName(char* pszOut, const char* pszIn) {
  // The output must have room for 128 bytes. Zeroing all of them supplies the terminator for the
  // copy of at most 127.
  std::memset(pszOut, 0, 128);
  if (pszIn == nullptr) return;
  size_t n = strnlen(pszIn, 127);
  if (n == 127) {
    // Steps back over continuation bytes to the last lead byte and compares the length it
    // announces with what fits. A three-byte character starting at offset 125 has only two bytes
    // inside the limit, so the name is cut to 125; one starting at 124 is kept whole.
    size_t k = n;
    while (k > 0 && (static_cast<uint8_t>(pszIn[k - 1]) & 0xC0) == 0x80) --k;
    if (k > 0 && static_cast<uint8_t>(pszIn[k - 1]) >= 0xC0) {
      const uint8_t lead = static_cast<uint8_t>(pszIn[k - 1]);
      const size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (n - (k - 1) < need) n = k - 1;
    }
  }
  std::memcpy(pszOut, pszIn, n);
}

COrv7Ranking* g_pRanking = nullptr;
COrv7Ranking::AdapterFactory g_pfnFactory = nullptr;
float (*g_pfnClock)() = nullptr;

// Yields null when memory runs out, which Create treats as a failed start.
COrv7RankingTarget* MakeSteamAdapter() { return new (std::nothrow) COrv7SteamRankingAdapter(); }

}  // namespace

const SOrv7RankingWorld& GetRankingWorld() { return g_world; }
void SetRankingWorld(const SOrv7RankingWorld& world) { g_world = world; }

// ---- the adapter base ----

void COrv7RankingTarget::Reset(int32_t nClearError) {
  m_queue.Clear();
  m_fElapsed = 0.0f;
  m_bDownloadFailed = 0;
  m_nRangeStart = m_nRangeCount = m_nBoardEntries = 0;
  if (nClearError == 1) m_nLastError = kErrorNone;
  ResetJobs();
}

// Picks the boards by the mission's ranking number. 10000 queues the total board and then the
// kill-ratio board; any other number from 1 up queues one board, co-op for mode 1 and free mission
// for mode 2. Below 1 nothing is queued.
int32_t COrv7RankingTarget::RequestUpload(int32_t nMode) {
  if (nMode != 1 && nMode != 2) return kBadMode;
  m_nUploadMode = nMode;
  const int32_t nMission = COrv7Property::GetInstance().GetPlayRecord().m_nMissionId;
  const int32_t nNumber = g_world.pfnRankingNumber ? g_world.pfnRankingNumber(nMission) : 0;
  if (nNumber == 10000) {
    m_queue.Push({1, kBoardTotal, kJobUpload, GetTotalBoardNo(), 0, 0});
    m_queue.Push({1, kBoardKillRatio, kJobUpload, GetKillRatioBoardNo(), 0, 0});
  } else if (nNumber < 1) {
    return kNoBoard;
  } else {
    m_queue.Push({1, nMode == 1 ? kBoardCoop : kBoardFreeMission, kJobUpload, nNumber, 0, 0});
  }
  // The values are captured now, at the request; the board look-up takes several polls, and the
  // stats could change meanwhile.
  GatherUploadData();
  return 0;
}

// ---- the Steam adapter ----

COrv7SteamRankingAdapter::COrv7SteamRankingAdapter() {
  for (SUploadRecord& r : m_aRecord) r = {};
}

COrv7SteamRankingAdapter::~COrv7SteamRankingAdapter() {
  // A pending Steam call holds a pointer to this object, so it is cancelled before the object goes
  // away.
  m_findResult.Cancel();
  m_downloadResult.Cancel();
  m_uploadResult.Cancel();
  if (g_world.pfnResetFriendQuery) g_world.pfnResetFriendQuery();
}

void COrv7SteamRankingAdapter::ResetJobs() {
  for (SJob& j : m_aJobs) j = {};
  m_nJobs = 0;
  m_download.Clear();
}

// Queues two jobs on the same board: the player's own entry first, then the page around it. The
// own line is kept apart from the page lines, so the second download does not erase it.
int32_t COrv7SteamRankingAdapter::RequestAroundUser(int32_t nKind, int32_t nValue, int32_t nCount) {
  Reset(1);
  m_nRangeCount = nCount;
  m_queue.Push({1, nKind, kJobOwn, nValue, 0, 0});
  m_queue.Push({1, nKind, kJobAroundUser, nValue, 0, 0});
  m_nDownloadState = 1;
  return 0;
}

int32_t COrv7SteamRankingAdapter::RequestRange(int32_t nKind, int32_t nValue, int32_t nStart, int32_t nCount) {
  Reset(1);
  // Stored after Reset, which has just zeroed both fields.
  m_nRangeStart = nStart;
  m_nRangeCount = nCount;
  m_queue.Push({1, nKind, kJobOwn, nValue, 0, 0});
  m_queue.Push({1, nKind, kJobRange, nValue, 0, 0});
  m_nDownloadState = 1;
  return 0;
}

int32_t COrv7SteamRankingAdapter::RequestFriends(int32_t nKind, int32_t nValue) {
  Reset(1);
  m_queue.Push({1, nKind, kJobOwn, nValue, 0, 0});
  m_queue.Push({1, nKind, kJobFriends, nValue, 0, 0});
  m_nDownloadState = 1;
  return 0;
}

// Takes two calls: the first only moves 1 to 8, the second drops the pending Steam calls, the
// queue and the elapsed time. Any other state has nothing to cancel and answers true at once.
bool COrv7SteamRankingAdapter::CancelStep() {
  switch (m_nCancelState) {
    case 1: m_nCancelState = 8; return false;
    case 8:
      m_nCancelState = m_nDownloadState = m_nUploadState = 0;
      m_findResult.Cancel();
      m_downloadResult.Cancel();
      m_uploadResult.Cancel();
      // Clears the elapsed time as well; otherwise the timeout test would fire again on the next
      // poll and the cancel would never end. The argument 0 keeps the error code.
      Reset(0);
      return true;
    default: return true;
  }
}

// Only one job is active at a time, always in m_aJobs[0]; the find, transfer and callback steps
// all read it from there.
bool COrv7SteamRankingAdapter::TakeJob() {
  const SJob* p = m_queue.Peek();
  if (p == nullptr) return false;
  m_aJobs[0] = *p;
  m_nJobs = 1;
  m_queue.Pop();
  return true;
}

// Takes the next job and looks its board up (made when missing, for an upload); false when the
// queue is empty. A look-up the platform refuses reads as "not found".
bool COrv7SteamRankingAdapter::BeginFind(bool bCreate) {
  if (!TakeJob()) return false;
  // The handle of the previous job is dropped first, so a failed look-up cannot send this job to
  // the wrong board.
  m_hBoard = kNoBoard;
  m_nCallResultState = kCallWaiting;
  char szName[64];
  MakeBoardName(m_aJobs[0].kind, m_aJobs[0].value, szName, sizeof szName);
  ISteamUserStats* pStats = SteamUserStats();
  SteamAPICall_t h = k_uAPICallInvalid;
  if (pStats != nullptr)
    h = bCreate ? pStats->FindOrCreateLeaderboard(szName, k_ELeaderboardSortMethodDescending, k_ELeaderboardDisplayTypeNumeric)
                : pStats->FindLeaderboard(szName);
  m_findResult.Set(h, this, &COrv7SteamRankingAdapter::OnFind);
  // No callback will come for an invalid handle, so the wait is ended here; the board is still
  // unset, and the next state takes that as not found.
  if (h == k_uAPICallInvalid) m_nCallResultState = kCallDone;
  return true;
}

// One poll runs one state: 1 take a job and find its board, 2 wait for the board, 3 to 5 ask for
// entries, 6 wait for them, 7 and 8 cancel, 9 report. State 6 returns to 1 for the next job.
int32_t COrv7SteamRankingAdapter::UpdateDownload(float fDelta) {
  m_fElapsed += fDelta;
  // The time limit covers the whole request, not a single call. States 7 and 8 are exempt so that
  // a cancel under way is not restarted.
  if (m_fElapsed >= kTimeout && m_nDownloadState != 7 && m_nDownloadState != 8) {
    m_bDownloadFailed = 1;
    m_nLastError = kErrorDownloadTimeout;
    m_nDownloadState = 7;
  }
  ISteamUserStats* pStats = SteamUserStats();
  const SJob& job = m_aJobs[0];
  // A call the platform refuses (handle 0) never answers: the download fails at once.
  auto Hold = [&](SteamAPICall_t h) {
    if (h == k_uAPICallInvalid) {
      m_bDownloadFailed = 1;
      m_nDownloadState = 9;
      return;
    }
    m_downloadResult.Set(h, this, &COrv7SteamRankingAdapter::OnDownload);
    m_nDownloadState = 6;
  };
  switch (m_nDownloadState) {
    case 0: return -1;
    // An empty queue is the normal end: after the last job this goes to 9, which answers 0 when
    // nothing failed.
    case 1: m_nDownloadState = BeginFind(false) ? 2 : 9; break;
    case 2:
      if (m_nCallResultState == kCallWaiting) break;
      if (m_hBoard == kNoBoard) {
        m_bDownloadFailed = 1;
        m_nLastError = kErrorBoardNotFound;
        m_nDownloadState = 9;
        break;
      }
      // The own entry and the page around the user share state 4, since both are asked for
      // relative to the user.
      m_nDownloadState = job.type == kJobRange ? 3 : job.type == kJobFriends ? 5 : 4;
      break;
    case 3:
      // Set to waiting before the call is made, so the result of the board look-up is not mistaken
      // for the answer to this one.
      m_nCallResultState = kCallWaiting;
      Hold(pStats ? pStats->DownloadLeaderboardEntries(m_hBoard, k_ELeaderboardDataRequestGlobal, m_nRangeStart,
                                                       RangeLast(m_nRangeStart, m_nRangeCount))
                  : k_uAPICallInvalid);
      break;
    case 4: {
      m_nCallResultState = kCallWaiting;
      int nFirst = 0, nLast = 0;
      if (job.type == kJobAroundUser) {
        // Offsets are relative to the user's own rank. A count of 10 gives -5 to 4 and a count of
        // 5 gives -2 to 2, both including the user; the own-entry job keeps 0 to 0.
        nFirst = -(m_nRangeCount / 2);
        nLast = m_nRangeCount - m_nRangeCount / 2 - 1;
      }
      Hold(pStats ? pStats->DownloadLeaderboardEntries(m_hBoard, k_ELeaderboardDataRequestGlobalAroundUser, nFirst, nLast)
                  : k_uAPICallInvalid);
      break;
    }
    case 5:
      m_nCallResultState = kCallWaiting;
      Hold(pStats ? pStats->DownloadLeaderboardEntries(m_hBoard, k_ELeaderboardDataRequestFriends, 0, 0)
                  : k_uAPICallInvalid);
      break;
    case 6:
      if (m_nCallResultState == kCallWaiting) break;
      if (m_nCallResultState == kCallDone) {
        m_nDownloadState = 1;
      } else {
        m_bDownloadFailed = 1;
        m_nDownloadState = 9;
      }
      break;
    case 7:
      m_nCancelState = 1;
      m_nDownloadState = 8;
      break;
    case 8:
      if (CancelStep()) {
        // CancelStep has just reset the failure flag and the state through Reset, so both are set
        // again here.
        m_bDownloadFailed = 1;
        m_nDownloadState = 9;
      }
      break;
    case 9:
      m_nDownloadState = 0;
      return m_bDownloadFailed ? -1 : 0;
    default: break;
  }
  return 1;
}

// Covers a null result and a board that does not exist alike: the handle stays unset and the
// waiting state reports the error.
void COrv7SteamRankingAdapter::OnFind(LeaderboardFindResult_t* p, bool) {
  m_nCallResultState = kCallDone;
  m_hBoard = p != nullptr && p->m_bLeaderboardFound ? p->m_hSteamLeaderboard : kNoBoard;
}

void COrv7SteamRankingAdapter::OnDownload(LeaderboardScoresDownloaded_t* p, bool) {
  m_nCallResultState = kCallDone;
  ISteamUserStats* pStats = SteamUserStats();
  m_nBoardEntries = pStats != nullptr ? pStats->GetLeaderboardEntryCount(m_hBoard) : 0;
  const SJob& job = m_aJobs[0];
  m_download.boardIndex = BoardIndexOfKind(job.kind);
  m_download.boardTotal = m_nBoardEntries;
  // Clamped to the number of lines the page can hold, so the loop below cannot write past the
  // array.
  const int32_t nReceived = p != nullptr ? std::clamp(p->m_cEntryCount, 0, SSteamDownloadData::kLines) : 0;
  m_download.lineCount = nReceived;
  // The page is cleared but ownLine is not, because it was filled by the job before this one.
  for (SSteamLineData& l : m_download.lines) l.Clear();
  if (m_nBoardEntries == 0 || pStats == nullptr) return;
  ISteamFriends* pFriends = SteamFriends();
  int32_t nFilled = 0;
  for (int32_t i = 0; i < nReceived; ++i) {
    LeaderboardEntry_t e{};
    int32_t d[16] = {};
    if (!pStats->GetDownloadedLeaderboardEntry(p->m_hSteamLeaderboardEntries, i, &e, d, 16)) break;
    // Details past what the entry holds stay 0.
    for (int32_t k = std::clamp(e.m_cDetails, 0, 16); k < 16; ++k) d[k] = 0;
    SSteamLineData& l = m_download.lines[i];
    l.rank = e.m_nGlobalRank;
    l.steamId = e.m_steamIDUser;
    CopyName(l.name, pFriends ? pFriends->GetFriendPersonaName(e.m_steamIDUser) : nullptr);
    switch (job.kind) {
      case kBoardTotal:
      case kBoardFreeMission:
        l.score = e.m_nScore, l.detail0 = d[0], l.detail1 = d[1], l.detail2 = d[2];
        break;
      case kBoardKillRatio: {
        const float f = static_cast<float>(e.m_nScore);
        // The score field holds the bits of a float for this board, not an integer, so a reader
        // must copy them back into a float. The stored score 15000000 becomes 15000000.0f; above
        // 16777216 the conversion may round.
        std::memcpy(&l.score, &f, 4);
        l.detail0 = d[0], l.detail1 = d[1], l.detail2 = d[2], l.detail3 = d[3], l.detail4 = d[4];
        break;
      }
      case kBoardCoop: l.score = e.m_nScore, l.detail0 = d[0], l.detail1 = d[1]; break;
      default: break;
    }
    ++nFilled;
  }
  // Replaces the count Steam announced with the number of entries actually read, so lines after a
  // failed read are not shown.
  m_download.lineCount = nFilled;
  if (job.type == kJobOwn) {
    // With no entry for the player, ownLine stays as Reset cleared it.
    if (nFilled > 0) m_download.ownLine = m_download.lines[0];
  } else if (job.type == kJobRange || job.type == kJobAroundUser) {
    TrimPage();
  }
}

// A page starts at a rank ending in 1 and ends at one ending in 0, unless it holds the board's
// last entry.
void COrv7SteamRankingAdapter::TrimPage() {
  SSteamDownloadData& d = m_download;
  if (d.lineCount <= 0) return;
  const int32_t r = d.lines[0].rank % 10;
  if (r != 1) {
    const int32_t k = r == 0 ? 1 : 11 - r;
    // When the cut would take the whole page, the head is left as it is.
    if (k > 0 && k < d.lineCount) {
      // Copies towards the front, so each line is read before it is overwritten; the k lines freed
      // at the end are then cleared.
      for (int32_t i = 0; i + k < d.lineCount; ++i) d.lines[i] = d.lines[i + k];
      for (int32_t i = d.lineCount - k; i < d.lineCount; ++i) d.lines[i].Clear();
      d.lineCount -= k;
    }
  }
  if (d.lineCount > 0) {
    const int32_t l = d.lines[d.lineCount - 1].rank;
    if (l != d.boardTotal) {
      const int32_t m = std::clamp(l % 10, 0, d.lineCount);
      for (int32_t i = d.lineCount - m; i < d.lineCount; ++i) d.lines[i].Clear();
      d.lineCount -= m;
    }
  }
}

// The state machine is armed only when the base accepted the request; a refused one leaves the
// state, the failure flag and the last error alone.
int32_t COrv7SteamRankingAdapter::RequestUpload(int32_t nMode) {
  const int32_t n = COrv7RankingTarget::RequestUpload(nMode);
  if (n == 0) {
    m_nLastError = kErrorNone;
    m_bUploadFailed = 0;
    m_nUploadState = 1;
  }
  return n;
}

void COrv7SteamRankingAdapter::GatherUploadData() {
  SSteamUploadData& u = m_aUpload[0];
  uint64_t uPlayer = 0;
  if (!ProfileUserId(&uPlayer)) return;
  const COrv7SavePropertyStats& stats = GetSaveRecord().GetStats();
  COrv7Property& property = COrv7Property::GetInstance();
  const COrv7SavePropertyStats::MissionRecord* pMission = stats.FindMissionRecord(property.GetPlayRecord().m_nMissionId);
  if (m_nUploadMode == 1) {
    for (int32_t i = 0; i < 16; ++i) {
      int32_t nStatus = 0;
      uint64_t uId = 0;
      uint8_t bFlag = 0;
      if (!g_world.pfnRoomMember || !g_world.pfnRoomMember(i, &nStatus, &uId, &bFlag)) continue;
      // The member's data is taken from the room slot that holds the local player. The slot number
      // matters further on: it also indexes the team and result tables.
      if (nStatus != 16 || uId != uPlayer) continue;
      u.Clear();
      u.valid = 1;
      u.userId = uId;
      u.slotTeam = stats.m_anTeam[i];
      u.memberFlag = bFlag;
      u.profileValue = ProfileValue();
      const int32_t nRule = stats.GetSnapshotRule();
      if (nRule == 1 || nRule == 2 || nRule == 4) {
        u.recordKind = 1;
        u.score = u.valueA = stats.GetStat(4008);
        u.valueB = stats.GetStat(4009);
        u.valueC = stats.GetResult(i, 8);
        u.kills = static_cast<uint32_t>(stats.GetStat(4001));
        u.deaths = static_cast<uint32_t>(stats.GetStat(4002));
        u.prevKills = static_cast<uint32_t>(stats.GetStat(4011));
        u.prevDeaths = static_cast<uint32_t>(stats.GetStat(4012));
        u.resultA = stats.GetResult(i, 2);
        u.resultB = stats.GetResult(i, 3);
      } else if (nRule == 3) {
        u.recordKind = 2;
        int64_t s = 0;
        // Summed in 64 bits and then clamped, as sixteen 32-bit values can exceed the 32-bit
        // range.
        for (int32_t k = 0; k < 16; ++k) s += stats.GetResult(k, 9);
        const int32_t nSum = static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, INT32_MAX));
        // Uploads the better of this play and the saved best, each with the aircraft it was
        // reached with. A sum of 12000 against a best of 15000 uploads 15000 and the recorded
        // aircraft; an equal sum uses the current one.
        if (pMission != nullptr && nSum < pMission->nBestTeamScore) {
          u.score = pMission->nBestTeamScore;
          u.valueA = pMission->nBestTeamScoreAircraft;
        } else {
          u.score = nSum;
          u.valueA = COrv7Property::GetPlayerAircraftId();
        }
      }
      break;
    }
  } else if (m_nUploadMode == 2) {
    u.Clear();
    u.valid = 1;
    u.userId = uPlayer;
    // There is no room member to take the flag from in this mode, and BuildUploadRecord ignores
    // data whose flag is 0.
    u.memberFlag = 1;
    u.profileValue = ProfileValue();
    u.recordKind = 3;
    const int32_t s = stats.GetResult(0, 9);
    if (pMission != nullptr && s < pMission->nBestScore) {
      u.score = pMission->nBestScore;
      u.valueA = pMission->nBestScoreAircraft;
      u.valueB = pMission->nBestScoreLevel;
    } else {
      u.score = s;
      const int32_t nAircraft = COrv7Property::GetPlayerAircraftId();
      const auto& pw = GetProgressionWorld();
      // For category 5 the second aircraft is recorded instead, because BuildUploadRecord sends
      // nothing for a free mission whose aircraft is of that category.
      const bool bBomber = pw.pfnAircraftCategory && pw.pfnAircraftCategory(nAircraft) == 5;
      u.valueA = bBomber ? COrv7Property::GetSecondAircraftId() : nAircraft;
      u.valueB = property.GetMissionLevel();
    }
  }
}

// Turns the ratio into an integer with seven decimals, since Steam scores are 32-bit integers. 7
// and 3 give 23333333. With b at 0 the ratio is a itself, so 215 and 0 would give 2150000000 and
// is capped at 2147483647 before the cast could overflow.
int32_t COrv7SteamRankingAdapter::KillRatioScore(uint32_t a, uint32_t b) {
  const long double ratio = b != 0 ? static_cast<long double>(a) / static_cast<long double>(b) : static_cast<long double>(a);
  const long double v = std::trunc(ratio * 10000000.0L);
  if (v >= 2147483647.0L) return 2147483647;
  return static_cast<int32_t>(v);
}

void COrv7SteamRankingAdapter::BuildUploadRecord() {
  SUploadRecord& r = m_aRecord[0];
  // A user id of 0 means there is nothing to send. Every branch below that fills the record sets
  // it, and UpdateUpload skips the job when it is still 0.
  r.userId = 0;
  r.detailCount = 0;
  const SSteamUploadData& u = m_aUpload[0];
  for (int32_t j = 0; j < m_nJobs; ++j) {
    SJob& job = m_aJobs[j];
    if (job.state != 1) continue;
    if (u.valid && u.memberFlag != 0) {
      switch (job.kind) {
        case kBoardTotal:
          if (u.valueC != 0) {
            r.userId = u.userId;
            r.score = u.score;
            r.details[0] = u.profileValue;
            // Read as unsigned and capped, so a value past the signed range goes up as 2147483647
            // and not as a negative number.
            r.details[1] = static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(u.valueB), 2147483647u));
            r.details[2] = u.valueC;
            r.detailCount = 3;
          }
          break;
        case kBoardKillRatio: {
          const uint32_t a = u.kills, b = u.deaths;
          // Needs at least 10 kills and deaths together, and a change since the previous values. 6
          // and 4 qualify and give 15000000; 6 and 3 do not.
          if (static_cast<uint32_t>(a + b) >= 10 && (a != u.prevKills || b != u.prevDeaths)) {
            r.userId = u.userId;
            r.score = KillRatioScore(a, b);
            r.details[0] = u.profileValue;
            r.details[1] = static_cast<int32_t>(a);
            r.details[2] = static_cast<int32_t>(b);
            r.details[3] = static_cast<int32_t>(u.prevKills);
            r.details[4] = static_cast<int32_t>(u.prevDeaths);
            r.detailCount = 5;
          }
          break;
        }
        case kBoardCoop:
          r.userId = u.userId;
          r.score = u.score;
          r.details[0] = u.profileValue;
          r.details[1] = u.valueA;
          r.detailCount = 2;
          break;
        case kBoardFreeMission: {
          const auto& pw = GetProgressionWorld();
          if (!(pw.pfnAircraftCategory && pw.pfnAircraftCategory(u.valueA) == 5)) {
            r.userId = u.userId;
            r.score = u.score;
            r.details[0] = u.profileValue;
            r.details[1] = u.valueA;
            r.details[2] = u.valueB;
            r.detailCount = 3;
          }
          break;
        }
        default: break;
      }
    }
    job.state = 4;
  }
}

// Polled like UpdateDownload: 1 and 2 find or create the board, 3 builds the record, 4 sends it, 5
// waits, 6 marks a failure, 7 and 8 cancel, 9 reports. A sent or skipped job returns to 1 for the
// next.
int32_t COrv7SteamRankingAdapter::UpdateUpload(float fDelta) {
  m_fElapsed += fDelta;
  if (m_fElapsed >= kTimeout && m_nUploadState != 7 && m_nUploadState != 8) {
    m_nLastError = kErrorUploadTimeout;
    m_nUploadState = 7;
  }
  ISteamUserStats* pStats = SteamUserStats();
  switch (m_nUploadState) {
    case 0: return 0;
    case 1: m_nUploadState = BeginFind(true) ? 2 : 9; break;
    case 2:
      if (m_nCallResultState == kCallWaiting) break;
      if (m_hBoard != kNoBoard) {
        m_nUploadState = 3;
      } else {
        m_nLastError = kErrorBoardNotFound;
        m_nUploadState = 6;
      }
      break;
    case 3:
      BuildUploadRecord();
      m_nUploadState = 4;
      break;
    case 4: {
      // The free-mission board is the one that needs no session.
      if (m_aJobs[0].kind != kBoardFreeMission && !InJoinedRoom()) {
        // Outside a session nothing can be uploaded: a failure, not a finished upload.
        m_bUploadFailed = 1;
        m_nUploadState = 9;
        break;
      }
      const SUploadRecord& r = m_aRecord[0];
      if (r.userId == 0) {
        // Nothing to send for this board is not a failure; the next job is tried.
        m_nUploadState = 1;
        break;
      }
      m_nCallResultState = kCallWaiting;
      // Steam replaces the stored entry only when the new score is better, so sending a lower one
      // does no harm.
      const SteamAPICall_t h =
          pStats ? pStats->UploadLeaderboardScore(m_hBoard, k_ELeaderboardUploadScoreMethodKeepBest, r.score, r.details,
                                                  std::clamp(r.detailCount, 0, SUploadRecord::kDetails))
                 : k_uAPICallInvalid;
      m_uploadResult.Set(h, this, &COrv7SteamRankingAdapter::OnUpload);
      m_nUploadState = h != k_uAPICallInvalid ? 5 : 6;
      break;
    }
    case 5:
      if (m_nCallResultState == kCallDone) m_nUploadState = 1;
      else if (m_nCallResultState == kCallFailed) m_nUploadState = 6;
      break;
    case 6:
      m_bUploadFailed = 1;
      m_nUploadState = 9;
      break;
    case 7:
      m_nCancelState = 1;
      m_nUploadState = 8;
      break;
    case 8:
      if (CancelStep()) {
        m_bUploadFailed = 1;
        m_nUploadState = 9;
      }
      break;
    case 9:
      m_nUploadState = 0;
      return m_bUploadFailed ? -1 : 0;
    default: break;
  }
  return 1;
}

void COrv7SteamRankingAdapter::OnUpload(LeaderboardScoreUploaded_t* p, bool) {
  // A null result counts as failed, and state 5 then ends the upload through state 6.
  m_nCallResultState = p != nullptr && p->m_bSuccess == 1 ? kCallDone : kCallFailed;
}

// ---- the front end ----

COrv7Ranking::~COrv7Ranking() { delete m_pAdapter; }

float COrv7Ranking::Now() {
  return g_pfnClock ? g_pfnClock() : static_cast<float>(ORV::CGlobalTimer::GetInstance().GetTime());
}

void COrv7Ranking::SetAdapterFactory(AdapterFactory pfn) { g_pfnFactory = pfn; }
void COrv7Ranking::SetClockSource(float (*pfn)()) { g_pfnClock = pfn; }

// Builds the instance and its adapter together. If the adapter cannot be made or its Init answers
// below 0, both are deleted, so a later call starts afresh. With an adapter already in place it
// changes nothing and answers 0.
int32_t COrv7Ranking::Create() {
  if (g_pRanking == nullptr) {
    g_pRanking = new (std::nothrow) COrv7Ranking();
    if (g_pRanking == nullptr) return -1;
  }
  if (g_pRanking->m_pAdapter == nullptr) {
    COrv7RankingTarget* p = (g_pfnFactory ? g_pfnFactory : MakeSteamAdapter)();
    int32_t n = p != nullptr ? p->Init() : -1;
    if (p != nullptr && n < 0) p->Cancel();
    if (p == nullptr || n < 0) {
      delete p;
      delete g_pRanking;
      g_pRanking = nullptr;
      return -1;
    }
    g_pRanking->m_pAdapter = p;
  }
  return 0;
}

// Tries Create again whenever the instance or its adapter is absent, and may still answer null, so
// the caller must check. Find returns the pointer without creating anything.
COrv7Ranking* COrv7Ranking::GetInstance() {
  if (g_pRanking == nullptr || g_pRanking->m_pAdapter == nullptr) Create();
  return g_pRanking;
}

COrv7Ranking* COrv7Ranking::Find() { return g_pRanking; }

int32_t COrv7Ranking::RequestAroundUser(const int32_t* pnIndex, const int32_t* pnNumber, const int32_t* pnCount) {
  // Restarts the time measurement, so the first poll counts from this request. Without it, the
  // idle time since the last call would be charged against the timeout.
  m_fLastCallTime = Now();
  if (m_pAdapter == nullptr || !pnIndex || !pnNumber || !pnCount) return -1;
  return m_pAdapter->RequestAroundUser(KindOfBoardIndex(*pnIndex), *pnNumber, *pnCount);
}

int32_t COrv7Ranking::RequestRange(const int32_t* pnIndex, const int32_t* pnNumber, const int32_t* pnStart,
                                   const int32_t* pnCount) {
  m_fLastCallTime = Now();
  if (m_pAdapter == nullptr || !pnIndex || !pnNumber || !pnStart || !pnCount) return -1;
  return m_pAdapter->RequestRange(KindOfBoardIndex(*pnIndex), *pnNumber, *pnStart, *pnCount);
}

int32_t COrv7Ranking::RequestFriends(const int32_t* pnIndex, const int32_t* pnNumber) {
  m_fLastCallTime = Now();
  if (m_pAdapter == nullptr || !pnIndex || !pnNumber) return -1;
  return m_pAdapter->RequestFriends(KindOfBoardIndex(*pnIndex), *pnNumber);
}

int32_t COrv7Ranking::UpdateDownload() {
  if (m_pAdapter == nullptr) return -1;
  const float fNow = Now();
  // The adapter adds up these differences; it has no clock of its own.
  const int32_t n = m_pAdapter->UpdateDownload(fNow - m_fLastCallTime);
  m_fLastCallTime = fNow;
  return n;
}

int32_t COrv7Ranking::RequestUpload(const int32_t* pnMode) {
  if (m_pAdapter == nullptr || pnMode == nullptr) return -1;
  const float fNow = Now();
  // A stored time of 0 means no upload has finished yet, so the first request is not held back by
  // the spacing.
  if (m_fLastUploadDone != 0.0f && fNow - m_fLastUploadDone < kUploadSpacing) return -1;
  m_pAdapter->RequestUpload(*pnMode);
  m_fLastCallTime = fNow;
  return 0;
}

int32_t COrv7Ranking::UpdateUpload() {
  if (m_pAdapter == nullptr) return -1;
  const float fNow = Now();
  const int32_t n = m_pAdapter->UpdateUpload(fNow - m_fLastCallTime);
  m_fLastCallTime = fNow;
  // An upload that ends in -1 does not move this time, so a new attempt need not wait for the
  // spacing.
  if (n == 0 && m_pAdapter->GetLastError() == 0) m_fLastUploadDone = fNow;
  return n;
}

int32_t COrv7Ranking::GetLastError() const { return m_pAdapter ? m_pAdapter->GetLastError() : 0; }

ORV::RANKING::SSteamDownloadData* COrv7Ranking::GetDownloadData() const {
  return m_pAdapter ? m_pAdapter->GetDownloadData() : nullptr;
}

void COrv7Ranking::Cancel() {
  if (m_pAdapter) m_pAdapter->Cancel();
}

// Deletes at once, even with a transfer running; the adapter's destructor cancels the pending
// Steam calls.
void COrv7Ranking::Destroy() {
  delete g_pRanking;
  g_pRanking = nullptr;
}

// Meant to be called repeatedly: it answers 1 while the adapter is busy and also on the call that
// deletes the instance, then 0 once nothing is left.
int32_t COrv7Ranking::Release() {
  if (g_pRanking == nullptr || g_pRanking->m_pAdapter == nullptr) return 0;
  if (!g_pRanking->m_pAdapter->IsBusy()) {
    delete g_pRanking;
    g_pRanking = nullptr;
  }
  return 1;
}
