/*
 * Queues achievements as they are unlocked and passes them to Steam one at a time. Unlock marks
 * the number and appends it to the ring; Update takes the oldest one when a user is signed in,
 * sets it, asks Steam to store it and only then removes it from the ring. The Steam callbacks do
 * no more than record the last result, which Update reads to end its wait.
 */
#include "save/platform/AchievementManager.h"

#include <cstdio>

#include "save/ProfileManager.h"

namespace {

// Indexed by achievement number, so the order is fixed; a list shorter than kCount would leave
// null names at its end.
constexpr const char* kNames[COrv7AchievementManager::kCount] = {
    "ACHIEVEMENT_ACHIEVEMENT_00", "ACHIEVEMENT_ACHIEVEMENT_01", "ACHIEVEMENT_ACHIEVEMENT_02",
    "ACHIEVEMENT_ACHIEVEMENT_03", "ACHIEVEMENT_ACHIEVEMENT_04", "ACHIEVEMENT_ACHIEVEMENT_05",
    "ACHIEVEMENT_ACHIEVEMENT_06", "ACHIEVEMENT_ACHIEVEMENT_07", "ACHIEVEMENT_ACHIEVEMENT_08",
    "ACHIEVEMENT_ACHIEVEMENT_09", "ACHIEVEMENT_ACHIEVEMENT_10", "ACHIEVEMENT_ACHIEVEMENT_11",
    "ACHIEVEMENT_ACHIEVEMENT_12", "ACHIEVEMENT_ACHIEVEMENT_13", "ACHIEVEMENT_ACHIEVEMENT_14",
    "ACHIEVEMENT_ACHIEVEMENT_15", "ACHIEVEMENT_ACHIEVEMENT_16", "ACHIEVEMENT_ACHIEVEMENT_17",
    "ACHIEVEMENT_ACHIEVEMENT_18", "ACHIEVEMENT_ACHIEVEMENT_19", "ACHIEVEMENT_ACHIEVEMENT_20",
    "ACHIEVEMENT_ACHIEVEMENT_21", "ACHIEVEMENT_ACHIEVEMENT_22", "ACHIEVEMENT_ACHIEVEMENT_23",
    "ACHIEVEMENT_ACHIEVEMENT_24", "ACHIEVEMENT_ACHIEVEMENT_25", "ACHIEVEMENT_ACHIEVEMENT_26",
    "ACHIEVEMENT_ACHIEVEMENT_27", "ACHIEVEMENT_ACHIEVEMENT_28", "ACHIEVEMENT_ACHIEVEMENT_29",
    "ACHIEVEMENT_ACHIEVEMENT_30", "ACHIEVEMENT_ACHIEVEMENT_31", "ACHIEVEMENT_ACHIEVEMENT_32",
    "ACHIEVEMENT_ACHIEVEMENT_33", "ACHIEVEMENT_ACHIEVEMENT_34", "ACHIEVEMENT_ACHIEVEMENT_35",
    "ACHIEVEMENT_ACHIEVEMENT_36", "ACHIEVEMENT_ACHIEVEMENT_37", "ACHIEVEMENT_ACHIEVEMENT_38",
    "ACHIEVEMENT_ACHIEVEMENT_39", "ACHIEVEMENT_ACHIEVEMENT_40", "ACHIEVEMENT_ACHIEVEMENT_41",
    "ACHIEVEMENT_ACHIEVEMENT_42", "ACHIEVEMENT_ACHIEVEMENT_43", "ACHIEVEMENT_ACHIEVEMENT_44",
    "ACHIEVEMENT_ACHIEVEMENT_45", "ACHIEVEMENT_ACHIEVEMENT_46", "ACHIEVEMENT_ACHIEVEMENT_47",
    "ACHIEVEMENT_ACHIEVEMENT_48", "ACHIEVEMENT_ACHIEVEMENT_49",
};

bool ProfileSignedIn() {
  const COrv7Profile* p = CProfileManagerSteam::GetCurrentProfile();
  return p != nullptr && p->IsSignedIn();
}
// Never null, so Update can call it untested; passing null to SetSignedInSource puts this default
// back.
CAchievementManagerSteam::SignedInFn g_pfnSignedIn = ProfileSignedIn;

}  // namespace

void COrv7AchievementManager::Unlock(int32_t n) {
  // The unsigned cast rejects negative numbers with the same comparison: -1 becomes 4294967295.
  if (static_cast<uint32_t>(n) >= static_cast<uint32_t>(kCount) || m_abUnlocked[n] != 0) return;
  m_abUnlocked[n] = 1;
  std::fprintf(stderr, "achievement: %d unlocked\n", n);
  // With the first at place 3 and two pending, the new number goes to place 5.
  m_anPending[(m_nFirst + m_nPending) % kCount] = n;
  ++m_nPending;
}

void COrv7AchievementManager::PopFirstPending() {
  if (m_nPending == 0) return;
  m_nFirst = (m_nFirst + 1) % kCount;
  --m_nPending;
}

void COrv7AchievementManager::ClearAll() {
  // The ring's old entries can stay, since a pending count of 0 hides them.
  for (int32_t& b : m_abUnlocked) b = 0;
  m_nFirst = m_nPending = 0;
}

CAchievementManagerSteam::CAchievementManagerSteam()
    : m_received(this, &CAchievementManagerSteam::OnStatsReceived),
      m_stored(this, &CAchievementManagerSteam::OnStatsStored),
      m_achievementStored(this, &CAchievementManagerSteam::OnAchievementStored) {}

CAchievementManagerSteam::~CAchievementManagerSteam() = default;

const char* CAchievementManagerSteam::GetName(int32_t n) {
  return static_cast<uint32_t>(n) < static_cast<uint32_t>(kCount) ? kNames[n] : nullptr;
}

void CAchievementManagerSteam::SetSignedInSource(SignedInFn pfn) { g_pfnSignedIn = pfn != nullptr ? pfn : ProfileSignedIn; }

void CAchievementManagerSteam::Reset() {
  ClearAll();
  m_nStoreWaiting = 0;
}

void CAchievementManagerSteam::Update() {
  // Any result but k_EResultPending ends the wait, and the same call may go on to the next number.
  if (m_nStoreWaiting == 1 && m_nLastResult != k_EResultPending) {
    m_nStoreWaiting = 0;
    m_nLastResult = 1;
  }
  if (m_nStoreWaiting == 1) return;
  if (GetPendingCount() == 0 || !g_pfnSignedIn()) return;
  ISteamUserStats* pStats = SteamUserStats();
  // SteamUserStats returns null while the Steam API is not initialised.
  if (pStats == nullptr) return;
  // If either call fails, the number stays first in the ring and a later update tries it again.
  if (!pStats->SetAchievement(GetName(GetFirstPending())) || !pStats->StoreStats()) return;
  PopFirstPending();
  m_nStoreWaiting = 1;
}

CAchievementManagerSteam& GetAchievementManager() {
  static CAchievementManagerSteam s_manager;
  return s_manager;
}
