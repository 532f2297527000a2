// The DFM packets session members send, through the mission online part's receive step; each
// item 42 bytes: an operation byte (bit 0: this machine hosts; bits 1 and 2: 0 a DFM data record
// (type 21), 1 a DFM event (type 18), 2 a circle sample (type 19), 3 a record of a size its type
// does not have), the sender's member number, the sent time (4 bytes), then 36 payload bytes (a
// data record takes the first 20, an event the first 10). Handle ids 0, 1 and 2 name the local
// player (member 1), another member's aircraft (member 2, chasing the escaping player) and a bot.
// After each item the host's arbitration steps; the online parts hold only records with finite
// times in the slot their byte names, and a circle sample kept is finite with its radius in range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/FuzzInput.h"
#include "game/flight/DFM.h"
#include "game/flight/ObjDfmOnlineNpc.h"
#include "game/flight/ObjDfmOnlinePlayerCircle.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/OnlineDfmNpc.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/flight/OnlineDfmRequest.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV;

struct Other : COrv7ObjBase {
  Other() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    dfm.SetOwner(this);
  }
  COrv7Obj_DfmOnlineNpc dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsOtherPlayer() const override { return true; }
};

struct BotDfm : COrv7Obj_Dfm {
  COrv7Obj_OnlineDfmNpc online;
  COrv7Obj_OnlineDfm* GetOnlineDfmB() override { return &online; }
};

struct Bot : COrv7ObjBase {
  Bot() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    dfm.SetOwner(this);
    dfm.online.SetOwner(this);
  }
  BotDfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsBot() const override { return true; }
};

struct Scene {
  Scene() {
    SetCurrentObjManager(&manager);
    COrv7PlayMode::Set(true, true, true);
    CreateMissionManager();
    CreateDfm();
    manager.RegisterObj(&plane, 0);
    manager.RegisterObj(&other, 1);
    manager.RegisterObj(&bot, 2);
    manager.SetPlayer(&plane);
    manager.m_apMembers[1] = &plane;
    manager.m_apMembers[2] = &other;
    plane.m_pOnline = &planeOnline;
    planeOnline.m_nMemberIndex = 1;
    other.m_pOnline = &otherOnline;
    otherOnline.m_nMemberIndex = 2;
    plane.m_nSide = 1;
    other.m_nSide = bot.m_nSide = 2;
    plane.m_lockon.m_target.Set(&other);
    COrv7MissionOnline::SetLocalMember(1);
  }
  COrv7ObjManager manager;
  COrv7ObjPlayerPlane plane;
  Other other;
  Bot bot;
  COrv7Obj_Online planeOnline, otherOnline;
};

bool Sound(const SDfmData& d, int32_t nSlot) {
  return std::isfinite(d.fRequestTime) && std::isfinite(d.fSecondTime) && (d.uKind == 0 || d.uSlot == nSlot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene* s = new Scene();
  COrv7Obj_OnlineDfmPlayer& part = s->plane.m_dfm.m_online;
  part.Reset();
  s->bot.dfm.online.Reset();
  s->other.dfm.Reset();
  g_pDfm->m_arbitration.Reset();
  g_pMissionManager->m_fMissionTime = 5.0f;
  constexpr size_t kPayload = COrv7MissionOnline::kDfmCircleSize;
  constexpr size_t kItem = 6 + kPayload;
  for (size_t off = 0; off + kItem <= size; off += kItem) {
    // The other member's aircraft chases the escaping player, so circle samples reach its circle.
    s->other.dfm.m_uFlags |= 0x2u;
    s->other.dfm.m_hChaseTarget.Set(&s->plane);
    s->plane.m_dfm.m_uFlags |= 0x4u;
    COrv7MissionOnline::SPacket p;
    std::memcpy(p.auData, data + off + 6, kPayload);
    fuzzinput::TouchBytes(p.auData, kPayload);
    std::memcpy(&p.fTime, data + off + 2, sizeof(p.fTime));
    COrv7PlayMode::SetHost((data[off] & 0x1) != 0);
    p.nSender = data[off + 1] % 20;
    switch ((data[off] >> 1) & 0x3) {
      case 0:
        p.nType = COrv7MissionOnline::kPacketDfmData;
        p.nSize = COrv7MissionOnline::kDfmDataSize;
        break;
      case 1:
        p.nType = COrv7MissionOnline::kPacketDfmEndReason;
        p.nSize = COrv7MissionOnline::kDfmEndReasonSize;
        break;
      case 2:
        p.nType = COrv7MissionOnline::kPacketDfmCircle;
        p.nSize = COrv7MissionOnline::kDfmCircleSize;
        break;
      default:
        p.nType = COrv7MissionOnline::kPacketDfmEndReason + (data[off] >> 3) % 4;
        p.nSize = data[off + 1] % (kPayload + 1);
        break;
    }
    // Through the receive queue and the online frame step, as the transport hands records over.
    COrv7MissionOnline::Receive(p);
    COrv7MissionOnline::Update(1.0f / 60.0f);
    auto* pCircle = dynamic_cast<COrv7Obj_DfmOnlinePlayerCircle*>(s->other.dfm.GetCircle());
    if (pCircle && pCircle->m_fPendingTime != 0.0f) {
      const SDfmCircleData& c = pCircle->m_pending;
      if (!std::isfinite(pCircle->m_fPendingTime) || !std::isfinite(c.fAngle) || !std::isfinite(c.fDistance) ||
          !(c.fRadius >= 0.0f && c.fRadius <= SDfmCircleData::kMaxRadius))
        std::abort();
    }
    g_pMissionManager->m_fMissionTime += 1.0f / 60.0f;
    COrv7PlayMode::SetHost(true);
    g_pDfm->m_arbitration.Update();
    const float dt = 1.0f / 60.0f;
    part.Update(&dt);
    COrv7MissionOnline::GetLoopback().clear();
    for (int32_t i = 0; i < COrv7Obj_OnlineDfmPlayer::kSlotCount; ++i) {
      const SDfmRequestSlot& slot = part.m_slots[i];
      if (!Sound(slot.request, i) || !Sound(slot.answer, i) || !Sound(slot.ack, i)) std::abort();
    }
    const SDfmRequestSlot& npc = s->bot.dfm.online.m_slot;
    if (!std::isfinite(npc.request.fRequestTime) || !std::isfinite(npc.answer.fRequestTime)) std::abort();
  }
  return 0;
}
