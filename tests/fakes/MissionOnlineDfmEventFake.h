// A recording receiver of the mission's online DFM requests. With a part set it also does what the
// event does for a requester on the host: builds the record, stores it in the part with SetRequest
// and clears that slot's answer.
#pragma once
#include <vector>

#include "game/flight/OnlineDfm.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionOnlineDfmEvent.h"

struct MissionOnlineDfmEventFake : COrv7MissionOnlineDfmEvent {
  struct Post {
    ORV::COrv7ObjBase* pAircraft;
    ORV::COrv7ObjBase* pTarget;
    ORV::COrv7ObjBase* pThird;
    int32_t nKind;
    int32_t nSlot;
    float fValue;
    float fTime;
  };
  MissionOnlineDfmEventFake() { SetInstance(this); }
  ~MissionOnlineDfmEventFake() override { SetInstance(nullptr); }

  void PostDfmRequest(ORV::COrv7ObjBase* pAircraft, ORV::COrv7ObjBase* pTarget, ORV::COrv7ObjBase* pThird,
                      int32_t nKind, int32_t nSlot, float fValue) override {
    const float fNow = g_pMissionManager ? g_pMissionManager->GetMissionTime() : 0.0f;
    posts.push_back({pAircraft, pTarget, pThird, nKind, nSlot, fValue, fNow});
    if (!pPart) return;
    ORV::SDfmData d;
    d.hRequester.Set(pAircraft);
    d.hTarget.Set(pTarget);
    d.uSlot = static_cast<uint8_t>(nSlot);
    d.uKind = static_cast<uint8_t>(nKind);
    // Renewal kinds carry the request time they renew.
    d.fRequestTime = nKind >= 11 && nKind <= 16 ? fValue : fNow;
    d.fSecondTime = fNow;
    pPart->SetRequest(d);
    pPart->ClearAnswer(&nSlot);
  }

  ORV::COrv7Obj_OnlineDfm* pPart = nullptr;
  std::vector<Post> posts;
};
