/*
 * Runs delayed releases for numbered slots and destroys queued world objects and units.
 * RequestRelease arms a slot's counter and the queue methods append to fixed lists; Update then
 * runs the due slots first, followed by plain objects, player objects and units. Resource groups
 * are emptied through ReleaseGroup, whichever path asked. A queued object has already left its
 * manager, so the manager no longer lists it while it waits for Update.
 */
#include "game/resource/GameResourceReleaser.h"

#include "engine/model/ModelTextureManager.h"
#include "game/resource/GameResource.h"
#include "file/resource/LightAllocator.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/core/ObjEffectBridge.h"
#include "game/object/core/ObjWorld.h"
#include "game/resource/ResourceWorld.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/unit/UnitFactory.h"
#include "game/unit/UnitManager.h"
#include "game/resource/CutsceneResourceManager.h"
#include "online/NetGame.h"
#include "ui/UIManager.h"

namespace ORV {

namespace {
// Group kinds of the game resource.
constexpr int32_t kMission = 0, kDd = 1, kCutsceneCommon = 2, kCutscene1 = 3, kCutscene2 = 4, kHangar = 5;
constexpr int32_t kColorFirst = 22, kColorLast = 24, kKinds = 25;
constexpr int32_t kPlayers = 16;

int32_t LocalPlayer() { return COrv7NetGame::GetOwnPlayerNo(); }
// The player number of the object's player information, -1 for none.
int32_t PlayerNumberOf(const COrv7ObjBase* pObj) { return pObj->m_pOnline ? pObj->m_pOnline->m_nMemberIndex : -1; }

void ClearManager(uint32_t nIndex, bool bKeepPlayer) {
  if (COrv7ObjManager* p = GetObjManager(nIndex)) p->Clear(bKeepPlayer);
}

// Counts each entry down; one that reaches 0 goes to pfnDone and leaves the list, the others stay
// in order.
template <typename T, typename F>
void CountDown(T* pList, int32_t& nCount, F&& fnDone) {
  // Compacts in place: the write index never passes the read index, so no entry is overwritten
  // before it is visited. With counters 1, 2, 1 the first and third go to fnDone, the second moves
  // to index 0 with 1 left, and nCount becomes 1.
  int32_t nKept = 0;
  for (int32_t i = 0; i < nCount; ++i) {
    if (--pList[i].nFrames <= 0) {
      fnDone(pList[i].p);
    } else {
      pList[nKept++] = pList[i];
    }
  }
  nCount = nKept;
}
}  // namespace

void COrv7GameResourceReleaser::RequestRelease(int32_t nSlot, bool bNow) {
  if (nSlot < 0 || nSlot >= kSlots) return;
  // Slot 4 clears manager 1, so its objects are detached here already, even when the clearing
  // itself waits for Update. They are not deactivated at this point.
  if (nSlot == 4) {
    if (COrv7ObjManager* pManager = GetObjManager(1)) {
      for (COrv7ObjBase* pObj : pManager->m_apObjects) {
        if (pObj == nullptr) continue;
        DetachObject(pObj, false);
        if (COrv7PlayMode::IsOnline()) {
          ResourceWorld().pfnQueueEffectRemoval(pObj);
        }
      }
    }
  }
  // Writing 0 also cancels a release still pending for this slot, which Update would otherwise run
  // a second time.
  if (bNow) {
    m_anCounters[nSlot] = 0;
    ReleaseSlot(nSlot);
  } else {
    m_anCounters[nSlot] = 1;
  }
}

// A slot that was not requested also reads done, while a number outside 0 to 8 reads not done.
bool COrv7GameResourceReleaser::IsReleaseDone(int32_t nSlot) const {
  return nSlot >= 0 && nSlot < kSlots && m_anCounters[nSlot] == 0;
}

int32_t COrv7GameResourceReleaser::ReleaseGroup(int32_t nKind) {
  COrv7ResourceManager* pGroup = m_pOwner->GetGroup(nKind);
  if (pGroup == nullptr) return 0;
  // The resources go first and the allocators are reset last, because a reset hands back memory
  // those resources may still occupy.
  pGroup->ClearGroup(true);
  pGroup->PurgeUnreferenced();
  if (COrv7MemResourceAllocatorBase* p = pGroup->GetVideoAllocator()) p->Reset();
  if (COrv7MemResourceAllocatorBase* p = pGroup->GetPhysicAllocator()) p->Reset();
  return 1;
}

void COrv7GameResourceReleaser::ReleaseAllGroups() {
  for (int32_t nKind = 0; nKind < kKinds; ++nKind) ReleaseGroup(nKind);
}

void COrv7GameResourceReleaser::ReleaseColorGroup(int32_t nKind) {
  if (nKind >= kColorFirst && nKind <= kColorLast) ReleaseGroup(nKind);
}

void COrv7GameResourceReleaser::ReleaseSlot(int32_t nSlot) {
  switch (nSlot) {
    case 0:
      if (!COrv7PlayMode::IsPilotMission()) {
        ClearManager(1, true);
        ClearManager(0, true);
      }
      break;
    case 1: {
      ReleaseGroup(kMission);
      // A cut-scene that shows the player's aircraft still needs the local player's group, so it
      // is skipped here and can be released on its own through slot 3.
      const bool bKeepLocal = COrv7CutsceneResourceManager::GetInstance().ShowsPlayerAircraft();
      for (int32_t nPlayer = 0; nPlayer < kPlayers; ++nPlayer) {
        if (bKeepLocal && nPlayer == LocalPlayer()) continue;
        ReleaseGroup(m_pOwner->GetPlayerGroupKind(nPlayer));
      }
      for (int32_t nKind = kColorFirst; nKind <= kColorLast; ++nKind) ReleaseGroup(nKind);
      m_pOwner->UnbindPlayerAllocators();
      m_pOwner->UnbindColorCustomizeAllocator();
      break;
    }
    case 2: ReleaseGroup(kCutsceneCommon); break;
    case 3: ReleaseGroup(m_pOwner->GetPlayerGroupKind(LocalPlayer())); break;
    case 4: ClearManager(1, false); break;
    case 5: ReleaseGroup(kDd); break;
    case 6:
      ClearManager(2, false);
      ReleaseGroup(kCutscene1);
      break;
    case 7:
      ClearManager(3, false);
      ReleaseGroup(kCutscene2);
      break;
    case 8:
      if (COrv7ObjManager* p = CurrentObjManager()) p->Clear(false);
      ReleaseGroup(kHangar);
      break;
    default: break;
  }
}

void COrv7GameResourceReleaser::DetachObject(COrv7ObjBase* pObj, bool bDeactivate) {
  if (pObj == nullptr) return;
  if (bDeactivate) pObj->Deactivate();
  ObjWorld().OnArmsObjectRemoved(pObj);
  ObjWorld().GetEffectBridge().StopObjectEffects(pObj);
}

void COrv7GameResourceReleaser::QueueObjectDestroy(COrv7ObjBase* pObj, int32_t nManager) {
  COrv7ObjManager* pManager = GetObjManager(static_cast<uint32_t>(nManager));
  // The identity check rejects an object whose slot now belongs to another, and one already
  // queued, since queuing unregistered it. The same pointer is therefore not listed twice.
  if (pObj == nullptr || pManager == nullptr || pManager->GetObj(pObj->m_nObjId) != pObj) return;
  DetachObject(pObj, true);
  if (COrv7PlayMode::IsOnline()) {
    ResourceWorld().pfnQueueEffectRemoval(pObj);
  }
  pManager->UnregisterObj(pObj, pObj->m_nObjId);
  // Players and bots have their own list because their destruction also releases the player's
  // textures and resource group.
  if (pObj->IsPlayerOrBot()) {
    if (m_nPlayerObjects < kPlayerObjects) m_aPlayerObjects[m_nPlayerObjects++] = {pObj, 1};
  } else if (m_nObjects < kObjects) {
    m_aObjects[m_nObjects++] = {pObj, 1};
  }
}

void COrv7GameResourceReleaser::QueueUnitRelease(int32_t nUnit) {
  COrv7UnitManager& units = COrv7UnitManager::GetInstance();
  COrv7Unit* pUnit = units.GetUnit(nUnit);
  if (pUnit == nullptr) return;
  units.RemoveUnit(pUnit);
  if (m_nUnits < kUnits) m_aUnits[m_nUnits++] = {pUnit, 1};
}

bool COrv7GameResourceReleaser::HoldsPlayerObjectOf(int32_t nSessionPlayer) const {
  for (int32_t i = 0; i < m_nPlayerObjects; ++i)
    if (PlayerNumberOf(m_aPlayerObjects[i].p) == nSessionPlayer) return true;
  return false;
}

void COrv7GameResourceReleaser::ResetPlayerUi() {
  COrv7UIManager::GetInstance().UnloadUIData(2);
  ResourceWorld().pfnResetArmsModels();
}

void COrv7GameResourceReleaser::Update() {
  for (int32_t nSlot = 0; nSlot < kSlots; ++nSlot) {
    // The counter is already 0 when ReleaseSlot runs: a 1 drops to 0 and triggers, and on the next
    // Update the first test fails, so a request fires once.
    if (m_anCounters[nSlot] > 0 && m_anCounters[nSlot]-- == 1) ReleaseSlot(nSlot);
  }
  CountDown(m_aObjects, m_nObjects, [](COrv7ObjBase* p) { DestroyObj(p); });
  CountDown(m_aPlayerObjects, m_nPlayerObjects, [this](COrv7ObjBase* p) {
    // The player number is read, and the group emptied, before DestroyObj ends the object's life.
    // With -1 there is no player group to empty, so only the object goes.
    const int32_t nPlayer = PlayerNumberOf(p);
    if (nPlayer == LocalPlayer()) ResetPlayerUi();
    if (nPlayer != -1) {
      m_pOwner->ResetPlayerAllocators(nPlayer);
      if (COrv7ModelTextureManager* pTextures = COrv7ModelTextureManager::GetInstance())
        pTextures->Unregister(GetMemberResourceGroup(nPlayer, LocalPlayer()), 0);
      ReleaseGroup(m_pOwner->GetPlayerGroupKind(nPlayer));
    }
    DestroyObj(p);
  });
  CountDown(m_aUnits, m_nUnits, [](COrv7Unit* p) { COrv7Unit_Factory::GetInstance().DeleteUnit(p); });
}

}  // namespace ORV
