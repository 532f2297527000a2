// The Steam stand-in's reader of the achievements it keeps in the storage folder: the input is the
// kept file of one user, read at the user's first use in a new process; every name the file could
// hold is then asked for, and one more unlock writes the file back whole.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "steam/sim.h"
#include "steam/sim_storage.h"
#include "steam/sim_user_stats.h"
#include "steam/sim_voice.h"
#include "steam/steam_api.h"
#include "steam/user_stats.h"

namespace {
constexpr uint64_t kUser = 0x0110000100000999ull;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static const std::string s_root = "/tmp/orv7-fuzz-stats-kept-" + std::to_string(::getpid());
  static bool s_bInit = [] {
    steamsim::SetRemoteRoot(s_root.c_str());
    steamsim::ResetUsers();
    steamsim::SetUserId(kUser);
    return SteamAPI_Init();
  }();
  if (!s_bInit || SteamUserStats() == nullptr) return 0;
  const std::string path = steamsim::KeptStatsFile(static_cast<uint32_t>(kUser));
  if (path.empty()) return 0;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (nSize > 0) std::fwrite(pData, 1, nSize, f);
    std::fclose(f);
  }
  steamsim::ResetUserStats();
  steamsim::SetUserStatsKept(true);
  // Every line of the input as a name, then the platform's own names.
  std::string line;
  for (size_t i = 0; i <= nSize && i < 4096; ++i) {
    if (i == nSize || pData[i] == '\n') {
      bool b = false;
      SteamUserStats()->GetAchievement(line.c_str(), &b);
      line.clear();
    } else {
      line.push_back(static_cast<char>(pData[i]));
    }
  }
  SteamUserStats()->SetAchievement("ACHIEVEMENT_ACHIEVEMENT_00");
  bool b = false;
  if (!SteamUserStats()->GetAchievement("ACHIEVEMENT_ACHIEVEMENT_00", &b) || !b) std::abort();
  steamsim::ResetUserStats();
  return 0;
}
