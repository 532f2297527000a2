// Peers' mission records of every type 1 to 51 received through the mission channel's real path
// (the link's kind and node, the expansion, the sender checks, the receive queue) and applied by
// the game's appliers over a small world (this machine's player, another player's mirror, the
// host's bot and ground mirrors), as the host (member 0) or as a client (member 1), as the first
// byte says. The rest is cut into records of {kind, node, type, sender, destination} and the
// type's payload (or fewer bytes at the end); after each the mirrors take a frame: their forecast
// positions stay finite, the player's aircraft is never moved or retargeted by a peer, and every
// queued record is its link's player's (the host's on the host's link).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "../../tests/online/FakeMissionLink.h"
#include "game/flight/OnlineDfmRequest.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/OnlineObjectSync.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/OnlineGameInfo.h"
#include "online/packets/PacketCatalogue.h"

namespace {

using namespace ORV;

class Player : public COrv7ObjBase {
public:
  Player() { m_pOnline = &online; }
  bool IsPlayer() const override { return true; }
  COrv7Obj_Online online;
};

struct SWorld {
  COrv7ObjManager objects;
  Player player;
  COrv7ObjOtherPlayerPlane other;
  COrv7ObjOnlineBotAircraft bot;
  COrv7ObjOnlineGround ground;
  SWorld() {
    CreateMissionManager();
    COrv7PlayMode::Set(false, true, true);
    COrv7PlayMode::SetHost(false);
    COrv7OnlineGameInfo::GetInstance().m_nAuthorityMember = 0;
    SetCurrentObjManager(&objects);
    objects.RegisterObj(&player, 40);
    objects.SetPlayer(&player);
    objects.RegisterObj(&other, 41);
    objects.RegisterObj(&bot, 42);
    objects.RegisterObj(&ground, 43);
    objects.m_apMembers[2] = &other;
    other.m_online.m_nMemberIndex = 2;
    InstallOnlineObjectSync();
    InstallDfmPacketAppliers();
    COrv7MissionNetwork::InstallHubReceivers(true);
  }
  // This machine as the host (member 0) or as member 1.
  void Reset(bool bHost) {
    COrv7PlayMode::SetHost(bHost);
    const int32_t nOwn = bHost ? 0 : 1;
    objects.m_apMembers[0] = objects.m_apMembers[1] = nullptr;
    objects.m_apMembers[nOwn] = &player;
    player.online.m_nMemberIndex = nOwn;
    g_pMissionManager->m_fMissionTime = 1.0f;
    player.m_current.m_vPosition = {1, 2, 3, 1};
    player.ClearTarget();
    for (COrv7ObjBase* p : {static_cast<COrv7ObjBase*>(&other), static_cast<COrv7ObjBase*>(&bot),
                            static_cast<COrv7ObjBase*>(&ground)}) {
      p->Reset();
      p->m_uState |= COrv7ObjBase::kActive | COrv7ObjBase::kActivated;
    }
    other.m_nPlayerType = bot.m_nPlayerType = 2;
    other.m_uPlayerTypeFlags = bot.m_uPlayerTypeFlags = 2;
  }
};

bool Finite(const zylib::Vector4& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  using namespace ORV::OnlineGame;
  static SWorld* s_pWorld = new SWorld();
  if (uSize < 1) return 0;
  SWorld& w = *s_pWorld;
  const bool bHost = (pData[0] & 1) != 0;
  w.Reset(bHost);
  CFakeMissionSession session;
  session.own = bHost ? 0 : 1;
  CFakeMissionLink link;
  link.nodes = {1000, 20001, 20002, 20003};
  link.nodePlayer = {{1000, 0}, {20001, 1}, {20002, 2}, {20003, 3}};
  link.ownNode = bHost ? 1000 : 20001;
  COrv7MissionNetwork channel;
  channel.Initialize(bHost, true, &link, &session);
  channel.Reset();
  constexpr uint8_t kKinds[] = {1, 2, 7};
  constexpr uint16_t kNodes[] = {1000, 20001, 20002, 20003, 20009};
  size_t off = 1;
  for (int nRecords = 0; nRecords < 400 && uSize - off >= 5; ++nRecords) {
    const uint8_t uKind = kKinds[pData[off] % 3];
    const uint16_t nNode = kNodes[pData[off + 1] % 5];
    const uint8_t uType = static_cast<uint8_t>(pData[off + 2] % 53);
    const uint8_t uSender = static_cast<uint8_t>(pData[off + 3] % 17);  // 16: no member
    const uint8_t uDestination = pData[off + 4];
    off += 5;
    // The wire form: the header, then the type's payload (fewer bytes when the input ends).
    size_t n = GetPacketWireSize(uType) > kPacketHeaderSize ? GetPacketWireSize(uType) - kPacketHeaderSize : 0;
    if (n > uSize - off) n = uSize - off;
    std::vector<uint8_t> bytes(kPacketHeaderSize + n, 0);
    bytes[0] = uSender;
    bytes[1] = uDestination;
    bytes[2] = uType;
    g_pMissionManager->m_fMissionTime += 0.05f;
    const float fTime = g_pMissionManager->m_fMissionTime - 0.01f;
    std::memcpy(bytes.data() + 4, &fTime, sizeof fTime);
    if (n > 0) std::memcpy(bytes.data() + kPacketHeaderSize, pData + off, n);
    off += n;
    link.inbound.push_back({std::move(bytes), nNode, uKind, uType});
    channel.PollReceived();
    const CPacketQueue& q = channel.ReceiveQueue();
    for (int32_t i = 0; i < q.GetCount(); ++i) {
      const SPacketData& r = q.At(i);
      const uint8_t uLink = link.GetNodePlayer(nNode);
      if (r.uSender == session.own || (bHost && (r.uSender != uLink || IsHostOnlyPacketType(r.uType)))) std::abort();
      if (!bHost && uLink != 0 && uLink != session.own && r.uSender != uLink) std::abort();
    }
    channel.ApplyReceived();
    for (COrv7ObjBase* p : {static_cast<COrv7ObjBase*>(&w.other), static_cast<COrv7ObjBase*>(&w.bot),
                            static_cast<COrv7ObjBase*>(&w.ground)}) {
      auto* f = static_cast<COrv7Obj_Forecast*>(p->GetOnlineForecast());
      f->Update(1.0f / 60.0f);
      if (!Finite(f->m_vPosition)) std::abort();
    }
    if (w.player.GetTarget() != nullptr || w.player.m_current.m_vPosition.x != 1.0f) std::abort();
  }
  channel.DiscardReceived();
  return 0;
}
