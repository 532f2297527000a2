#include "steam/user_stats.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_apps.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_storage.h"
#include "steam/sim_user_stats.h"

namespace {

std::mutex g_mutex;
std::map<uint64_t, std::set<std::string>> g_achieved;
std::vector<std::string> g_names;
int g_nSetCalls = 0, g_nStoreCalls = 0;
bool g_bSetFails = false, g_bStoreFails = false;
EResult g_eStoreResult = k_EResultOK;

// Leaderboards: one back end for every simulated user.
struct SBoardEntry {
  uint64_t uUser;
  int32_t nScore;
  std::vector<int32_t> details;
};
struct SBoard {
  std::string name;
  ELeaderboardSortMethod eSort;
  std::vector<SBoardEntry> entries;  // in rank order
};
struct SDownload {
  SteamLeaderboardEntries_t hEntries;
  std::vector<SBoardEntry> entries;
  std::vector<int32_t> ranks;
};
constexpr size_t kMaxBoards = 1024;
constexpr size_t kMaxEntries = 100000;
constexpr size_t kMaxDownloads = 16;  // the oldest kept download goes first
constexpr int kMaxDownloadEntries = 5001;
std::vector<SBoard> g_boards;  // handle = index + 1
std::deque<SDownload> g_downloads;
SteamLeaderboardEntries_t g_nNextEntries = 1;
steamsim::ELeaderboardFault g_eBoardFault = steamsim::kBoardFaultNone;
int g_nUploads = 0, g_nDownloads = 0;

bool ValidBoardName(const char* psz) { return psz != nullptr && psz[0] != 0 && std::strlen(psz) < 128; }

SBoard* BoardOf(SteamLeaderboard_t h) { return h >= 1 && h <= g_boards.size() ? &g_boards[size_t(h - 1)] : nullptr; }

SteamLeaderboard_t FindBoard(const char* psz) {
  for (size_t i = 0; i < g_boards.size(); ++i)
    if (g_boards[i].name == psz) return i + 1;
  return 0;
}

SteamLeaderboard_t MakeBoard(const char* psz, ELeaderboardSortMethod eSort) {
  if (const SteamLeaderboard_t h = FindBoard(psz)) return h;
  if (g_boards.size() >= kMaxBoards) return 0;
  g_boards.push_back({psz, eSort, {}});
  return g_boards.size();
}

bool Better(const SBoard& b, int32_t nNew, int32_t nOld) {
  return b.eSort == k_ELeaderboardSortMethodAscending ? nNew < nOld : nNew > nOld;
}

// Puts the user's entry in its place; an equal score ranks after the entries already there.
// False when the board is full.
bool PlaceEntry(SBoard& b, SBoardEntry e) {
  auto it = std::find_if(b.entries.begin(), b.entries.end(), [&](const SBoardEntry& x) { return x.uUser == e.uUser; });
  if (it != b.entries.end()) b.entries.erase(it);
  else if (b.entries.size() >= kMaxEntries) return false;
  auto pos = std::find_if(b.entries.begin(), b.entries.end(), [&](const SBoardEntry& x) { return Better(b, e.nScore, x.nScore); });
  b.entries.insert(pos, std::move(e));
  return true;
}

uint64_t User() { return SteamUser() != nullptr ? SteamUser()->GetSteamID() : 0; }

// Names are bounded like the platform's (the notice carries 128 bytes).
bool ValidName(const char* psz) { return psz != nullptr && psz[0] != 0 && std::strlen(psz) < 128; }

// A user's achievements are kept in the storage folder (steamsim::KeptStatsFile), one name a line,
// so that a later process finds them: read when the user's set is first used, written whole after
// each change. ResetUserStats keeps them in memory only (tests), until SetUserStatsKept.
bool g_bKept = true;
std::set<uint64_t> g_read;
constexpr size_t kMaxKeptBytes = 256 * 1024;
constexpr size_t kMaxKeptNames = 1024;

std::string KeptPath(uint64_t uUser) { return steamsim::KeptStatsFile(static_cast<uint32_t>(uUser & 0xFFFFFFFFu)); }

// A file that is too long or holds bad lines keeps what its good lines name.
void ReadKeptLocked(uint64_t uUser) {
  if (!g_bKept || !g_read.insert(uUser).second) return;
  const std::string path = KeptPath(uUser);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (static_cast<uint64_t>(st.st_size) > kMaxKeptBytes) {
    std::fprintf(stderr, "[steam] achievements of user %u: %s is too long, not read\n",
                 static_cast<unsigned>(uUser & 0xFFFFFFFFu), path.c_str());
    return;
  }
  std::ifstream in(path, std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::set<std::string>& achieved = g_achieved[uUser];
  size_t nRead = 0;
  for (size_t at = 0; at < all.size() && nRead < kMaxKeptNames;) {
    size_t end = all.find('\n', at);
    if (end == std::string::npos) end = all.size();
    const std::string name = all.substr(at, end - at);
    if (ValidName(name.c_str()) && name.find('\0') == std::string::npos) {
      achieved.insert(name);
      ++nRead;
    }
    at = end + 1;
  }
  std::fprintf(stderr, "[steam] achievements of user %u: %zu read\n", static_cast<unsigned>(uUser & 0xFFFFFFFFu), nRead);
}

// Whole or nothing: the names go to a staging file that then replaces the kept one.
void WriteKeptLocked(uint64_t uUser) {
  if (!g_bKept) return;
  const std::string path = KeptPath(uUser);
  if (path.empty()) return;
  const std::string staging = path + ".new";
  {
    std::ofstream out(staging, std::ios::binary | std::ios::trunc);
    for (const std::string& name : g_achieved[uUser]) out << name << '\n';
    if (!out) return;
  }
  std::rename(staging.c_str(), path.c_str());
}

class CUserStats final : public ISteamUserStats {
public:
  bool SetAchievement(const char* pchName) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_nSetCalls;
    if (g_bSetFails || !ValidName(pchName)) return false;
    ReadKeptLocked(User());
    if (g_achieved[User()].insert(pchName).second) WriteKeptLocked(User());
    if (g_names.size() < 1024) g_names.push_back(pchName);
    m_pending[User()].push_back(pchName);
    return true;
  }
  bool GetAchievement(const char* pchName, bool* pbAchieved) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!ValidName(pchName) || pbAchieved == nullptr) return false;
    ReadKeptLocked(User());
    *pbAchieved = g_achieved[User()].count(pchName) != 0;
    return true;
  }
  bool ClearAchievement(const char* pchName) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!ValidName(pchName)) return false;
    ReadKeptLocked(User());
    if (g_achieved[User()].erase(pchName) != 0) WriteKeptLocked(User());
    return true;
  }
  bool StoreStats() override {
    std::vector<std::string> names;
    EResult e;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      ++g_nStoreCalls;
      if (g_bStoreFails) return false;
      names.swap(m_pending[User()]);
      e = g_eStoreResult;
    }
    const uint64_t uUser = User();
    UserStatsStored_t stored{steamsim::kAppId, e};
    steamsim::PostCallback(uUser, UserStatsStored_t::k_iCallback, &stored, sizeof stored);
    if (e == k_EResultOK)
      for (const std::string& s : names) {
        UserAchievementStored_t a{};
        a.m_nGameID = steamsim::kAppId;
        std::memcpy(a.m_rgchAchievementName, s.c_str(), s.size() + 1);
        steamsim::PostCallback(uUser, UserAchievementStored_t::k_iCallback, &a, sizeof a);
      }
    return true;
  }
  SteamAPICall_t FindOrCreateLeaderboard(const char* pchName, ELeaderboardSortMethod eSort,
                                         ELeaderboardDisplayType) override {
    return Find(pchName, true, eSort);
  }
  SteamAPICall_t FindLeaderboard(const char* pchName) override {
    return Find(pchName, false, k_ELeaderboardSortMethodDescending);
  }
  int GetLeaderboardEntryCount(SteamLeaderboard_t hBoard) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    const SBoard* b = BoardOf(hBoard);
    return b != nullptr ? int(b->entries.size()) : 0;
  }
  SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t hBoard, ELeaderboardDataRequest eRequest, int nStart,
                                            int nEnd) override {
    LeaderboardScoresDownloaded_t r{};
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      ++g_nDownloads;
      const SBoard* b = BoardOf(hBoard);
      if (b == nullptr || g_eBoardFault == steamsim::kDownloadFails) return k_uAPICallInvalid;
      const int nCount = int(b->entries.size());
      std::fprintf(stderr, "[steam] leaderboard download of %s\n", b->name.c_str());
      int nFirst = 1, nLast = 0;  // ranks, inclusive
      std::vector<int> picked;
      if (eRequest == k_ELeaderboardDataRequestFriends) {
        std::vector<uint64_t> who{User()};
        if (ISteamFriends* f = SteamFriends())
          for (int i = 0, n = std::min(f->GetFriendCount(0xFFFF), 1000); i < n; ++i) who.push_back(f->GetFriendByIndex(i, 0xFFFF));
        for (int i = 0; i < nCount; ++i)
          if (std::find(who.begin(), who.end(), b->entries[size_t(i)].uUser) != who.end()) picked.push_back(i + 1);
      } else {
        if (eRequest == k_ELeaderboardDataRequestGlobalAroundUser) {
          int nRank = 0;
          for (int i = 0; i < nCount; ++i)
            if (b->entries[size_t(i)].uUser == User()) nRank = i + 1;
          // Near either end the window keeps its size, shifted inside the board.
          if (nRank != 0 && nStart <= nEnd) {
            int64_t a = int64_t(nRank) + nStart, z = int64_t(nRank) + nEnd;
            if (a < 1) z += 1 - a, a = 1;
            if (z > nCount) a -= z - nCount, z = nCount;
            nFirst = int(std::max<int64_t>(1, a));
            nLast = int(z);
          }
        } else {
          nFirst = std::max(1, nStart);
          nLast = std::min(nCount, nEnd);
        }
        for (int k = nFirst; k <= nLast && int(picked.size()) < kMaxDownloadEntries; ++k) picked.push_back(k);
      }
      SDownload d{g_nNextEntries++, {}, {}};
      for (int k : picked) {
        d.entries.push_back(b->entries[size_t(k - 1)]);
        d.ranks.push_back(k);
      }
      r = {hBoard, d.hEntries, int(d.entries.size())};
      if (g_downloads.size() >= kMaxDownloads) g_downloads.pop_front();
      g_downloads.push_back(std::move(d));
    }
    return Answer(&r, sizeof r, LeaderboardScoresDownloaded_t::k_iCallback);
  }
  bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t hEntries, int index, LeaderboardEntry_t* pEntry,
                                     int32_t* pDetails, int cDetailsMax) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const SDownload& d : g_downloads) {
      if (d.hEntries != hEntries) continue;
      if (index < 0 || size_t(index) >= d.entries.size()) break;
      const SBoardEntry& e = d.entries[size_t(index)];
      const int nCopy = pDetails != nullptr ? std::clamp(cDetailsMax, 0, int(e.details.size())) : 0;
      if (pEntry != nullptr) *pEntry = {e.uUser, d.ranks[size_t(index)], e.nScore, int32_t(e.details.size()), 0};
      for (int i = 0; i < nCopy; ++i) pDetails[i] = e.details[size_t(i)];
      return true;
    }
    if (pEntry != nullptr) *pEntry = {};
    return false;
  }
  SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t hBoard, ELeaderboardUploadScoreMethod eMethod, int32_t nScore,
                                        const int32_t* pDetails, int cDetails) override {
    LeaderboardScoreUploaded_t r{};
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      ++g_nUploads;
      SBoard* b = BoardOf(hBoard);
      if (b == nullptr || g_eBoardFault == steamsim::kUploadHandleZero || cDetails < 0 ||
          cDetails > k_cLeaderboardDetailsMax || (cDetails > 0 && pDetails == nullptr))
        return k_uAPICallInvalid;
      r.m_hSteamLeaderboard = hBoard;
      r.m_nScore = nScore;
      std::fprintf(stderr, "[steam] leaderboard upload to %s: score %d, %d details\n", b->name.c_str(), nScore, cDetails);
      if (g_eBoardFault != steamsim::kUploadUnsuccessful) {
        auto it = std::find_if(b->entries.begin(), b->entries.end(), [](const SBoardEntry& x) { return x.uUser == User(); });
        const int nOld = it != b->entries.end() ? int(it - b->entries.begin()) + 1 : 0;
        const bool bKeep = nOld != 0 && eMethod == k_ELeaderboardUploadScoreMethodKeepBest && !Better(*b, nScore, it->nScore);
        r.m_bSuccess = 1;
        if (!bKeep) r.m_bSuccess = PlaceEntry(*b, {User(), nScore, std::vector<int32_t>(pDetails, pDetails + cDetails)}) ? 1 : 0;
        r.m_bScoreChanged = !bKeep && r.m_bSuccess ? 1 : 0;
        r.m_nGlobalRankPrevious = nOld;
        for (size_t i = 0; i < b->entries.size(); ++i)
          if (b->entries[i].uUser == User()) r.m_nGlobalRankNew = int(i) + 1;
      }
    }
    return Answer(&r, sizeof r, LeaderboardScoreUploaded_t::k_iCallback);
  }
  void Reset() { m_pending.clear(); }

private:
  SteamAPICall_t Find(const char* pchName, bool bCreate, ELeaderboardSortMethod eSort) {
    LeaderboardFindResult_t r{};
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      if (!ValidBoardName(pchName)) return k_uAPICallInvalid;
      if (g_eBoardFault != steamsim::kBoardNotFound) r.m_hSteamLeaderboard = bCreate ? MakeBoard(pchName, eSort) : FindBoard(pchName);
      r.m_bLeaderboardFound = r.m_hSteamLeaderboard != 0 ? 1 : 0;
    }
    return Answer(&r, sizeof r, LeaderboardFindResult_t::k_iCallback);
  }
  static SteamAPICall_t Answer(const void* p, uint32_t n, int iCallback) {
    const SteamAPICall_t h = steamsim::NewCall();
    steamsim::PostCallResult(User(), h, iCallback, p, n);
    return h;
  }
  std::map<uint64_t, std::vector<std::string>> m_pending;
};

CUserStats g_stats;

}  // namespace

ISteamUserStats* SteamUserStats() { return steamsim::IsInitialised() ? &g_stats : nullptr; }

namespace steamsim {
void ResetUserStats() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_achieved.clear();
  g_read.clear();
  g_bKept = false;
  g_names.clear();
  g_nSetCalls = g_nStoreCalls = 0;
  g_bSetFails = g_bStoreFails = false;
  g_eStoreResult = k_EResultOK;
  g_stats.Reset();
  g_boards.clear();
  g_downloads.clear();
  g_eBoardFault = kBoardFaultNone;
  g_nUploads = g_nDownloads = 0;
}
void SetLeaderboardFault(ELeaderboardFault eFault) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_eBoardFault = eFault;
}
void SetLeaderboardEntry(const char* pszBoard, uint64_t uUser, int32_t nScore, const int32_t* pDetails, int nDetails) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (!ValidBoardName(pszBoard)) return;
  SBoard* b = BoardOf(MakeBoard(pszBoard, k_ELeaderboardSortMethodDescending));
  nDetails = std::clamp(nDetails, 0, k_cLeaderboardDetailsMax);
  if (b != nullptr) PlaceEntry(*b, {uUser, nScore, pDetails ? std::vector<int32_t>(pDetails, pDetails + nDetails) : std::vector<int32_t>()});
}
std::vector<LeaderboardEntrySim> LeaderboardEntries(const char* pszBoard) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<LeaderboardEntrySim> out;
  if (!ValidBoardName(pszBoard)) return out;
  if (const SBoard* b = BoardOf(FindBoard(pszBoard)))
    for (const SBoardEntry& e : b->entries) out.push_back({e.uUser, e.nScore, e.details});
  return out;
}
std::vector<std::string> LeaderboardNames() {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> out;
  for (const SBoard& b : g_boards) out.push_back(b.name);
  return out;
}
int LeaderboardUploads() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_nUploads;
}
int LeaderboardDownloads() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_nDownloads;
}
void SetUserStatsKept(bool b) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bKept = b;
  g_read.clear();
}
void SetAchievementFails(bool b) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bSetFails = b;
}
void SetStoreStatsFails(bool b) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bStoreFails = b;
}
void SetStoreResult(EResult e) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_eStoreResult = e;
}
int SetAchievementCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_nSetCalls;
}
int StoreStatsCalls() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_nStoreCalls;
}
const char* SetAchievementName(int n) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return n >= 0 && n < int(g_names.size()) ? g_names[size_t(n)].c_str() : "";
}
}  // namespace steamsim
