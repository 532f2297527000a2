// Peers' unit, aircraft state, target, weapon, ASM and blend-level records applied over a small
// world (this machine's player, another player's mirror, the host's bot and ground mirrors). The
// input is cut into records of a type byte, a sender byte and that type's payload; after each the
// mirrors take a frame: their forecast positions stay finite and the player's aircraft is never
// moved or retargeted by a peer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjOnlineKinds.h"
#include "game/object/OnlineObjectSync.h"
#include "game/object/core/ObjManager.h"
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

constexpr int32_t kTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 20, 41};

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
    objects.m_apMembers[1] = &player;
    objects.m_apMembers[2] = &other;
    player.online.m_nMemberIndex = 1;
    other.m_online.m_nMemberIndex = 2;
    InstallOnlineObjectSync();
  }
  void Reset() {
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
  static SWorld* s_pWorld = new SWorld();
  SWorld& w = *s_pWorld;
  w.Reset();
  size_t off = 0;
  while (uSize - off >= 2) {
    const int32_t nType = kTypes[pData[off] % (sizeof(kTypes) / sizeof(kTypes[0]))];
    const int32_t nSender = pData[off + 1] % 17;  // 16: no member
    off += 2;
    const uint32_t n = ORV::OnlineGame::GetPacketPayloadSize(nType);
    if (uSize - off < n) break;
    uint8_t ab[412] = {};
    std::memcpy(ab, pData + off, n);
    off += n;
    g_pMissionManager->m_fMissionTime += 0.05f;
    COrv7MissionOnline::ApplyPacket(nType, ab, n, g_pMissionManager->m_fMissionTime - 0.01f, nSender);
    for (COrv7ObjBase* p : {static_cast<COrv7ObjBase*>(&w.other), static_cast<COrv7ObjBase*>(&w.bot),
                            static_cast<COrv7ObjBase*>(&w.ground)}) {
      auto* f = static_cast<COrv7Obj_Forecast*>(p->GetOnlineForecast());
      f->Update(1.0f / 60.0f);
      if (!Finite(f->m_vPosition)) std::abort();
    }
    if (w.player.GetTarget() != nullptr || w.player.m_current.m_vPosition.x != 1.0f) std::abort();
  }
  return 0;
}
