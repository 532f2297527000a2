// The online lobby's lists: found sessions, the room's member slots, call signs and leaderboard
// types. They hold numbers only (search-result numbers, member numbers) and read every shown
// value afresh from the session facade and the online-play manager at each row query, so a
// number whose result or member has gone answers the accessor's default.
#pragma once
#include <cstdint>

#include "ui/UISelectList.h"

class COrv7GamerIconManager;
struct SOrv7SpawnPoint;

// The lobby's reach into the application: the gamer-icon manager (created on first use under
// its lock), installed by the app at start-up; null answers "none".
struct SOrv7LobbyHooks {
  COrv7GamerIconManager* (*pfnGamerIcons)() = nullptr;
  // The search conditions c0..c13 into the network library's criteria (the record is opaque
  // here); without it no search starts.
  void (*pfnBuildCriteria)(const int32_t (&c)[14], int32_t nCompatibility, void* pCriteria) = nullptr;
  // Whether a respawn point belongs to the player's team (any point in game mode 2).
  bool (*pfnIsPlayerTeamPoint)(const SOrv7SpawnPoint& point) = nullptr;
  // The HUD parameters' selected respawn value and display flags.
  void (*pfnSetHudRespawn)(int32_t nValue) = nullptr;
  void (*pfnSetHudFlag)(uint32_t uBits) = nullptr;
};
void SetLobbyHooks(const SOrv7LobbyHooks& hooks);
const SOrv7LobbyHooks& GetLobbyHooks();
COrv7GamerIconManager* LobbyGamerIcons();

// The installed downloadable content as the lobby asks it.
namespace lobbycontent {
bool Has(int32_t nKind, int32_t nId);
// The highest installed content pack (kind 3, id 16 down to 0); the given value when none.
int32_t HighestPack(int32_t nNone);
// Any content of kind 0 (downloadable maps) is installed.
bool HasMaps();
}  // namespace lobbycontent

class COrv7UISelectListSession : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 20;
  // Sort kinds 1 to 20 (odd ascending, even descending, stable); others keep the search order.
  void Refresh(int32_t nSortKind) override;
  void MoveCursor(int32_t nDirection) override { MoveFull(nDirection); }
  // The search-result number of item n, -1 outside.
  int32_t GetResult(int32_t n) const { return IsIndex(n) ? m_anResult[n] : -1; }

  static int32_t IsEntryValid(int32_t n);
  static void GetHostName(int32_t n, char* pszOut, uint32_t uBytes);
  static void GetCountryCode(int32_t n, char* pszOut, uint32_t uBytes);
  static int32_t GetMissionId(int32_t n);
  static int32_t GetReserved(int32_t) { return 0; }
  static int32_t GetMemberCount(int32_t n);
  static int32_t GetMemberLimit(int32_t n);
  static int32_t GetTimeA(int32_t n);
  static int32_t GetTimeB(int32_t n);
  static int32_t IsFlagA(int32_t n);
  static int32_t GetQuality(int32_t n);
  static int32_t GetNumber(int32_t n);
  static int32_t IsFlagB(int32_t n);
  static int32_t GetValue(int32_t n);

  int32_t m_anResult[kCapacity] = {};
};

struct SMemberListItem {
  int32_t nMember = -1;
  int32_t nIconReady = 0;
};

class COrv7UISelectListMember : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 16;
  // 0 slot order, non-zero the team view.
  void Refresh(int32_t nKind) override;
  void MoveCursor(int32_t nDirection) override { MoveFull(nDirection, true); }
  // Rows from the room's current teams, squads and positions.
  void Arrange();
  // Icon-ready marks from the gamer-icon manager; slots of absent members are released.
  void UpdateIcons();
  int32_t GetMember(int32_t n) const { return IsIndex(n) ? m_aItems[n].nMember : -1; }

  // Member accessors (a: member number).
  static bool IsPresentRecord(int32_t a);
  static int32_t IsMemberPresent(int32_t a);
  static int32_t IsBotSlot(int32_t a);
  static int32_t IsOwnMember(int32_t a);
  static int32_t IsHostMember(int32_t a);
  static void GetName(int32_t a, char* pszOut, uint32_t uBytes);
  static int32_t GetTeam(int32_t a);
  static int32_t GetOwnTeam();
  static int32_t GetSquad(int32_t a);
  static int32_t GetPosition(int32_t a);
  static int32_t GetCallSign(int32_t a);
  static int32_t GetAircraftBase(int32_t a);
  static int32_t GetAircraftVariant(int32_t a);
  static int32_t GetSpecialWeapon(int32_t a);
  static int32_t GetReady(int32_t a);
  static int32_t GetSkill(int32_t a);
  static char GetCategoryLetter(int32_t a);
  static int32_t GetQuality(int32_t a);
  static int32_t GetVoiceFlagA(int32_t a);
  static int32_t GetVoiceFlagB(int32_t a);
  static int32_t IsMarked(int32_t a);

  // Room-wide.
  static int32_t GetRoomGameMode();
  static bool IsTeamGameMode() { return GetRoomGameMode() == 1 || GetRoomGameMode() == 4; }
  static bool IsGameMode3() { return GetRoomGameMode() == 3; }
  static int32_t GetOwnIndex();
  static int32_t GetHostIndex();
  static int32_t GetMaxMembers();
  static int32_t IsOwnHost();
  static int32_t IsOwnSetupOpen();
  static int32_t IsOwnPositionZero();
  static int32_t CountTeam(int32_t nTeam);
  static int32_t CountSquad(int32_t nTeam, int32_t nSquad);
  static int32_t CanStart();
  // The first member at team index, squad and position; -1 when none or out of range.
  static int32_t FindMember(int32_t nTeam, int32_t nSquad, int32_t nPosition);

  SMemberListItem m_aItems[kCapacity];
  int32_t m_nTeamView = 0;
};

struct SRespawnListItem {
  int32_t nPoint = 0;
  int32_t nKey = 0;
};

// The running mission's respawn points of the player's team, ordered by kind.
class COrv7UISelectListRespawn : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 16;
  void Refresh(int32_t nKind) override;
  void MoveCursor(int32_t) override {}
  const SRespawnListItem* GetItem(int32_t n) const { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  // The respawn point of row n, null outside the list or the mission's points.
  static const SOrv7SpawnPoint* GetPoint(const SRespawnListItem* pItem);
  static bool IsTeamPoint(const SOrv7SpawnPoint& point);
  SRespawnListItem m_aItems[kCapacity];
};

class COrv7UISelectListCallSign : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 64;
  void Refresh(int32_t nKind) override;
  void MoveCursor(int32_t) override {}
  // The call sign of item n, 0 outside.
  int32_t GetValue(int32_t n) const { return IsIndex(n) ? m_anCallSign[n] : 0; }
  int32_t m_anCallSign[kCapacity] = {};
};

struct SRankingTypeItem {
  int32_t nBoardKind = 0;
  int32_t nBoard = 0;
  int32_t nLabel = 0;
};

class COrv7UISelectListRankingType : public COrv7UISelectListBase {
public:
  static constexpr int32_t kCapacity = 32;
  void Refresh(int32_t nKind) override;
  void MoveCursor(int32_t) override {}
  const SRankingTypeItem* GetItem(int32_t n) const { return IsIndex(n) ? &m_aItems[n] : nullptr; }
  SRankingTypeItem m_aItems[kCapacity];
};
