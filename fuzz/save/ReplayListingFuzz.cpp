// Replay names as the remote storage lists them: the input, split at NUL bytes (at most 16
// names, each cut to 255 bytes), becomes files of the stand-in's storage (names it refuses are
// left out); each name is parsed, the listing job reads the folder into a list of 8 and sorts
// it. An accepted name's facts lie in their ranges and parse the same twice; the list holds at
// most its capacity, only names the storage holds that begin with R or r, newest first.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/AppFuzzFolder.h"
#include "save/SaveLoadManager.h"
#include "steam/remote_storage.h"
#include "steam/sim.h"
#include "steam/sim_storage.h"

namespace {
constexpr uint64_t kUserId = 0x0110000100000789ull;
constexpr int32_t kCapacity = 8;
double g_dNow = 0.0;

void CheckParse(const char* psz) {
  ReplayFileInfo a{}, b{};
  const int32_t r = COrv7SaveLoadManager::ParseReplayFileName(&a, psz);
  if (r != COrv7SaveLoadManager::ParseReplayFileName(&b, psz)) std::abort();
  if (!r) return;
  if (std::memcmp(&a, &b, sizeof(a)) != 0) std::abort();
  if (a.year < 2000 || a.year > 2999 || a.month < 1 || a.month > 12 || a.day < 1 || a.day > 31 || a.hour < 0 ||
      a.hour > 24 || a.minute < 0 || a.minute > 59 || a.second < 0 || a.second > 59 || a.length < 0 ||
      a.length > 65535 || a.missionId < 1 || a.missionId > 999 || a.aircraftNumber < 1 || a.aircraftNumber > 255)
    std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  appfuzz::MakeHome();
  steamsim::SetUserId(kUserId);
  steamsim::SetRemoteRoot((appfuzz::Home() + "/remote").c_str());
  steamsim::SetRemoteQuota(1u << 20);
  COrv7SaveLoadManager::SUi ui;
  ui.pfnIsInitialized = [] { return true; };
  ui.pfnHasDlgCtrl = [] { return false; };
  COrv7SaveLoadManager::SetUi(ui);
  COrv7SaveLoadManager::SetClock([] { return g_dNow; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 8192) return 0;
  ISteamRemoteStorage* pStorage = SteamRemoteStorage();
  std::error_code e;
  std::filesystem::remove_all(steamsim::RemoteFolder(), e);
  std::set<std::string> stored;
  size_t at = 0;
  for (int32_t n = 0; at < nSize && n < 16; ++n) {
    size_t end = at;
    while (end < nSize && pData[end] != 0) ++end;
    const std::string name(reinterpret_cast<const char*>(pData + at), end - at < 255 ? end - at : 255);
    at = end + 1;
    CheckParse(name.c_str());
    const uint8_t b = 1;
    if (pStorage->FileWrite(name.c_str(), &b, 1)) stored.insert(name);
  }
  std::vector<char> names(256 * kCapacity, 0);
  COrv7SaveLoadManager& slm = GetSaveLoadManager();
  slm.m_pReplayNames = names.data();
  slm.m_nReplayNameCapacity = kCapacity;
  slm.RequestJob(COrv7SaveLoadManager::kJobReplayList);
  for (int32_t i = 0; i < 100 && !slm.IsIdle(); ++i) {
    slm.Update();
    g_dNow += 1.0;
  }
  if (!slm.IsIdle() || slm.m_nResult != 0) std::abort();
  if (slm.m_nReplayCount < 0 || slm.m_nReplayCount > kCapacity) std::abort();
  for (int32_t i = 0; i < slm.m_nReplayCount; ++i) {
    const char* psz = &names[static_cast<size_t>(i) * 256];
    if (!std::memchr(psz, 0, 256) || (psz[0] != 'R' && psz[0] != 'r') || stored.count(psz) == 0) std::abort();
    if (i > 0 && std::strncmp(&names[static_cast<size_t>(i - 1) * 256], psz, 42) < 0) std::abort();
    CheckParse(psz);
  }
  slm.m_pReplayNames = nullptr;
  slm.m_nReplayNameCapacity = 0;
  slm.m_nReplayCount = 0;
  return 0;
}
