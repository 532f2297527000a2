#include "steam/apps.h"
#include "steam/voice.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include "steam/avatars.h"
#include "steam/sim.h"
#include "steam/sim_apps.h"

namespace {

std::mutex g_mutex;
bool g_bNull = false;
bool g_bSet = false;
std::string g_language;
std::atomic<int> g_nCalls{0};

class CApps final : public ISteamApps {
public:
  const char* GetCurrentGameLanguage() override {
    ++g_nCalls;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_bSet) {
      const char* psz = std::getenv("ORV_STEAM_LANGUAGE");
      g_language = psz && *psz ? psz : "english";
      g_bSet = true;
    }
    return g_bNull ? nullptr : g_language.c_str();
  }
};

CApps g_apps;

std::atomic<int> g_nAppIdCalls{0};
class CUtils final : public ISteamUtils {
public:
  uint32_t GetAppID() override {
    ++g_nAppIdCalls;
    return steamsim::kAppId;
  }
  const char* GetIPCountry() override { return SteamVoice_GetIPCountry(); }
  bool GetImageSize(int iImage, uint32_t* pnWidth, uint32_t* pnHeight) override {
    return steamsim_avatars::GetImageSize(iImage, pnWidth, pnHeight);
  }
  bool GetImageRGBA(int iImage, uint8_t* pubDest, int nDestBufferSize) override {
    return steamsim_avatars::GetImageRGBA(iImage, pubDest, nDestBufferSize);
  }
};
CUtils g_utils;

}  // namespace

ISteamApps* SteamApps() { return steamsim::IsInitialised() ? &g_apps : nullptr; }
ISteamUtils* SteamUtils() { return steamsim::IsInitialised() ? &g_utils : nullptr; }

namespace steamsim {
void SetGameLanguage(const char* pszLanguage) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bNull = pszLanguage == nullptr;
  g_language = pszLanguage ? pszLanguage : "";
  g_bSet = true;
}
void ResetApps() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_bNull = false;
  g_bSet = false;
  g_nCalls = 0;
  g_nAppIdCalls = 0;
}
int GameLanguageCalls() { return g_nCalls.load(); }
int AppIdCalls() { return g_nAppIdCalls; }
}  // namespace steamsim
