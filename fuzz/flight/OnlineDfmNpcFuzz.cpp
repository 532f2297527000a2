// DFM data records into the online part of an auto-piloted aircraft on the host, each item 22
// bytes: an operation byte (its low two bits: SetRequest, OnAnswer, a first RequestEntry, a later
// one), a time step in 1/60 s, then the 20-byte record. Handle ids 0 and 1 name the aircraft and
// its target (the other bytes stay as sent). After each item the part steps; its slot holds only
// records it can take: finite times, slot bytes 0 to 3, a grant only of the open request's target.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/FuzzInput.h"
#include "game/flight/OnlineDfmNpc.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionOnlineDfmEvent.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV;

struct Plane : COrv7ObjBase {
  Plane() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
  }
  COrv7ObjBase* pTarget = nullptr;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  bool IsOtherPlayer() const override { return pTarget == nullptr; }
};

// Stores each posted request in the part as the event does on the host.
struct Events : COrv7MissionOnlineDfmEvent {
  void PostDfmRequest(COrv7ObjBase* pAircraft, COrv7ObjBase* pTarget, COrv7ObjBase*, int32_t nKind, int32_t nSlot,
                      float fValue) override {
    SDfmData d;
    d.hRequester.Set(pAircraft);
    d.hTarget.Set(pTarget);
    d.uSlot = static_cast<uint8_t>(nSlot);
    d.uKind = static_cast<uint8_t>(nKind);
    d.fSecondTime = g_pMissionManager->GetMissionTime();
    d.fRequestTime = nKind == 15 || nKind == 16 ? fValue : d.fSecondTime;
    pPart->SetRequest(d);
    pPart->ClearAnswer(&nSlot);
  }
  COrv7Obj_OnlineDfm* pPart = nullptr;
};

struct Scene {
  Scene() {
    SetCurrentObjManager(&manager);
    COrv7PlayMode::Set(true, true, true);
    COrv7PlayMode::SetHost(true);
    CreateMissionManager();
    manager.RegisterObj(&npc, 0);
    manager.RegisterObj(&remote, 1);
    npc.m_attribute.m_uControl = 0x1;
    npc.pTarget = &remote;
    part.SetOwner(&npc);
    events.pPart = &part;
    COrv7MissionOnlineDfmEvent::SetInstance(&events);
  }
  COrv7ObjManager manager;
  Plane npc, remote;
  COrv7Obj_OnlineDfmNpc part;
  Events events;
};

bool Sound(const SDfmData& d) { return std::isfinite(d.fRequestTime) && std::isfinite(d.fSecondTime) && d.uSlot < 4; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scene* s = new Scene();
  s->part.Reset();
  g_pMissionManager->m_fMissionTime = 1.0f;
  constexpr size_t kItem = 2 + sizeof(SDfmData);
  for (size_t off = 0; off + kItem <= size; off += kItem) {
    SDfmData d;
    std::memcpy(&d, data + off + 2, sizeof(d));
    fuzzinput::TouchBytes(&d, sizeof(d));
    const float fNow = g_pMissionManager->GetMissionTime();
    switch (data[off] & 0x3) {
      case 0: s->part.SetRequest(d); break;
      case 1: s->part.OnAnswer(d, &fNow); break;
      default: {
        const int32_t nFirst = (data[off] & 0x3) == 2;
        s->part.RequestEntry(&nFirst);
        break;
      }
    }
    const float dt = data[off + 1] / 60.0f;
    g_pMissionManager->m_fMissionTime += dt;
    s->part.Update(&dt);
    COrv7MissionOnline::GetLoopback().clear();
    const SDfmRequestSlot& slot = s->part.m_slot;
    if (!Sound(slot.request) || !std::isfinite(slot.fAnswerTime)) std::abort();
    if (IsPresent(slot.answer) && (!Sound(slot.answer) || slot.answer.uKind != 21)) std::abort();
    if (s->part.IsAccepted(nullptr) && !slot.answer.hTarget.IsObject(&s->remote)) std::abort();
  }
  return 0;
}
