/*
 * Swaps session players' aircraft one at a time from a fixed-size queue. AddChange checks a
 * message and appends an entry that either only updates the records (state 0) or replaces the
 * object (state 1). Update drives the front entry through Step, which waits first for the releaser
 * and then for the loader before SpawnChangedAircraft puts the new object into the old slot.
 * Entries behind the front one wait until it is removed, so changes take effect in the order they
 * were queued.
 */
#include "game/resource/AircraftChangeControl.h"

#include <cstdio>
#include <cstring>

#include "core/Clock.h"
#include "core/NameHash.h"
#include "game/resource/GameResource.h"
#include "game/resource/GameResourceLoader.h"
#include "game/resource/GameResourceReleaser.h"
#include "game/resource/PlayerSwitchManager.h"
#include "file/resource/ResourceManager.h"
#include "game/mission/MissionManager.h"
#include "game/mission/OnlineBattleControl.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/unit/UnitAircraftObject.h"
#include "game/object/info/AircraftInformation.h"
#include "game/resource/ResourceWorld.h"
#include "game/unit/UnitManager.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "save/Property.h"

namespace ORV {

namespace {
constexpr uint32_t kFlagSlowLoadSent = 1;

COrv7MissionState* MissionState() { return g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr; }
bool IsValidPlayer(int32_t n) { return n >= 0 && n < COrv7OnlineGameInfo::kPlayers; }
int32_t LocalPlayer() { return COrv7NetGame::GetOwnPlayerNo(); }
}  // namespace

void COrv7AircraftChangeControl::AddChange(const void* pMessage, bool bReleaseUnit) {
  if (pMessage == nullptr || IsOnlinePlay() != 0) return;
  COrv7MissionState* pState = MissionState();
  if (pState && pState->m_nPhase == 8) return;
  if (pState && pState->GetOnlineBattleControl() && pState->GetOnlineBattleControl()->m_bEnded) return;
  SOrv7AircraftChangeEntry e{};
  std::memcpy(&e.change, pMessage, kChangeSize);
  // A peer's player index picks the online record and the object manager's member entry.
  if (!IsValidPlayer(e.change.nSessionPlayer)) return;
  e.nReleaseUnit = bReleaseUnit ? 1 : 0;
  e.nState = 1;
  // A change that keeps the unit and names the aircraft already in the player's record needs no
  // new object, so it becomes state 0. Base 5 with variant 1, for example, packs to 0x50001 for
  // the comparison. Colours count only when the record's nCustomize is 1, and a different arms id
  // alone does not force a replacement.
  if (!bReleaseUnit) {
    const SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetPlayer(e.change.nSessionPlayer);
    if (p && COrv7AircraftInformation::MakeAircraftId(static_cast<uint32_t>(p->nBaseNumber),
                                                      static_cast<uint32_t>(p->nVariant)) == e.change.uAircraftId &&
        (p->nCustomize != 1 || std::memcmp(p->auColor, e.change.abColor, sizeof(p->auColor)) == 0)) {
      e.nState = 0;
    }
  }
  COrv7ObjManager* pManager = CurrentObjManager();
  COrv7ObjBase* pMember = pManager ? pManager->GetMemberObj(e.change.nSessionPlayer) : nullptr;
  if (m_nCount >= kMaxEntries || pMember == nullptr || pState == nullptr) return;
  e.nUnit = pMember->m_nUnitId;
  e.nUnit2 = pMember->m_nMemberIndex;
  // The id is kept instead of the pointer because the object may be gone by the time this entry
  // reaches the front; Step looks it up again.
  e.nSlot = pMember->m_nObjId;
  for (int32_t& n : e.anRequest) n = -1;
  m_entries[m_nCount++] = e;
}

bool COrv7AircraftChangeControl::HasNoLocalChange() const {
  for (int32_t i = 0; i < m_nCount; ++i)
    if (m_entries[i].change.nSessionPlayer == LocalPlayer()) return false;
  return true;
}

// Needs a non-empty queue, which the loop condition in Update ensures; at zero the count would
// become -1. The entry Step just worked on is overwritten here by its successor.
void COrv7AircraftChangeControl::RemoveFirst() {
  for (int32_t i = 1; i < m_nCount; ++i) m_entries[i - 1] = m_entries[i];
  --m_nCount;
}

void COrv7AircraftChangeControl::Update() {
  if (MissionState() == nullptr) {
    m_nCount = 0;
    return;
  }
  while (m_nCount > 0 && Step(m_entries[0])) RemoveFirst();
}

// Returning false ends the loop in Update until its next call. A replacement therefore takes at
// least five calls: 1 to 2, 2 to 3, 3 to 4, 4 to 5, then the completion call and removal. State 0
// finishes within one call.
bool COrv7AircraftChangeControl::Step(SOrv7AircraftChangeEntry& e) {
  const SOrv7AircraftChangeRecord& c = e.change;
  COrv7GameResourceLoader& loader = *m_pOwner->GetLoader();
  COrv7GameResourceReleaser& releaser = *m_pOwner->GetReleaser();
  switch (e.nState) {
    case 0:
      COrv7OnlineGameInfo::GetInstance().ApplyAircraftChange(c);
      if (c.nSessionPlayer == LocalPlayer()) ApplyLocalChange(c);
      e.nState = 5;
      break;
    case 1: {
      COrv7ObjManager* pManager = CurrentObjManager();
      COrv7ObjBase* pOld = pManager ? pManager->GetObj(e.nSlot) : nullptr;
      if (pOld == nullptr) {
        e.nState = 5;
        break;
      }
      // Read before the destroy is queued, so the unit release below does not depend on the object
      // once it is handed over.
      const int32_t nUnit = pOld->m_nUnitId;
      releaser.QueueObjectDestroy(pOld, 0);
      if (e.nReleaseUnit) releaser.QueueUnitRelease(nUnit);
      e.nState = 2;
      return false;
    }
    case 2:
      // Nothing is requested for the new aircraft until the releaser has let go of the player's
      // old object.
      if (!releaser.HoldsPlayerObjectOf(c.nSessionPlayer)) e.nState = 3;
      return false;
    case 3:
      COrv7OnlineGameInfo::GetInstance().ApplyAircraftChange(c);
      loader.AddPlayerAircraftRequests(COrv7GameResourceLoader::kRequesterAircraftChange, c.nSessionPlayer,
                                       c.uAircraftId, e.anRequest);
      COrv7ResourceManager::GetRoot().BeginLoad();
      e.fWait = 0.0f;
      e.nState = 4;
      return false;
    case 4:
      switch (loader.GetAircraftChangeState(e.anRequest[0], e.anRequest[1], e.anRequest[2])) {
        case 1:
          SpawnChangedAircraft(e);
          e.nState = 5;
          return false;
        // A failed load removes the entry at once, without a spawn and without the completion call
        // of state 5.
        case 2:
          COrv7NetworkError::Create()->Push(COrv7NetworkError::kErrorAircraftChange);
          return true;
        default:
          e.fWait += CGlobalTimer::GetInstance().GetFrameDelta();
          // The flag bit limits the notice to one per entry; the wait itself has no time limit
          // here.
          if (e.fWait > kSlowLoadSeconds && (e.uFlags & kFlagSlowLoadSent) == 0) {
            COrv7NetGame::NotifySlowLoad();
            e.uFlags |= kFlagSlowLoadSent;
          }
          return false;
      }
    default:
      break;
  }
  // State 5 (reached from 0 and 1 in the same call).
  OnAircraftChangeDone(c.nSessionPlayer, LocalPlayer());
  return true;
}

void COrv7AircraftChangeControl::ApplyLocalChange(const SOrv7AircraftChangeRecord& c) {
  COrv7SavePropertySelectAircraft& setup = SaveData::GetCurrentPlayerSetup();
  setup.m_nAircraftId = static_cast<int32_t>(c.uAircraftId);
  setup.m_nArmsId = c.nArmsId;
  // The length is that of the source array, so m_abCustomize must be at least as large.
  std::memcpy(setup.m_abCustomize, c.abColor, sizeof(c.abColor));
}

void COrv7AircraftChangeControl::SpawnChangedAircraft(const SOrv7AircraftChangeEntry& e) {
  const int32_t nPlayer = e.change.nSessionPlayer;
  const bool bLocal = nPlayer == LocalPlayer();
  if (bLocal) {
    ApplyLocalChange(e.change);
  } else if (e.nReleaseUnit) {
    // State 1 queued this player's unit for release, so it is made again before the aircraft
    // object that is created for it below.
    if (COrv7Unit* pUnit = RecreatePlayerUnit(nPlayer)) {
      if (pUnit->IsBot() && COrv7PlayMode::HasAuthority()) SetOnlineActive(pUnit, true);
      pUnit->m_nSessionPlayer = nPlayer;
    }
  }
  COrv7ObjBase* pObj =
      CreateUnitAircraftObject(e.nUnit, bLocal ? kUnitAircraftLocalPlayer : kUnitAircraftOtherPlayer, e.nSlot);
  if (pObj == nullptr) return;
  ResourceWorld().pfnAttachEffects(pObj);
  pObj->Setup();
  pObj->Reset();
  if (!bLocal) COrv7PlayerSwitchManager::BindObjectToPlayerRecord(nPlayer, pObj);
  COrv7PlayerSwitchManager::RefreshAircraft(bLocal);
  SetControllerName(pObj, nPlayer);
}

void COrv7AircraftChangeControl::SetControllerName(COrv7ObjBase* pObj, int32_t nSessionPlayer) {
  if (pObj) pObj->m_uControllerNameKey = GetControllerNameKey(nSessionPlayer);
}

uint32_t COrv7AircraftChangeControl::GetControllerNameKey(int32_t nSessionPlayer) {
  const SOrv7OnlinePlayerRecord* p = COrv7OnlineGameInfo::GetInstance().GetPlayer(nSessionPlayer);
  if (p == nullptr || p->nBaseNumber == 0) return 0;
  char sz[32];
  // Base number 12 gives "CONT_PLAYER_12". Even an 11-character negative number needs only 24
  // bytes with the terminator.
  std::snprintf(sz, sizeof(sz), "CONT_PLAYER_%d", p->nBaseNumber);
  return CalcCrc32(sz);
}

}  // namespace ORV
