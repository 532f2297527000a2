// A stream of DFM data records from session members, each record 27 bytes: an operation byte, the
// sending member (signed), the 20-byte record, the request time and a time step in 1/60 s. The
// requester and target handle ids 0 to 7 name the session's aircraft (the other bytes stay as
// sent). ORV_FUZZ_MODE 0 posts every record as a request; 1 sends requests and acknowledgements
// by the operation's low bit. After each record the tables hold only states, slots, members and
// latencies the arbitration can make.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "game/flight/DfmArbitration.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV;

struct Aircraft : COrv7ObjBase {
  Aircraft() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    dfm.SetOwner(this);
  }
  bool bPlayer = false, bOther = false, bBot = false;
  COrv7Obj_Dfm dfm;
  COrv7Obj_Online online;
  bool IsPlayer() const override { return bPlayer; }
  bool IsOtherPlayer() const override { return bOther; }
  bool IsBot() const override { return bBot; }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
};

struct Session {
  std::unique_ptr<COrv7ObjManager> manager = std::make_unique<COrv7ObjManager>();
  Aircraft a[8];
  Session() {
    SetCurrentObjManager(manager.get());
    CreateMissionManager();
    COrv7PlayMode::Set(true, true, true);
    for (int i = 0; i < 8; ++i) {
      manager->RegisterObj(&a[i], 10 + i);
      if (i < 4) {
        a[i].online.m_nMemberIndex = i;
        a[i].m_pOnline = &a[i].online;
        (i == 0 ? a[i].bPlayer : i == 3 ? a[i].bBot : a[i].bOther) = true;
        manager->SetMemberSlot(&a[i]);
      }
    }
    a[4].m_attribute.m_uControl |= 1u;
  }
};

bool ValidState(int32_t n) { return n == 0 || n == 1 || n == 2 || n == 3 || n == 4 || n == 9 || n == 11 || n == 13; }

void Check(const COrv7DFM_Arbitration& arb) {
  const float fLatency = 2.0f * COrv7DFM_Arbitration::GetRequestLife();
  for (int i = 0; i < COrv7DFM_Arbitration::kRecords; ++i) {
    const COrv7DFM_Arbitration::SRecord& r =
        i < COrv7DFM_Arbitration::kMemberRecords ? arb.m_member[i] : arb.m_freeBot[i - COrv7DFM_Arbitration::kMemberRecords];
    if (!ValidState(r.nState) || r.nSlot < -1 || r.nSlot > 3 || r.nMember < -1 || r.nMember > 15) std::abort();
    if (!(r.fLatency >= 0.0f && r.fLatency <= fLatency)) std::abort();
    if (r.nState != 0 && !(std::isfinite(r.fRequestTime) && std::isfinite(r.fGrantEnd) && std::isfinite(r.fExpiry)))
      std::abort();
    // A member record in use belongs to its own member's aircraft.
    if (i < COrv7DFM_Arbitration::kMemberRecords && r.nState != 0 && r.nMember != i / 4) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Session s;
  COrv7DFM_Arbitration arb;
  float fNow = 100.0f;
  g_pMissionManager->m_fMissionTime = fNow;
  constexpr size_t kMessage = 27;
  for (size_t o = 0; o + kMessage <= size; o += kMessage) {
    const uint8_t* p = data + o;
    const uint8_t uOp = p[0];
    const int32_t nSender = static_cast<int8_t>(p[1]);
    SDfmData d;
    std::memcpy(&d, p + 2, sizeof(d));
    float fRequestTime = 0.0f;
    std::memcpy(&fRequestTime, p + 22, sizeof(fRequestTime));
    for (COrv7ObjHandle* h : {&d.hRequester, &d.hTarget})
      if (h->m_nId >= 0 && h->m_nId < 8) h->Set(&s.a[h->m_nId]);
#if ORV_FUZZ_MODE == 1
    if (uOp & 1)
      arb.OnAcknowledge(d, nSender);
    else
      arb.PostRequest(d, fRequestTime, nSender);
#else
    arb.PostRequest(d, fRequestTime, nSender);
#endif
    Check(arb);
    if (uOp & 2) {
      arb.Update();
      Check(arb);
    }
    fNow += static_cast<float>(p[26]) / 60.0f;
    g_pMissionManager->m_fMissionTime = fNow;
    COrv7MissionOnline::GetLoopback().clear();
  }
  return 0;
}
