// The game's side of online play that the online screens and the leaderboard service call: the
// friend-list query and the platform account-id rule it counts by.
#pragma once
#include <cstdint>

// A platform account id is valid: type 1..10, universe 1..4; type 1 needs an account number and
// an instance of at most 4, type 7 an account number and instance 0, type 3 an account number.
bool IsValidFriendId(uint64_t nId);

// The friend-list query (one per process). Step answers 1 while running, 0 when done or idle and
// -1 when the query failed (it is reset then).
class COrv7FriendListQuery {
public:
  static constexpr int32_t kTableSize = 64;
  static COrv7FriendListQuery& GetInstance();
  // Reset, then state 1; answers 0.
  int32_t Begin();
  void Cancel() { Reset(); }
  int32_t Step();
  // The number of valid friend ids, -1 while not counted.
  int32_t GetCount() const { return m_nCount; }
  int32_t GetState() const { return m_nState; }
  // The platform's friend count of the last start (all kinds).
  int32_t GetPlatformCount() const { return m_nPlatformCount; }
  void Reset();
  // The table the query fills (tests fill it too); null before a start.
  uint64_t* GetTable() { return m_pTable; }

private:
  int32_t m_nState = 0;
  int32_t m_nCount = -1;
  int32_t m_nPlatformCount = 0;
  uint64_t* m_pTable = nullptr;
};

// The leaderboard service's wrappers: the count may be read once Step has answered 0 after a
// Begin (-1 before).
int32_t FriendListBegin();
void FriendListCancel();
int32_t FriendListStep();
int32_t FriendListGetCount();
