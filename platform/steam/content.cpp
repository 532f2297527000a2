/*
 * Answers who the local user is and where the content folder lies, and passes the voice calls on
 * to steamvoice under that user's id. Both settings are resolved lazily: the first read consults
 * the environment, unless a setter in steamsim ran earlier and so shut the environment out. One
 * mutex guards the resolving and the folder, while the id is published through atomics so that
 * later reads skip the lock.
 */
#include "steam/content.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "steam/sim.h"
#include "steam/voice.h"

namespace {

// Universe 1 (public), type 1 (individual), instance 1, account 1.
constexpr uint64_t kDefaultUserId = 0x0110000100000001ull;

std::mutex g_lock;
bool g_bUserSet = false;
// The user is read on every platform call, so once known it is read without the lock.
std::atomic<uint64_t> g_uUserId{kDefaultUserId};
// Stored with release after the id and loaded with acquire, so a thread that sees true also sees
// the final id.
std::atomic<bool> g_bUserKnown{false};
bool g_bFolderSet = false;
std::string g_folder = "target";

// The caller holds g_lock. Each setting is looked up at most once, even when its variable is
// missing or rejected.
void ReadEnvironment() {
  if (!g_bUserSet) {
    g_bUserSet = true;
    if (const char* p = std::getenv("ORV_STEAM_USER_ID")) {
      char* end = nullptr;
      const unsigned long long v = std::strtoull(p, &end, 0);
      // The whole text must parse and be non-zero, else the default id stays. Base 0 takes the
      // prefix into account: "0x10" is 16, "10" is ten.
      if (end != p && *end == 0 && v != 0) g_uUserId.store(v, std::memory_order_relaxed);
    }
    g_bUserKnown.store(true, std::memory_order_release);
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
    if (!g_bUserKnown.load(std::memory_order_acquire)) {
      std::lock_guard<std::mutex> lock(g_lock);
      ReadEnvironment();
    }
    return g_uUserId.load(std::memory_order_acquire);
  }
  bool BLoggedOn() override { return steamvoice::LoggedOn(GetSteamID()); }
  void StartVoiceRecording() override { steamvoice::SetRecording(GetSteamID(), true); }
  void StopVoiceRecording() override { steamvoice::SetRecording(GetSteamID(), false); }
  EVoiceResult GetAvailableVoice(uint32_t* pcb, uint32_t* pcbRaw, uint32_t) override {
    if (pcbRaw != nullptr) *pcbRaw = 0;
    return steamvoice::Available(GetSteamID(), pcb);
  }
  EVoiceResult GetVoice(bool bCompressed, void* pDest, uint32_t cbDest, uint32_t* pn, bool, void*, uint32_t,
                        uint32_t* pnRaw, uint32_t) override {
    if (pnRaw != nullptr) *pnRaw = 0;
    // Cleared up front, so the early return for uncompressed requests also reports 0 bytes.
    if (pn != nullptr) *pn = 0;
    if (!bCompressed) return k_EVoiceResultNoData;
    return steamvoice::Take(GetSteamID(), static_cast<uint8_t*>(pDest), cbDest, pn);
  }
  EVoiceResult DecompressVoice(const void* pIn, uint32_t cbIn, void* pDest, uint32_t cbDest, uint32_t* pn,
                               uint32_t nRate) override {
    return steamvoice::Decompress(static_cast<const uint8_t*>(pIn), cbIn, static_cast<uint8_t*>(pDest), cbDest, pn,
                                  nRate);
  }
};

CSteamUserSim g_user;

}  // namespace

ISteamUser* SteamUser() { return &g_user; }

const char* SteamContent_GetFolder() {
  std::lock_guard<std::mutex> lock(g_lock);
  ReadEnvironment();
  // Points into g_folder, so the text holds only until SetContentFolder assigns a new one.
  return g_folder.c_str();
}

namespace steamsim {
void SetUserId(uint64_t uId) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bUserSet = true;
  // The id goes in before the flag; the other way round, a reader could skip the lock and still
  // get the old id.
  g_uUserId.store(uId, std::memory_order_release);
  g_bUserKnown.store(true, std::memory_order_release);
}
void SetContentFolder(const char* pszFolder) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_bFolderSet = true;
  // Null, empty or 200 bytes and longer falls back to "target", not to the environment's folder.
  g_folder = (pszFolder != nullptr && *pszFolder != 0 && std::strlen(pszFolder) < 200) ? pszFolder : "target";
}
}  // namespace steamsim
