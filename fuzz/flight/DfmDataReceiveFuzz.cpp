// DFM data records and chase-end reasons from session members, each item 22 bytes: an operation
// byte (bit 0: this machine hosts; bit 1: a chase-end reason instead of a data record), the
// sender's member number, then the 20-byte record (a reason takes the first 10). Handle ids 0, 1
// and 2 name the local player (member 1), another member's aircraft (member 2) and a bot. After
// each item the host's arbitration steps; the online parts hold only records with finite times
// in the slot their byte names.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/FuzzInput.h"
#include "game/flight/DFM.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/OnlineDfmNpc.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/flight/OnlineDfmRequest.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjManager.h"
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
  COrv7Obj_Dfm dfm;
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
  g_pDfm->m_arbitration.Reset();
  g_pMissionManager->m_fMissionTime = 5.0f;
  constexpr size_t kItem = 2 + sizeof(SDfmData);
  for (size_t off = 0; off + kItem <= size; off += kItem) {
    uint8_t record[sizeof(SDfmData)];
    std::memcpy(record, data + off + 2, sizeof(record));
    fuzzinput::TouchBytes(record, sizeof(record));
    COrv7PlayMode::SetHost((data[off] & 0x1) != 0);
    const int32_t nSender = data[off + 1] % 20;
    if (data[off] & 0x2) {
      ReceiveDfmEndReason(record, 10, nSender);
    } else {
      ReceiveDfmData(record, sizeof(record), nSender);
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
