/*
 * Switches one player between two aircraft by keeping a record for each and exchanging them in the
 * current setup and the object manager. Setup fills the records, SetRecordObjects adds the world
 * objects, SwitchPlayer makes a record active, and Finish writes the first record back as the
 * player's, frees the plane left over and clears everything. Setup clears the records first, so
 * the objects have to be set after it. Without a mode hook the manager stays in kModeNone and
 * hands out no records.
 */
#include "game/resource/PlayerSwitchManager.h"

#include <cstring>

#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionSound.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/object/info/AircraftInformation.h"
#include "game/resource/ResourceWorld.h"
#include "save/CurrentSetup.h"
#include "save/Property.h"

namespace ORV {

namespace {
COrv7PlayerSwitchManager::MissionModeSource s_pfnMode = nullptr;
COrv7PlayerSwitchManager::RefreshHook s_pfnRefresh = nullptr;

uint32_t AircraftPackage(int32_t nAircraftId, int32_t nIndex) {
  const COrv7AircraftInformation* pInfo = COrv7AircraftInformation::GetInstance();
  if (nAircraftId == 0 || !pInfo) return 0;
  return pInfo->GetResourceHash(static_cast<uint32_t>(nAircraftId), nIndex);
}
}  // namespace

void COrv7PlayerSwitchManager::SetShellHooks(MissionModeSource pfnMode, RefreshHook pfnRefresh) {
  s_pfnMode = pfnMode;
  s_pfnRefresh = pfnRefresh;
}

void COrv7PlayerSwitchManager::RefreshAircraft(bool bReload) {
  if (s_pfnRefresh) s_pfnRefresh(bReload);
}

void COrv7PlayerSwitchManager::BindObjectToPlayerRecord(int32_t nRecord, COrv7ObjBase* pObj) {
  if (!pObj || !pObj->m_pOnline || nRecord < 0 || nRecord > 15) return;
  pObj->m_pOnline->m_nMemberIndex = nRecord;
}

COrv7PlayerSwitchManager& COrv7PlayerSwitchManager::GetInstance() {
  static COrv7PlayerSwitchManager s_manager;
  return s_manager;
}

void COrv7PlayerSwitchManager::Clear() {
  for (SOrv7PlayerRecord& r : m_aRecords) {
    std::memset(&r, 0, sizeof(r));
    // Zero is a valid slot, so the memset is not enough: -1 is what SwapPlayerObjects and Finish
    // read as no slot.
    r.nPlaneSlot = -1;
    r.nPlayerSlot = -1;
  }
  m_nMode = kModeNone;
  m_nActive = 0;
  m_bCameraSet = 0;
}

void COrv7PlayerSwitchManager::Setup() {
  Clear();
  const int32_t nMode = s_pfnMode ? s_pfnMode() : kModeNone;
  // Other mode values fall back to kModeNone. kModeSecondOnly fills the records too, but
  // SwitchPlayer ignores it and Finish then only clears.
  m_nMode = nMode == kModeSwitchable || nMode == kModeSecondOnly ? nMode : kModeNone;
  if (m_nMode == kModeNone) return;
  SOrv7CurrentSetup& setup = GetCurrentSetupRecord();
  m_aRecords[0].nAircraftId = COrv7Property::GetPlayerAircraftId();
  m_aRecords[0].nArmsId = COrv7Property::GetPlayerArmsId();
  std::memcpy(m_aRecords[0].abSetup, setup.abPlayerSetup, SOrv7PlayerRecord::kSetupSize);
  m_aRecords[1].nAircraftId = setup.anWord[24];
  m_aRecords[1].nArmsId = setup.anWord[25];
  std::memcpy(m_aRecords[1].abSetup, setup.abSecondSetup, SOrv7PlayerRecord::kSetupSize);
  for (int32_t n = 0; n < 2; ++n) {
    SOrv7PlayerRecord& r = m_aRecords[n];
    const int32_t nOther = m_aRecords[1 - n].nAircraftId;
    for (int32_t k = 0; k < 3; ++k) {
      // A record holds packages 0 to 2 of its own aircraft, then 3 to 5 of the other record's.
      // With aircraft 7 in record 0 and 9 in record 1, auPackage[4] of record 0 is package 4 of
      // aircraft 9.
      r.auPackage[k] = GetOwnPackage(r.nAircraftId, k);
      r.auPackage[3 + k] = GetOtherPackage(nOther, k);
    }
  }
}

void COrv7PlayerSwitchManager::SetRecordObjects(COrv7ObjBase* pPlane0, COrv7ObjBase* pPlane1,
                                                COrv7ObjBase* pPlayer0, COrv7ObjBase* pPlayer1) {
  SOrv7PlayerRecord& r0 = m_aRecords[0];
  SOrv7PlayerRecord& r1 = m_aRecords[1];
  r0.pPlane = pPlane0;
  r0.nPlaneSlot = pPlane0 ? pPlane0->m_nObjId : -1;
  r1.pPlane = pPlane1;
  // The planes share one slot: a switch puts the second plane where the first was, so it records
  // the first plane's slot number and not its own id.
  r1.nPlaneSlot = r0.nPlaneSlot;
  r0.pPlayer = pPlayer0;
  r0.nPlayerSlot = pPlayer0 ? pPlayer0->m_nObjId : -1;
  r1.pPlayer = pPlayer1;
  r1.nPlayerSlot = pPlayer1 ? pPlayer1->m_nObjId : -1;
  // Only a player object can be the manager's player; another keeps the player it has.
  if (pPlayer0 && pPlayer0->IsPlayer()) {
    if (COrv7ObjManager* p = CurrentObjManager()) p->SetPlayer(pPlayer0);
  }
}

SOrv7PlayerRecord* COrv7PlayerSwitchManager::GetPlayerRecord(int32_t nIndex) {
  if (nIndex < 0 || nIndex > 1 || m_nMode == kModeNone) return nullptr;
  return &m_aRecords[nIndex];
}

const uint32_t* COrv7PlayerSwitchManager::GetRecordOtherPackages(int32_t nIndex) {
  SOrv7PlayerRecord* r = GetPlayerRecord(nIndex);
  return r ? &r->auPackage[3] : nullptr;
}

COrv7Resource* COrv7PlayerSwitchManager::FindInFirstPlayerGroup(uint32_t uDplId) {
  COrv7ResourceManager* pGroup = COrv7ResourceManager::GetPlayerResourceGroup(0);
  return pGroup && uDplId ? pGroup->FindResource(MakeDplResourceKey(uDplId), true) : nullptr;
}

COrv7Resource* COrv7PlayerSwitchManager::FindRecordOtherPackageD(int32_t nIndex) {
  SOrv7PlayerRecord* r = GetPlayerRecord(nIndex);
  return r ? FindInFirstPlayerGroup(r->auPackage[3]) : nullptr;
}

COrv7Resource* COrv7PlayerSwitchManager::FindRecordOtherPackageE(int32_t nIndex) {
  SOrv7PlayerRecord* r = GetPlayerRecord(nIndex);
  return r ? FindInFirstPlayerGroup(r->auPackage[4]) : nullptr;
}

// Both halves are overwritten from the records, not swapped, so repeating the call with the same
// arguments changes nothing more. Edits made to these setup fields since Setup read them are
// replaced.
void COrv7PlayerSwitchManager::ExchangeSetup(const SOrv7PlayerRecord& active, const SOrv7PlayerRecord& other) {
  SOrv7CurrentSetup& setup = GetCurrentSetupRecord();
  setup.anWord[5] = active.nAircraftId;
  setup.anWord[6] = active.nArmsId;
  std::memcpy(setup.abPlayerSetup, active.abSetup, SOrv7PlayerRecord::kSetupSize);
  setup.anWord[24] = other.nAircraftId;
  setup.anWord[25] = other.nArmsId;
  std::memcpy(setup.abSecondSetup, other.abSetup, SOrv7PlayerRecord::kSetupSize);
}

// A new index exchanges the setup first, then swaps objects and starts the camera as the flags
// ask. Asking for the active record only starts the camera, and once: after a switch to 1 without
// kSwitchCamera, a second call with it initialises the camera and a third returns early.
void COrv7PlayerSwitchManager::SwitchPlayer(int32_t nIndex, uint32_t uFlags) {
  if (m_nMode != kModeSwitchable) return;
  if (nIndex != m_nActive) {
    m_bCameraSet = 0;
    if (nIndex < 0 || nIndex > 1 || m_nActive < 0 || m_nActive > 1) return;
    SOrv7PlayerRecord& old = m_aRecords[m_nActive];
    SOrv7PlayerRecord& now = m_aRecords[nIndex];
    ExchangeSetup(now, old);
    m_nActive = nIndex;
    if (uFlags & kSwitchSwapObjects) {
      SwapPlayerObjects(old, now, (uFlags & kSwitchActivate) != 0);
      COrv7MissionSound::SetActivePlayer(nIndex);
    }
    if (!(uFlags & kSwitchCamera)) return;
  } else if (!(uFlags & kSwitchCamera) || m_bCameraSet) {
    return;
  }
  ResourceWorld().pfnInitializeCamera();
  m_bCameraSet = 1;
}

void COrv7PlayerSwitchManager::SwapPlayerObjects(SOrv7PlayerRecord& old, SOrv7PlayerRecord& now, bool bActivate) {
  if (!old.pPlane || !old.pPlayer || !now.pPlane || !now.pPlayer) return;
  COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return;
  const int32_t nSlot = old.nPlaneSlot;
  old.pPlane->Deactivate();
  // The new plane takes the slot before ActivateObject resets and activates it, so with a valid
  // slot it is already registered when those calls run.
  if (nSlot >= 0) ReplaceObject(-1, old.pPlane, now.pPlane, nSlot);
  ActivateObject(now.pPlane, bActivate);
  old.pPlayer->Deactivate();
  // The new plane became the player by taking the slot when it is a player object.
  if (now.pPlayer->IsPlayer()) pManager->SetPlayer(now.pPlayer);
  ActivateObject(now.pPlayer, true);
  if (s_pfnRefresh) s_pfnRefresh(false);
}

void COrv7PlayerSwitchManager::Finish() {
  if (m_nMode == kModeSwitchable) {
    // Record 0 becomes the player's setup again whichever record is active, so ending on the
    // second aircraft does not leave it selected.
    ExchangeSetup(m_aRecords[0], m_aRecords[1]);
    // The inactive record's plane is the one plane no slot holds (the second plane before any
    // switch, the first after one); should a slot still list it, it leaves that slot first. An
    // object the active record or a player object uses is not freed.
    const SOrv7PlayerRecord& active = m_aRecords[m_nActive];
    const SOrv7PlayerRecord& inactive = m_aRecords[1 - m_nActive];
    COrv7ObjBase* pPlane = inactive.pPlane;
    const bool bInUse = pPlane && (pPlane == active.pPlane || pPlane == active.pPlayer || pPlane == inactive.pPlayer);
    if (pPlane && !bInUse) {
      if (COrv7ObjManager* p = CurrentObjManager()) {
        // Both numbers may be the same; the GetObj test then fails on the second pass because the
        // plane has just left the slot.
        for (const int32_t nSlot : {pPlane->m_nObjId, inactive.nPlaneSlot})
          if (nSlot >= 0 && nSlot < COrv7ObjManager::kSlots && p->GetObj(nSlot) == pPlane) p->UnregisterObj(pPlane, nSlot);
      }
      pPlane->Deactivate();
      DestroyObj(pPlane);
    }
  }
  Clear();
}

void COrv7PlayerSwitchManager::SetObjectKeepFlag(COrv7ObjBase* pObj, bool bOn) {
  if (!pObj) return;
  if (bOn) {
    pObj->m_attribute.m_uFlags |= kKeepFlag;
  } else {
    pObj->m_attribute.m_uFlags &= ~kKeepFlag;
  }
}

void COrv7PlayerSwitchManager::ActivateObject(COrv7ObjBase* pObj, bool bActivate) {
  if (!pObj) return;
  pObj->Reset();
  // Reset has run even when activation is refused, either by the caller or by bit 1 of the
  // attribute flags.
  if (bActivate && !(pObj->m_attribute.m_uFlags & 0x2u)) pObj->Activate();
}

void COrv7PlayerSwitchManager::ReplaceObject(int32_t nManager, COrv7ObjBase* pOld, COrv7ObjBase* pNew, int32_t nSlot) {
  COrv7ObjManager* p = nManager < 0 ? CurrentObjManager() : GetObjManager(static_cast<uint32_t>(nManager));
  if (!p) return;
  // The old object leaves first so the slot is free for the new one. A negative nManager has
  // selected the current manager.
  if (pOld) p->UnregisterObj(pOld, nSlot);
  if (pNew) p->RegisterObj(pNew, nSlot);
}

uint32_t COrv7PlayerSwitchManager::GetOwnPackage(int32_t nAircraftId, int32_t n) {
  return n >= 0 && n < 3 ? AircraftPackage(nAircraftId, n) : 0;
}
uint32_t COrv7PlayerSwitchManager::GetOtherPackage(int32_t nAircraftId, int32_t n) {
  // The index is shifted by 3, so 1 asks for aircraft package 4; the range check keeps the result
  // within 3 to 5.
  return n >= 0 && n < 3 ? AircraftPackage(nAircraftId, 3 + n) : 0;
}

int32_t COrv7PlayerSwitchManager::MapSwitchKind(int32_t nKind) {
  // Kinds 2 and 3 map to 4 and 3, so the result is not simply nKind + 1; 0 marks an unknown kind.
  switch (nKind) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 3: return 3;
    default: return 0;
  }
}

void COrv7PlayerSwitchManager::InitCountRecord(int32_t anRecord[5]) {
  anRecord[0] = 100;
  for (int32_t n = 1; n < 5; ++n) anRecord[n] = 0;
}

}  // namespace ORV
