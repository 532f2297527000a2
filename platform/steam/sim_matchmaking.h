// Test control of the Steam stand-in's lobbies and friends. Game code never includes this.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "steam/matchmaking.h"

namespace steamsim {
// Drops every lobby, pending filter, list and knob.
void ResetMatchmaking();
// The next lobby creations answer this result (k_EResultOK restores success).
void SetCreateLobbyResult(EResult eResult);
// The persona name of a user ("" restores the default "user-<account>").
void SetPersonaName(uint64_t uUser, const char* pszName);
int LobbyCount();
std::vector<uint64_t> LobbyMembers(uint64_t uLobby);
// Writes lobby data without the member check (peers' values in tests).
void SetLobbyDataRaw(uint64_t uLobby, const char* pszKey, const char* pszValue);
// A lobby owned by the user with the limit and type, the user its only member (no result posted).
uint64_t MakeLobby(uint64_t uOwner, int nMaxMembers, ELobbyType eType);
// Adds or removes a member without notifications.
void AddLobbyMemberRaw(uint64_t uLobby, uint64_t uUser);
// The current user's friend list, as the friends interface lists it.
void SetFriends(const std::vector<uint64_t>& friends);
// The overlay's last page and user (0 for ActivateGameOverlay) and the number of openings.
std::string LastOverlayPage();
uint64_t LastOverlayUser();
int OverlayOpenings();
// The application and flag of the last store page opened ("store" is the page then).
uint32_t LastOverlayStoreApp();
int LastOverlayStoreFlag();
}  // namespace steamsim
