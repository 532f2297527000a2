// The Steam stand-in's invitation page: the overlay invites the friends its setting names into the
// user's lobby; an invited user whose setting accepts invitations gets the platform's join request
// for that lobby from the inviting member, once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "steam/matchmaking.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_matchmaking.h"
#include "steam/steam_api.h"

namespace {

constexpr uint64_t kHost = 0x0110000100000601ull;
constexpr uint64_t kGuest = 0x0110000100000602ull;
constexpr uint64_t kOther = 0x0110000100000603ull;

struct Requests {
  std::vector<GameLobbyJoinRequested_t> got;
  void On(GameLobbyJoinRequested_t* p) { got.push_back(*p); }
};

class SteamInviteStandInTest : public ::testing::Test {
protected:
  void SetUp() override {
    unsetenv("ORV_STEAM_HUB");
    steamsim::Reset();
    steamsim::ResetCallbacks();
    steamsim::ResetMatchmaking();
    steamsim::SetUserId(kHost);
    ASSERT_TRUE(SteamAPI_Init());
  }
  void TearDown() override {
    unsetenv("ORV_STEAM_OVERLAY_INVITE");
    unsetenv("ORV_STEAM_ACCEPT_INVITE");
    steamsim::ResetMatchmaking();
    steamsim::ResetCallbacks();
    SteamAPI_Shutdown();
    steamsim::Reset();
  }
  // The guest's join requests after a pump of its callbacks.
  std::vector<GameLobbyJoinRequested_t> GuestRequests() {
    steamsim::SetUserId(kGuest);
    Requests r;
    {
      CCallback<Requests, GameLobbyJoinRequested_t> holder(&r, &Requests::On);
      SteamAPI_RunCallbacks();
      SteamAPI_RunCallbacks();
    }
    steamsim::SetUserId(kHost);
    return r.got;
  }
};

TEST_F(SteamInviteStandInTest, TheOverlayInvitesTheNamedFriendIntoTheUsersLobby) {
  SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4);
  ASSERT_EQ(steamsim::LobbyCount(), 1);
  // "0" and a malformed entry are skipped; the guest is invited, the other user is not asked.
  setenv("ORV_STEAM_OVERLAY_INVITE", "0,zz,0x0110000100000602", 1);
  setenv("ORV_STEAM_ACCEPT_INVITE", "1", 1);
  SteamFriends()->ActivateGameOverlay("LobbyInvite");
  EXPECT_EQ(steamsim::LastOverlayPage(), "LobbyInvite");
  const auto got = GuestRequests();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].m_steamIDFriend, kHost);
  // The host's lobby: the host its only member.
  EXPECT_EQ(steamsim::LobbyMembers(got[0].m_steamIDLobby), std::vector<uint64_t>{kHost});
  // The user accepts the first invitation only.
  SteamFriends()->ActivateGameOverlay("LobbyInvite");
  EXPECT_TRUE(GuestRequests().empty());
}

TEST_F(SteamInviteStandInTest, NoRequestWithoutALobbyAnAcceptingUserOrTheInvitationPage) {
  setenv("ORV_STEAM_OVERLAY_INVITE", "0x0110000100000602", 1);
  setenv("ORV_STEAM_ACCEPT_INVITE", "1", 1);
  // Not in a lobby: nobody to invite into.
  SteamFriends()->ActivateGameOverlay("LobbyInvite");
  EXPECT_TRUE(GuestRequests().empty());
  SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4);
  // Another page invites nobody.
  SteamFriends()->ActivateGameOverlay("Friends");
  EXPECT_TRUE(GuestRequests().empty());
  // A user who does not accept is only shown the invitation; accepting, it gets the next one.
  unsetenv("ORV_STEAM_ACCEPT_INVITE");
  SteamFriends()->ActivateGameOverlay("LobbyInvite");
  EXPECT_TRUE(GuestRequests().empty());
  setenv("ORV_STEAM_ACCEPT_INVITE", "1", 1);
  SteamFriends()->ActivateGameOverlay("LobbyInvite");
  const auto got = GuestRequests();
  ASSERT_EQ(got.size(), 1u);
  // The lobby left, the page invites nobody into it.
  SteamMatchmaking()->LeaveLobby(got[0].m_steamIDLobby);
  steamsim::Reset();
  ASSERT_TRUE(SteamAPI_Init());
  SteamFriends()->ActivateGameOverlay("LobbyInvite");
  EXPECT_TRUE(GuestRequests().empty());
}

TEST_F(SteamInviteStandInTest, AMemberCannotBeInvitedIntoItsOwnLobby) {
  SteamMatchmaking()->CreateLobby(k_ELobbyTypePublic, 4);
  setenv("ORV_STEAM_OVERLAY_INVITE", "0x0110000100000601,0x0110000100000603", 1);
  setenv("ORV_STEAM_ACCEPT_INVITE", "1", 1);
  SteamFriends()->ActivateGameOverlay("LobbyInvite");
  // The host names itself and a third user: neither is the guest, and the host gets nothing.
  EXPECT_TRUE(GuestRequests().empty());
  Requests r;
  {
    CCallback<Requests, GameLobbyJoinRequested_t> holder(&r, &Requests::On);
    SteamAPI_RunCallbacks();
    SteamAPI_RunCallbacks();
  }
  EXPECT_TRUE(r.got.empty());
  (void)kOther;
}

}  // namespace
