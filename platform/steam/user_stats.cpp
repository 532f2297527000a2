#include "steam/user_stats.h"

#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_apps.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_user_stats.h"

namespace {

std::mutex g_mutex;
std::map<uint64_t, std::set<std::string>> g_achieved;
std::vector<std::string> g_names;
int g_nSetCalls = 0, g_nStoreCalls = 0;
bool g_bSetFails = false, g_bStoreFails = false;
EResult g_eStoreResult = k_EResultOK;

uint64_t User() { return SteamUser() != nullptr ? SteamUser()->GetSteamID() : 0; }

// Names are bounded like the platform's (the notice carries 128 bytes).
bool ValidName(const char* psz) { return psz != nullptr && psz[0] != 0 && std::strlen(psz) < 128; }

class CUserStats final : public ISteamUserStats {
public:
  bool SetAchievement(const char* pchName) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_nSetCalls;
    if (g_bSetFails || !ValidName(pchName)) return false;
    g_achieved[User()].insert(pchName);
    if (g_names.size() < 1024) g_names.push_back(pchName);
    m_pending[User()].push_back(pchName);
    return true;
  }
  bool GetAchievement(const char* pchName, bool* pbAchieved) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!ValidName(pchName) || pbAchieved == nullptr) return false;
    *pbAchieved = g_achieved[User()].count(pchName) != 0;
    return true;
  }
  bool ClearAchievement(const char* pchName) override {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!ValidName(pchName)) return false;
    g_achieved[User()].erase(pchName);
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
  void Reset() { m_pending.clear(); }

private:
  std::map<uint64_t, std::vector<std::string>> m_pending;
};

CUserStats g_stats;

}  // namespace

ISteamUserStats* SteamUserStats() { return steamsim::IsInitialised() ? &g_stats : nullptr; }

namespace steamsim {
void ResetUserStats() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_achieved.clear();
  g_names.clear();
  g_nSetCalls = g_nStoreCalls = 0;
  g_bSetFails = g_bStoreFails = false;
  g_eStoreResult = k_EResultOK;
  g_stats.Reset();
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
