#include "file/ProfileRecord.h"

#include "steam/content.h"

namespace {

struct SThreadProfile {
  uint64_t uUserId = 0;
  SOrv7ProfileUserRecord user{};
  SOrv7ProfileRecord profile{};
};

}  // namespace

const SOrv7ProfileRecord* GetActiveProfileRecord() {
  // One local user, signed in as the platform's user.
  static thread_local SThreadProfile s;
  s.uUserId = SteamUser()->GetSteamID();
  s.user = SOrv7ProfileUserRecord{2, 0, 0, &s.uUserId};
  s.profile = SOrv7ProfileRecord{{0, 0, 0}, &s.user};
  return &s.profile;
}
