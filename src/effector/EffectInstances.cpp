/*
 * Keeps effect instances in a fixed table and changes their state on request, by handle, object or
 * point group. A request fills the first free entry, and stops either mark matching entries as
 * stopping or free them at once. The walks by handle and object rely on the active count to end
 * early, so it must change with every entry taken or freed.
 */
#include "effector/EffectInstances.h"

#include <initializer_list>

namespace Effector {

CInstanceTable& CInstanceTable::Get() {
  static CInstanceTable s_table;
  return s_table;
}

// Returns false when the table is full and evicts nothing itself; MakeRoom can free an entry.
bool CInstanceTable::StartEffect(const EffectRequest& r) {
  for (SInstance& s : m_aInstance) {
    if (s.eState != kFree) continue;
    s.eState = kRunning;
    s.bAttached = r.bAttach;
    s.nHandle = r.nHandle;
    s.nCullClass = r.nCullClass;
    s.nPointGroup = r.nPointGroup;
    s.uRequestKind = r.uRequestKind;
    s.uHoldKey = r.uHoldKey;
    s.nDefinitionIndex = r.nDefinitionIndex;
    s.pObject = r.pObject;
    ++m_nActive;
    return true;
  }
  return false;
}

void CInstanceTable::Free(SInstance& s) {
  if (s.eState == kFree) return;
  s = SInstance{};
  --m_nActive;
}

// Walks the instances in use, stopping once as many as the active count have been seen.
template <class Match, class Act>
void CInstanceTable::ForActive(Match match, Act act) {
  int32_t nSeen = 0;
  // Copied because act may free entries and lower m_nActive. With three in use and the first
  // killed, the live count of 2 would end the walk before the third.
  const int32_t nActive = m_nActive;
  for (SInstance& s : m_aInstance) {
    if (nSeen >= nActive) break;
    if (s.eState == kFree) continue;
    ++nSeen;
    if (match(s)) act(s);
  }
}

void CInstanceTable::StopEffect(int32_t h) {
  if (h == -1) return;
  ForActive([h](const SInstance& s) { return s.nHandle == h; },
            [](SInstance& s) {
              s.eState = kStopping;
              s.bAttached = 0;
            });
}

// Unlike StopEffect, leaves bAttached as it was.
void CInstanceTable::StopEmission(int32_t h) {
  if (h == -1) return;
  ForActive([h](const SInstance& s) { return s.nHandle == h; }, [](SInstance& s) { s.eState = kStopping; });
}

void CInstanceTable::KillEffect(int32_t h) {
  if (h == -1) return;
  ForActive([h](const SInstance& s) { return s.nHandle == h; }, [this](SInstance& s) { Free(s); });
}

void CInstanceTable::StopObjectEffects(const void* p, bool bKill) {
  if (!p) return;
  ForActive([p](const SInstance& s) { return s.pObject == p; },
            [this, bKill](SInstance& s) {
              if (bKill) {
                Free(s);
              } else {
                s.eState = kStopping;
                s.bAttached = 0;
              }
            });
}

void CInstanceTable::StopPointGroupEffects(const void* p, int32_t g, bool bKill) {
  if (!p) return;
  ForActive([p, g](const SInstance& s) { return s.pObject == p && s.nPointGroup == g; },
            [this, bKill](SInstance& s) {
              if (bKill) {
                Free(s);
              } else {
                s.eState = kStopping;
                s.bAttached = 0;
              }
            });
}

// The instances keep no model point, so none is found by its number.
void CInstanceTable::StopPointNumberEffects(const void* /*pObject*/, int32_t /*nNumber*/) {}

void CInstanceTable::ReleaseAll(bool bKeepHeld) {
  for (SInstance& s : m_aInstance) {
    if (s.eState == kFree) continue;
    // Entries with a hold key or of request kind 8 survive when bKeepHeld is set.
    if (bKeepHeld && (s.uHoldKey != 0 || s.uRequestKind == 8)) continue;
    Free(s);
  }
}

bool CInstanceTable::MakeRoom() {
  // Gives up one entry per call, of class 3 if there is one, else of class 1; other classes are
  // never evicted.
  for (int32_t nClass : {3, 1}) {
    for (SInstance& s : m_aInstance) {
      if (s.eState != kFree && s.eState != kDead && s.nCullClass == nClass) {
        Free(s);
        return true;
      }
    }
  }
  return false;
}

void CInstanceTable::Update(float /*fDelta*/) {}

void CInstanceTable::ResetObservers() {
  for (SInstance& s : m_aInstance) s = SInstance{};
  // Entries are cleared without Free, so the count must be zeroed here.
  m_nActive = 0;
}

}  // namespace Effector
