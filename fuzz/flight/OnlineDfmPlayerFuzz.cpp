// DFM data records into the local player's online part on a client, each item 22 bytes: an
// operation byte (its low two bits: SetRequest, OnAnswer, StoreAck, the entry step; bit 2 sets
// the manoeuvre bit of the player's component), a time step in 1/60 s, then the 20-byte record.
// Handle ids 0 and 1 name the player and its target (the other bytes stay as sent). After each
// item the part steps; its slots hold only records they can take: finite times, each in the slot
// its byte names, answers only of codes 21 to 26, support records only in states 0 to 8.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/FuzzInput.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionOnlineDfmEvent.h"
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
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsOtherPlayer() const override { return true; }
};

// Stores each posted request in the part as the event does.
struct Events : COrv7MissionOnlineDfmEvent {
  void PostDfmRequest(COrv7ObjBase* pAircraft, COrv7ObjBase* pTarget, COrv7ObjBase*, int32_t nKind, int32_t nSlot,
                      float fValue) override {
    SDfmData d;
    d.hRequester.Set(pAircraft);
    d.hTarget.Set(pTarget);
    d.uSlot = static_cast<uint8_t>(nSlot);
    d.uKind = static_cast<uint8_t>(nKind);
    d.fSecondTime = g_pMissionManager->GetMissionTime();
    d.fRequestTime = nKind >= 11 && nKind <= 16 ? fValue : d.fSecondTime;
    pPart->SetRequest(d);
    pPart->ClearAnswer(&nSlot);
  }
  COrv7Obj_OnlineDfm* pPart = nullptr;
};

struct Scene {
  Scene() {
    SetCurrentObjManager(&manager);
    COrv7PlayMode::Set(true, true, true);
    COrv7PlayMode::SetHost(false);
    CreateMissionManager();
    manager.RegisterObj(&plane, 0);
    manager.RegisterObj(&other, 1);
    plane.m_nSide = 1;
    other.m_nSide = 2;
    plane.m_uRoleWord = 0x3;
    plane.m_pOnline = &online;
    online.m_nMemberIndex = 1;
    plane.m_current.m_vPosition = {0.0f, 1000.0f, 0.0f, 1.0f};
    other.m_current.m_vPosition = {0.0f, 1000.0f, 300.0f, 1.0f};
    plane.m_lockon.m_target.Set(&other);
    events.pPart = &plane.m_dfm.m_online;
    COrv7MissionOnlineDfmEvent::SetInstance(&events);
  }
  COrv7ObjManager manager;
  COrv7ObjPlayerPlane plane;
  Other other;
  COrv7Obj_Online online;
  Events events;
};

bool Sound(const SDfmData& d, int32_t nSlot) {
  return std::isfinite(d.fRequestTime) && std::isfinite(d.fSecondTime) && (d.uKind == 0 || d.uSlot == nSlot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene* s = new Scene();
  COrv7Obj_OnlineDfmPlayer& part = s->plane.m_dfm.m_online;
  part.Reset();
  s->plane.m_dfm.m_uFlags = 0;
  s->plane.m_dfm.m_fEntryHold = s->plane.m_dfm.m_fEntryRangeTime = 0.0f;
  s->plane.m_dfm.m_entryWindow.Start(0.0f, 0);
  s->plane.m_dfm.m_entryCooldown.Start(0.0f, 0);
  g_pMissionManager->m_fMissionTime = 1.0f;
  constexpr size_t kItem = 2 + sizeof(SDfmData);
  for (size_t off = 0; off + kItem <= size; off += kItem) {
    SDfmData d;
    std::memcpy(&d, data + off + 2, sizeof(d));
    fuzzinput::TouchBytes(&d, sizeof(d));
    const float fNow = g_pMissionManager->GetMissionTime();
    if (data[off] & 0x4) {
      s->plane.m_dfm.m_uFlags |= COrv7Obj_Dfm::kManeuver;
    } else {
      s->plane.m_dfm.m_uFlags &= ~COrv7Obj_Dfm::kManeuver;
    }
    const float dt = data[off + 1] / 60.0f;
    switch (data[off] & 0x3) {
      case 0: part.SetRequest(d); break;
      case 1: part.OnAnswer(d, &fNow); break;
      case 2: part.StoreAck(d); break;
      default: part.UpdateEntry(dt); break;
    }
    g_pMissionManager->m_fMissionTime += dt;
    part.Update(&dt);
    COrv7MissionOnline::GetLoopback().clear();
    for (int32_t i = 0; i < COrv7Obj_OnlineDfmPlayer::kSlotCount; ++i) {
      const SDfmRequestSlot& slot = part.m_slots[i];
      if (!Sound(slot.request, i) || !Sound(slot.answer, i) || !Sound(slot.ack, i)) std::abort();
      if (!std::isfinite(slot.fAnswerTime)) std::abort();
      if (IsPresent(slot.answer) && (slot.answer.uKind < 21 || slot.answer.uKind > 26)) std::abort();
    }
    for (const SDfmSupport& r : part.m_support)
      if (r.nState < 0 || r.nState > 8 || !std::isfinite(r.fTime)) std::abort();
  }
  return 0;
}
