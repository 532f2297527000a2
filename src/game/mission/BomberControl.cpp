/*
 * Tracks one list of bomb targets from collection to result, outside online play only. Collecting
 * fills the list when it is empty, mark events then work through it, and the event that completes
 * it leaves a result and frees the list for the next collection. The result waits in the object
 * until it is taken, which hands it on and clears it.
 */
#include "game/mission/BomberControl.h"

#include "game/mission/MissionArmsEvent.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEvent.h"

namespace {
COrv7BomberControl::World g_emptyWorld;
COrv7BomberControl::World* g_pWorld = nullptr;
}  // namespace

COrv7BomberControl::World& COrv7BomberControl::GetWorld() { return g_pWorld ? *g_pWorld : g_emptyWorld; }
void COrv7BomberControl::SetWorld(World* pWorld) { g_pWorld = pWorld; }

void COrv7BomberControl::Reset() {
  for (Target& t : m_aTargets) t = Target{};
  m_nTargets = 0;
  m_nResult = kResultNone;
}

void COrv7BomberControl::CollectTargets(const Candidate* pCandidates, int32_t nCount, int32_t nStart) {
  if (COrv7PlayMode::IsOnline() || !pCandidates || m_nTargets > 0 || nStart < 0) return;
  ORV::COrv7ObjBase* apFound[kMaxTargets] = {};
  for (int32_t i = nStart; i < nCount; ++i) {
    int32_t nFound = GetWorld().FindPairTargets(pCandidates[i], apFound, kMaxTargets);
    if (nFound <= 0) continue;
    // The count comes from the installed world, so it is capped before it indexes the two 32-slot
    // arrays.
    if (nFound > kMaxTargets) nFound = kMaxTargets;
    for (int32_t k = 0; k < nFound; ++k) {
      m_aTargets[k].object.Set(apFound[k]);
      m_aTargets[k].uMarked = 0;
    }
    m_nTargets = nFound;
    return;
  }
}

void COrv7BomberControl::OnMugbTgtMarkedEvent(ORV::COrv7ObjBase* pObj) {
  if (COrv7PlayMode::IsOnline() || m_nTargets <= 0) return;
  int32_t nMarked = 0;
  bool bFlagged = false;
  for (int32_t i = 0; i < m_nTargets; ++i) {
    Target& t = m_aTargets[i];
    ORV::COrv7ObjBase* p = t.object.Get();
    if (pObj && p == pObj && !t.uMarked) {
      t.uMarked = 1;
      COrv7MissionEvent::CallScriptObj("OnMugbTgtMarkedEvent", pObj);
    }
    if (t.uMarked) ++nMarked;
    // Checked on each target, marked or not, so a single flagged one decides the result for the
    // whole list.
    if (p && GetWorld().HasFlag29(p)) bFlagged = true;
  }
  // With three targets and two marked, 2 < 3 returns here. The flags seen on such a pass are
  // dropped, so only those read on the completing pass count.
  if (nMarked < m_nTargets) return;
  m_nResult = bFlagged ? kResultMarkedFlagged : kResultMarked;
  for (Target& t : m_aTargets) t = Target{};
  m_nTargets = 0;
}

void COrv7BomberControl::TakeResult() {
  if (COrv7PlayMode::IsOnline()) return;
  if (m_nResult == kResultMarked) ORV::COrv7MissionArmsEvent::OnMugbResult(0);
  if (m_nResult == kResultMarkedFlagged) ORV::COrv7MissionArmsEvent::OnMugbResult(1);
  m_nResult = kResultNone;
}
