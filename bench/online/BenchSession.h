// The host's side of a playing session as the benches' transports read it: player 0 hosts, every
// member is in play, the room is active and the mission's clock stands at 1 s.
#pragma once

#include "online/mission/NetGameInterface.h"

namespace benchonline {

class CPlayingSession final : public ORV::OnlineGame::IOrv7MissionSession {
public:
  int32_t GetOwnPlayerNo() const override { return 0; }
  int32_t GetHostPlayerNo() const override { return 0; }
  int32_t GetMemberGameState(int32_t) const override { return 6; }
  bool IsRoomActive() const override { return true; }
  float GetMissionTime() const override { return 1.0f; }
};

}  // namespace benchonline
