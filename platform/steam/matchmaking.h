// Steam stand-in: matchmaking lobbies and the friends interface (persona names, the overlay).
// Lobbies live in one back end shared by every simulated user of the process, or in the loopback
// hub when the process is connected to one (ORV_STEAM_HUB). A lobby's members
// are kept in join order; the first member is its owner. Results and notifications come through
// the callback pump (steam_api.h).
#pragma once
#include <cstdint>

#include "steam/steam_api.h"

enum EResult {
  k_EResultOK = 1,
  k_EResultFail = 2,
  k_EResultNoConnection = 3,
  k_EResultTimeout = 16,
  k_EResultLimitExceeded = 25,
};

enum ELobbyType {
  k_ELobbyTypePrivate = 0,
  k_ELobbyTypeFriendsOnly = 1,
  k_ELobbyTypePublic = 2,
  k_ELobbyTypeInvisible = 3,
};

enum ELobbyComparison {
  k_ELobbyComparisonEqualToOrLessThan = -2,
  k_ELobbyComparisonLessThan = -1,
  k_ELobbyComparisonEqual = 0,
  k_ELobbyComparisonGreaterThan = 1,
  k_ELobbyComparisonEqualToOrGreaterThan = 2,
  k_ELobbyComparisonNotEqual = 3,
};

enum EChatRoomEnterResponse {
  k_EChatRoomEnterResponseSuccess = 1,
  k_EChatRoomEnterResponseDoesntExist = 2,
  k_EChatRoomEnterResponseNotAllowed = 3,
  k_EChatRoomEnterResponseFull = 4,
  k_EChatRoomEnterResponseError = 5,
};

enum EChatMemberStateChange {
  k_EChatMemberStateChangeEntered = 0x01,
  k_EChatMemberStateChangeLeft = 0x02,
  k_EChatMemberStateChangeDisconnected = 0x04,
  k_EChatMemberStateChangeKicked = 0x08,
  k_EChatMemberStateChangeBanned = 0x10,
};

struct LobbyEnter_t {
  enum { k_iCallback = 504 };
  uint64_t m_ulSteamIDLobby;
  uint32_t m_rgfChatPermissions;
  bool m_bLocked;
  uint32_t m_EChatRoomEnterResponse;
};

struct LobbyDataUpdate_t {
  enum { k_iCallback = 505 };
  uint64_t m_ulSteamIDLobby;
  uint64_t m_ulSteamIDMember;
  uint8_t m_bSuccess;
};

struct LobbyChatUpdate_t {
  enum { k_iCallback = 506 };
  uint64_t m_ulSteamIDLobby;
  uint64_t m_ulSteamIDUserChanged;
  uint64_t m_ulSteamIDMakingChange;
  uint32_t m_rgfChatMemberStateChange;
};

struct LobbyMatchList_t {
  enum { k_iCallback = 510 };
  uint32_t m_nLobbiesMatching;
};

struct LobbyCreated_t {
  enum { k_iCallback = 513 };
  EResult m_eResult;
  uint64_t m_ulSteamIDLobby;
};

class ISteamMatchmaking {
public:
  virtual ~ISteamMatchmaking() = default;
  // Answered by LobbyCreated_t; the creator is the lobby's first member.
  virtual SteamAPICall_t CreateLobby(ELobbyType eType, int nMaxMembers) = 0;
  // The member list holds the user at once; LobbyEnter_t answers later.
  virtual SteamAPICall_t JoinLobby(uint64_t uLobby) = 0;
  virtual void LeaveLobby(uint64_t uLobby) = 0;
  // Filters added since the last request apply to this one; answered by LobbyMatchList_t.
  virtual SteamAPICall_t RequestLobbyList() = 0;
  // A lobby without the key fails the filter; values that are not numbers read as absent.
  virtual void AddRequestLobbyListNumericalFilter(const char* pszKey, int nValue, ELobbyComparison eCmp) = 0;
  // Lobby n of the last answered list; 0 outside it.
  virtual uint64_t GetLobbyByIndex(int n) = 0;
  // "" when the lobby or the key is absent. The text stays valid until the next call.
  virtual const char* GetLobbyData(uint64_t uLobby, const char* pszKey) = 0;
  // Only a member may write; false otherwise.
  virtual bool SetLobbyData(uint64_t uLobby, const char* pszKey, const char* pszValue) = 0;
  virtual int GetNumLobbyMembers(uint64_t uLobby) = 0;
  virtual uint64_t GetLobbyMemberByIndex(uint64_t uLobby, int n) = 0;
  virtual int GetLobbyMemberLimit(uint64_t uLobby) = 0;
  // Answered by LobbyDataUpdate_t (success 0 for a lobby that does not exist); false for id 0.
  virtual bool RequestLobbyData(uint64_t uLobby) = 0;
};

ISteamMatchmaking* SteamMatchmaking();

class ISteamFriends {
public:
  virtual ~ISteamFriends() = default;
  virtual const char* GetPersonaName() = 0;
  virtual const char* GetFriendPersonaName(uint64_t uUser) = 0;
  virtual void ActivateGameOverlay(const char* pszDialog) = 0;
  virtual void ActivateGameOverlayToUser(const char* pszDialog, uint64_t uUser) = 0;
  // The store page of an application; flag 0 opens it without adding to a cart.
  virtual void ActivateGameOverlayToStore(uint32_t uAppId, int nFlag) = 0;
  // The friends of the kinds in the flag mask (0xFFFF all kinds), and the i-th of them (0 when i
  // is out of range).
  virtual int GetFriendCount(int iFriendFlags) = 0;
  virtual uint64_t GetFriendByIndex(int iFriend, int iFriendFlags) = 0;
  // True while the user's name and avatars are still being fetched (answer later); false once
  // they are known. Safe from any thread.
  virtual bool RequestUserInformation(uint64_t uUser, bool bRequireNameOnly) = 0;
  // Image handles of the user's 64- and 32-pixel avatars: 0 when the user has none, -1 while
  // it is still being fetched. Safe from any thread.
  virtual int GetMediumFriendAvatar(uint64_t uUser) = 0;
  virtual int GetSmallFriendAvatar(uint64_t uUser) = 0;
};

// A friend accepted an invitation or the user joined a friend's game.
struct GameLobbyJoinRequested_t {
  static constexpr int k_iCallback = 333;
  uint64_t m_steamIDLobby;
  uint64_t m_steamIDFriend;
};

enum EPersonaChange {
  k_EPersonaChangeName = 0x0001,
  k_EPersonaChangeStatus = 0x0002,
  k_EPersonaChangeAvatar = 0x0040,
};

// A user's name, status or avatar changed.
struct PersonaStateChange_t {
  static constexpr int k_iCallback = 304;
  uint64_t m_ulSteamID;
  int m_nChangeFlags;
};

ISteamFriends* SteamFriends();
