// DFM event records from the host, any number of them in a row, into the DFM component of an AI
// aircraft (byte 0 chooses an online or a local owner and whether it starts pursued). Between
// records the component ticks and flies; its requests, manoeuvre kind and state stay sound.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "game/ai/ObjAircraftNpc2.h"
#include "game/flight/ObjDfmNpc.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjManager.h"

namespace {

using namespace ORV;

struct Npc : COrv7ObjAircraftNpc2 {
  Npc() {
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  // Backs GetTarget and SetTarget, so a target the component sets through its owner can be read
  // back and checked after each record.
  COrv7ObjBase* pTarget = nullptr;
  bool bOnline = false;
  COrv7Obj_DfmNpc dfm;
  COrv7ObjBase* GetTarget() override { return pTarget; }
  int32_t SetTarget(COrv7ObjBase* p) override {
    pTarget = p;
    return 0;
  }
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsOnlineAircraft() const override { return bOnline; }
};

struct Other : COrv7ObjBase {
  Other() {
    m_nCategory = kObjCategoryAircraft;
    m_uState = kActive | kActivated;
    m_current.m_mtxRotation.SetIdentity();
    dfm.SetOwner(this);
  }
  COrv7Obj_Dfm dfm;
  COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  bool IsOtherPlayer() const override { return true; }
};

struct Scene {
  Scene() {
    SetCurrentObjManager(&manager);
    COrv7PlayMode::Set(true, true, false);
    CreateMissionManager();
    npc.m_nSide = 2;
    a.m_nSide = b.m_nSide = 1;
    manager.RegisterObj(&npc, 20);
    manager.RegisterObj(&a, 21);
    manager.RegisterObj(&b, 22);
    // Unlike a and b, this object gets no category, active state or DFM component here, so records
    // can also name a bare object.
    manager.RegisterObj(&plain, 23);
  }
  COrv7ObjManager manager;
  Npc npc;
  Other a, b;
  COrv7ObjBase plain;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once and kept for the whole process, so whatever one input changes must be put back
  // below before the next runs.
  static Scene* s = new Scene();
  if (size < 1) return 0;
  Npc& npc = s->npc;
  npc.bOnline = (data[0] & 0x1) != 0;
  npc.pTarget = nullptr;
  s->a.dfm.Reset();
  s->b.dfm.Reset();
  npc.dfm.Reset();
  // Comes after the Reset calls, which would otherwise act on the new pursuit. A first byte of 3
  // gives an online owner already pursued by a.
  if (data[0] & 0x2) npc.dfm.AddPursuer(&s->a);
  g_pMissionManager->m_fMissionTime = 0.0f;
  // Only whole records are taken, since OnDfmEvent gets no length; leftover bytes at the end are
  // ignored.
  for (size_t off = 1; off + sizeof(SDfmEventRecord) <= size; off += sizeof(SDfmEventRecord)) {
    npc.dfm.OnDfmEvent(data + off);
    // The mission clock moves by the same 1/30 s that the three steps below receive, keeping
    // absolute and elapsed time in line.
    g_pMissionManager->m_fMissionTime += 1.0f / 30.0f;
    npc.dfm.Update(1.0f / 30.0f);
    npc.dfm.UpdateCircle(1.0f / 30.0f);
    npc.dfm.UpdateMovement(1.0f / 30.0f);
    // Only the low six request bits may be set; 0x40, for example, aborts.
    if (npc.dfm.m_uRequests & ~0x3Fu) std::abort();
    const int32_t k = npc.dfm.m_nManeuverKind;
    if (k != COrv7Obj_DfmNpc::kNoManeuver && (k < 0 || k > 41)) std::abort();
    if (!npc.dfm.IsIn(&COrv7Obj_DfmNpc::StateFree) && !npc.dfm.IsIn(&COrv7Obj_DfmNpc::StateEscape) &&
        !npc.dfm.IsIn(&COrv7Obj_DfmNpc::StateDisabled))
      std::abort();
    // The pointer is only compared, not followed. The aircraft itself as its own target also
    // aborts.
    COrv7ObjBase* t = npc.pTarget;
    if (t && t != &s->a && t != &s->b && t != &s->plain) std::abort();
  }
  return 0;
}
