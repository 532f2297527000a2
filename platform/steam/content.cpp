#include "steam/content.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "steam/sim.h"

namespace {

// Universe 1 (public), type 1 (individual), instance 1, account 1.
constexpr uint64_t kDefaultUserId = 0x0110000100000001ull;

std::mutex g_lock;
bool g_bUserSet = false;
uint64_t g_uUserId = kDefaultUserId;
bool g_bFolderSet = false;
std::string g_folder = "target";

void ReadEnvironment() {
  if (!g_bUserSet) {
    g_bUserSet = true;
    if (const char* p = std::getenv("ORV_STEAM_USER_ID")) {
      char* end = nullptr;
      const unsigned long long v = std::strtoull(p, &end, 0);
      if (end != p && *end == 0 && v != 0) g_uUserId = v;
    }
  }
  if (!g_bFolderSet) {
    g_bFolderSet = true;
    if (const char* p = std::getenv("ORV_STEAM_CONTENT_DIR")) {
      if (*p != 0 && std::strlen(p) < 200) g_folder = p;
    }
  }
}

class CSteamUserSim : public ISteamUser {
public:
  uint64_t GetSteamID() override {
    std::lock_guard<std::mutex> lock(g_lock);
    ReadEnvironment();
    return g_uUserId;
  }
};

CSteamUserSim g_user;

}  // namespace

ISteamUser* SteamUser() { return &g_user; }

const char* SteamContent_GetFolder() {
  std::lock_guard<std::mutex> lock(g_lock);
  ReadEnvironment();
  return g_folder.c_str();
}

namespace steamsim {
void SetUserId(uint64_t uId) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bUserSet = true;
  g_uUserId = uId;
}
void SetContentFolder(const char* pszFolder) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bFolderSet = true;
  g_folder = (pszFolder != nullptr && *pszFolder != 0 && std::strlen(pszFolder) < 200) ? pszFolder : "target";
}
}  // namespace steamsim
