/*
 * Answers questions about the current play from the installed readers, with a fallback for each
 * reader that is absent. Most predicates build on IsOnline, HasAuthority and IsMissionRules, so
 * offline play has authority and mission rules, and is neither host nor client.
 */
#include "save/progression/RewardWorld.h"

#include <cstring>

#include "save/Property.h"

namespace {
SOrv7RewardWorld g_world;
}  // namespace

const SOrv7RewardWorld& GetRewardWorld() { return g_world; }
void SetRewardWorld(const SOrv7RewardWorld& world) { g_world = world; }

namespace OrvReward {

bool IsOnline() { return g_world.pfnIsOnline && g_world.pfnIsOnline(); }
bool HasAuthority() { return !IsOnline() || !g_world.pfnHasAuthority || g_world.pfnHasAuthority(); }
bool IsMissionRules() { return !IsOnline() || !g_world.pfnMissionRules || g_world.pfnMissionRules(); }
bool IsHost() { return IsOnline() && HasAuthority(); }
bool IsClient() { return IsOnline() && !HasAuthority(); }
bool IsVersus() { return IsOnline() && !IsMissionRules(); }
bool IsCoop() { return IsOnline() && IsMissionRules(); }
bool IsFreeMission() { return !IsOnline() && COrv7Property::GetInstance().m_nSequenceMode == 2; }
bool IsCampaign() { return !IsOnline() && COrv7Property::GetInstance().m_nSequenceMode == 1; }
int32_t Rule() { return IsOnline() && g_world.pfnRule ? g_world.pfnRule() : 0; }

// A slot outside 0..15 falls back to 0, so the result can index a 16-entry array without a further
// check.
int32_t OwnSlot() {
  const int32_t n = IsOnline() && g_world.pfnOwnSlot ? g_world.pfnOwnSlot() : 0;
  return n >= 0 && n < 16 ? n : 0;
}

int32_t SlotKind(int32_t nSlot) {
  if (nSlot < 0 || nSlot >= 16) return 0;
  if (g_world.pfnSlotKind) return g_world.pfnSlotKind(nSlot);
  return nSlot == OwnSlot() ? 1 : 0;
}

bool IsSlotInUse(int32_t nSlot) {
  const int32_t n = SlotKind(nSlot);
  return n == 1 || n == 2;
}

int32_t CurrentMissionId() { return COrv7Property::GetInstance().GetPlayRecord().m_nMissionId; }

int32_t ReadI32(const uint8_t* p) {
  int32_t n;
  std::memcpy(&n, p, 4);
  return n;
}

// Range checks come before the cast because converting NaN or an out-of-range double to int32_t is
// undefined. 3.9 gives 3, -3.9 gives -3 and 1e12 gives 2147483647.
int32_t Trunc(double d) {
  if (!(d == d)) return 0;
  if (d >= 2147483647.0) return 2147483647;
  if (d <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(d);
}

}  // namespace OrvReward
