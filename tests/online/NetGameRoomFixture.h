// A host and a client in one process on the stand-in's lobbies, the network game object attached
// to one of them, on a test clock.
#pragma once
#include <cstring>
#include <vector>

#include "net/KelvFacadeFixture.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/netgame/StartSync.h"

namespace netgametest {

using namespace kelvfacade;

inline double g_dNow = 100.0;
inline double TestClock() { return g_dNow; }

inline void ResetNetGame() {
  COrv7NetGame::Shutdown();
  COrv7NetGame::GetState() = COrv7NetGame::State();
  COrv7NetworkError::Destroy();
  SetNetGameCalls({});
  COrv7NetGame::SetClock(TestClock);
  g_dNow = 100.0;
}

class NetGameRoomTest : public FacadeTest {
protected:
  void SetUp() override {
    FacadeTest::SetUp();
    ResetNetGame();
    Host();
    ASSERT_EQ(Join(1), 1);
    ASSERT_TRUE(FramesUntil([&] { return players[1].pNet->IsInRoom(); }, 200));
    Frames(10);
  }
  void TearDown() override {
    ResetNetGame();
    FacadeTest::TearDown();
  }
  void AsClient() {
    players[1].Use();
    COrv7NetGame::AttachNetwork(players[1].pNet);
    COrv7NetGame::GetState().bHost = 0;
  }
  void AsHost() {
    players[0].Use();
    COrv7NetGame::AttachNetwork(players[0].pNet);
    COrv7NetGame::GetState().bHost = 1;
  }
  // As the host, with the room's game block and a member block for every slot, and no start
  // synchronisation left from before.
  void AsHostWithBlocks() {
    AsHost();
    KELV::CKelvSteamNetwork0& core = players[0].Core();
    if (core.SteamRoom().m_roomGameParam.Get() == nullptr) core.SteamRoom().m_roomGameParam = core.CreateGameParam(0);
    for (int32_t i = 0; i < 16; ++i) {
      KELV::CKelvRoomMember* m = core.SteamRoom().GetMember(i);
      if (m->m_gameParam.Get() == nullptr) m->m_gameParam = core.CreateGameParam(2);
    }
    COrv7NetGame::GetStartSync().Release();
  }
  static std::vector<uint8_t> Msg(int32_t nType, int32_t nLength = -1) {
    std::vector<uint8_t> v(size_t(nLength >= 0 ? nLength : COrv7NetGame::MessageLength(nType)), 0);
    std::memcpy(v.data(), &nType, 4);
    return v;
  }
  static void Deliver(const std::vector<uint8_t>& v, int32_t nSender) {
    COrv7NetGame::OnGameMessage(v.data(), uint32_t(v.size()), nSender);
  }
};


}  // namespace netgametest
