// Posting side of the Steam stand-in's callback pump (used by the stand-in's own interfaces and
// by tests). Game code never includes this header.
#pragma once
#include <cstdint>

#include "steam/steam_api.h"

namespace steamsim {
// Queues a notification of kind iCallback for the user; delivered at its next pump or later.
void PostCallback(uint64_t uUser, int iCallback, const void* pData, uint32_t nSize);
// A fresh call handle whose result goes to the user; PostCallResult queues the result.
SteamAPICall_t NewCall();
void PostCallResult(uint64_t uUser, SteamAPICall_t hCall, int iCallback, const void* pData, uint32_t nSize);
// Pumps a call result waits for before delivery (1 by default: the next pump).
void SetCallResultDelay(int nPumps);
// While set, call results are kept but never delivered (a platform that does not answer).
void SetCallResultsHeld(bool bHeld);
// Drops every queued notification and call result and every registration.
void ResetCallbacks();
// Queued, not yet delivered entries (all users).
int PendingCallbacks();
// Another member of the lobby invites the user: shown, and accepted (the join request posted to
// the user) as ORV_STEAM_ACCEPT_INVITE says.
void ReceiveInvitation(uint64_t uTo, uint64_t uLobby, uint64_t uFrom);
}  // namespace steamsim
