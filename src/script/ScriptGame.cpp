// The game functions of the mission-script API's Game module and the ObjectIF methods, reached
// from the wrappers by row number. Rows not handled here have no effect yet (zero results).
#include "script/ScriptGame.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/info/InfoTables.h"
#include "core/math/Random.h"
#include "core/Clock.h"
#include "game/resource/PlayerSwitchManager.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/hud/Hud.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerGunnerGunship.h"
#include "game/object/ObjPlayerGunnerHeli.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/ObjPlayerPlane.h"
#include "save/SettingParamList.h"
#include "game/arms/ArmsLaunchInfo.h"
#include "game/arms/ObjEquipment.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/world/CameraScriptRequests.h"
#include "game/world/ScriptAircraftCalls.h"
#include "game/mission/FlightMissionControl.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/GunnerMissionControl.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/mission/RadioManager.h"
#include "game/object/ConeRadarManager.h"
#include "game/object/core/ObjBase.h"
#include "game/factory/ObjFactory.h"
#include "game/object/ObjHuman.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjMissionItem.h"
#include "physics/manager/DebrisManager.h"
#include "save/StatsManager.h"
#include "script/GameScript.h"
#include "script/ScriptCameraBindings.h"
#include "script/ScriptLatentFunc.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UIManager.h"

namespace ORV::Script {
namespace {

// Rows of the declaration table (MissionScriptEntries.inc).
enum ERow : uint16_t {
  // These numbers arrive in SScriptCall::nEntry and drive the switch in CallGame, so each has to
  // equal its row in the table. A number left out here, such as 4 or 6, has no case in CallGame
  // and ends in its default branch with the result untouched.
  kArmsTest = 2,
  kGetDifficultyLevel = 3,
  kPlaySequencer = 5,
  kSetSequencerObject = 7,
  kSetSequencerObjectByName = 8,
  kResetSequencer = 9,
  kEnableSequencerCameraControl = 10,
  kCreateObject = 11,
  kCreateHuman = 12,
  kCreateVehicle = 13,
  kCreateAircraft = 14,
  kCreateHeli = 15,
  kCreateGroundObject = 16,
  kCreateSkinObject = 17,
  kCreateRigidObject = 18,
  kCreateGunner = 19,
  kDeleteObject = 20,
  kGetPlayer = 21,
  kGetGunner = 22,
  kGetObj = 23,
  kGetMapobj = 24,
  kGetObjectDistance = 25,
  kSetNode = 26,
  kSetNodeAttribute = 27,
  kSetNodeDyingType = 28,
  kSetNodeDyingAreaSize = 29,
  kBeginObjectivesNode = 30,
  kEndObjectivesNode = 31,
  kBeginUnitNode = 32,
  kEndUnitNode = 33,
  kSendUserEvent = 34,
  kCheckUserEvent = 35,
  kGetElapsedCutTime = 36,
  kPlayRadio = 37,
  kPlayRadioCommon = 38,
  kPlayRadioDelayed = 39,
  kSetAchievement = 40,
  kUnlockAchievement = 41,
  kGameOver = 42,
  kGameOverWith = 43,
  kGameClear = 44,
  kGameClearWith = 45,
  kUpdateObjectives = 46,
  kSetTimeStretchRatio = 47,
  kSetRPGPower = 48,
  kSetRpgParameter = 49,
  kIsGunshipMission = 50,
  kRandRealNumber = 51,
  kPlayImpactCamera = 52,
  kSetNodeAction = 55,
  kSetRoamingAreaSize = 56,
  kSetUnitRoamingAreaSize = 57,
  kPlayDD = 58,
  kPlayTitleLogo = 59,
  kSetHeliMoveVecForDD = 60,
  kGetAircraftViewerEnable = 61,
  kGetFreeMissionEnable = 62,
  kGetMissionId = 63,
  kWaitTime = 64,
  kWaitFrame = 65,
  kWaitCoroutine = 66,
  kWaitSequencer = 67,
  kWaitDeath = 68,
  kWaitMoveTo = 69,
  kWaitRotateTo = 70,
  kWaitUserEvent = 71,
  kWaitMotion = 72,
  kWaitAction = 73,
  // Reached in two ways: as a function of its own, and through ObjectIF row 224, which rewrites
  // its row number to this one.
  kSetUserStaticCollision = 76,
  kSetMissionFlag = 83,
  kGetMissionFlag = 84,
  // Lies one past the set-piece range 85 to 153, so CallScriptGame lets it through to CallGame.
  kWaitMissionFlag = 154,
  // The two bounds are inclusive and are used by CallScriptGame to send rows 159 to 229 to
  // CallObject, which switches on the bare row numbers. A row added at either end needs its bound
  // moved too.
  kObjFirst = 159,  // IsSame
  kObjLast = 229,   // SetPartsVisibility
  // Comes right after the group methods (324 to 331) and needs no self object, so it is handled in
  // CallGame and not in CallGroup.
  kCreateObjectGroup = 332,
};

// 1 / 3.6: a script speed of 360 km/h becomes 100 m/s.
constexpr float kKmhToMs = 0.2777778f;
// Camera pass for script numbers 1 to 15, read at index number - 1; number 3 gives 369, for
// instance. The order is not ascending, so entries can't be computed or sorted. The range test in
// kPlayImpactCamera has to match the length of this array.
constexpr int32_t kImpactCameraPass[] = {340, 359, 369, 341, 360, 342, 361, 343, 344, 362, 363, 364, 365, 384, 345};

// Turns a nil string into an empty one, so the hash and the callees that take the text get a valid
// pointer.
const char* Text(const UScriptValue& v) { return v.s ? v.s : ""; }
// A nil name therefore gets the same hash as an empty name and takes the ordinary path for names
// that match nothing or match an unnamed entry.
NameHash Hash(const UScriptValue& v) { return CalcCrc32(Text(v)); }
// Null in two cases: the argument holds no interface, or the interface gives no object. Callers
// test the result or pass it to something that takes a pointer.
COrv7ObjBase* Obj(const UScriptValue& v) { return v.object ? v.object->GetObject() : nullptr; }
// False for NaN and for both infinities. Handlers test it before storing or passing on a script
// number, so a bad value leaves the earlier state as it was instead of spreading through later
// arithmetic.
bool Finite(float f) { return std::isfinite(f); }

COrv7GunnerMissionControl* Gunner() { return COrv7GunnerMissionControl::GetCurrent(); }
// Without a gunner mission the answer is false, so the rows that test it (achievement unlock,
// impact camera) still run in other missions.
bool GunnerGameOver() {
  const COrv7GunnerMissionControl* p = Gunner();
  return p && p->IsGameOver();
}
// The -1 for "no gunner mission" is relied on by CreateByRule. The user event rows test Gunner()
// first, so they don't file an event under -1 for lack of a control.
int32_t Objective() {
  const COrv7GunnerMissionControl* p = Gunner();
  return p ? p->GetObjectiveNumber() : -1;
}
COrv7ObjBase* Player() {
  const COrv7ObjManager* pManager = CurrentObjManager();
  return pManager ? pManager->GetPlayerObj() : nullptr;
}
COrv7GameScript* Script() { return COrv7GameScript::GetInstance(); }

// Makes an object through the factory, registers it under any free id and notes it with the game
// script for later release. Returns null when there is no manager, the factory makes nothing or
// registration fails; the script then gets no object. nActorMode goes unchanged into the model's
// mode.
COrv7ObjBase* CreateByRule(int32_t nFactoryKind, int32_t nActorMode) {
  COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return nullptr;
  const int32_t s = Objective();
  COrv7ObjBase* pObj = COrv7Obj_Factory::CreateByKey(nFactoryKind);
  if (!pObj) return nullptr;
  // The objective is stored shifted by one, so 0 stands for no gunner mission: objective 2 gives
  // 3, and -1 gives 0. It is set before RegisterObj, so the object is already marked when the
  // manager takes it.
  pObj->m_nOptionWord = s + 1;
  pObj->m_nSide = 2;
  // A negative id means the manager did not take the object. Nothing else holds it at this point,
  // so it is destroyed here; returning without that would leak it.
  if (pManager->RegisterObj(pObj, kObjIdAnyFree) < 0) {
    DestroyObj(pObj);
    return nullptr;
  }
  // The filter takes the unshifted objective, with -1 raised to 0. It stays set after the return,
  // so a creation also affects later walks over the manager's iterator.
  pManager->SetIteratorFilter(s < 0 ? 0 : s);
  pObj->m_attribute.m_fDisappearTime = 100000.0f;
  pObj->m_model.m_nMode = nActorMode;
  // Counterpart of CancelObjectRelease in DeleteObject: an object deleted early has to leave this
  // list, or it would be released a second time.
  if (COrv7GameScript* pScript = Script()) pScript->AddObjectRelease(pObj);
  return pObj;
}

// Walks the manager's iterator and compares name hashes, not text. With duplicate names the first
// one in iteration order wins, and null means no manager or no match. Objects which the iterator's
// current filter leaves out can't be found.
COrv7ObjBase* FindByName(const char* pszName, bool bMapOnly) {
  const COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager) return nullptr;
  const NameHash uName = CalcCrc32(pszName ? pszName : "");
  const COrv7ObjIterator& it = pManager->GetIterator();
  COrv7ObjIteratorHandle cursor;
  for (COrv7ObjBase* p = it.Begin(cursor); p; p = it.Next(cursor)) {
    if (p->m_attribute.m_uNameKey != uName) continue;
    // Flag bit 0x10000000 marks the objects GetMapobj may return. The search goes on after a match
    // without the bit, so a later object of the same name can still be found.
    if (bMapOnly && (p->m_attribute.m_uFlags & 0x10000000u) == 0) continue;
    return p;
  }
  return nullptr;
}

// Takes an object out of the game step by step: script tasks, active state, arms, registration,
// links from other objects, and the memory last. The order matters, since each step still needs a
// valid object and the later ones assume that nothing uses it any more. Null is ignored.
void DeleteObject(COrv7ObjBase* pObj) {
  // The player stays: the game keeps pointers to it.
  if (!pObj || pObj->IsPlayer()) return;
  COrv7GameScript* pScript = Script();
  // Tasks working on the object are aborted and its pending release is dropped before anything
  // else, so no coroutine or release entry is left with a pointer to an object about to go.
  if (pScript) {
    pScript->GetTaskManager().AbortObjectTasks(pObj, false);
    pScript->CancelObjectRelease(pObj);
  }
  COrv7ObjManager* pManager = CurrentObjManager();
  // The id has to lead back to this very object. One that is no longer registered, or whose id now
  // belongs to another, stops here, so a second delete does not tear it down or queue it twice.
  if (!pManager || pManager->GetObj(pObj->m_nObjId) != pObj) return;
  pObj->Deactivate();
  if (COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) pArms->OnObjectRemoved(pObj);
  pManager->UnregisterObj(pObj, pObj->m_nObjId);
  // Objects attached to it keep no pointer to it.
  for (COrv7ObjBase* p : pManager->m_apObjects) {
    // Empty slots are skipped. The parent pointer and flag bit 0x800 are cleared together, so a
    // former child is not left flagged while its parent is null.
    if (p && p->m_pParent == pObj) {
      p->m_pParent = nullptr;
      p->m_attribute.m_uFlags &= ~0x800u;
    }
  }
  if (pScript) {
    // With a script the destruction is left to its queue, so the pointer is not destroyed inside
    // this call. Without one there is no queue and the object goes at once.
    pScript->QueueObjectDestroy(pObj);
  } else {
    DestroyObj(pObj);
  }
}

// The wait goes to the coroutine being stepped; one the task manager refuses is deleted.
void Wait(COrv7ScriptLatentFunc* pWait) {
  // Ownership passes in with the argument: either the task manager keeps the wait or it is deleted
  // here. Callers must not touch the pointer afterwards, which is why they create it right in the
  // call.
  COrv7GameScript* pScript = Script();
  if (!pScript || !pScript->GetTaskManager().AttachWait(pWait)) delete pWait;
}

// Needs both the player and the arms manager. The launch info lives on the stack and is gone once
// CreateGenerator returns.
void ArmsTest() {
  COrv7ObjBase* pPlayer = Player();
  COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance();
  if (!pPlayer || !pArms) return;
  COrv7ArmsLaunchInfo info;
  info.Init(0, pPlayer, nullptr);
  pArms->CreateGenerator(&info);
}

// Three outcomes: the literal "none" for a negative mission id, null with *pbNil set when the id
// has no record, and otherwise the name from the record. The flag is written in the second case
// alone, so the caller has to start with it cleared.
const char* MissionId(bool* pbNil) {
  // Static because the returned pointer is used after the function ends. The next call overwrites
  // it, so a caller that wants to keep the name must copy it first.
  static char s_szName[COrv7MissionInformation::kRecordSize];
  const int32_t nId = COrv7PlayMode::GetCurrentMissionId();
  if (nId < 0) return "none";
  const uint8_t* pRecord = COrv7MissionInformation::GetInstance().FindRecord(nId);
  if (!pRecord) {
    *pbNil = true;
    return nullptr;
  }
  // The name fills the record's head, before the category word at 0x28.
  constexpr size_t kNameBytes = 0x28;
  // The length is counted with a limit because a name that fills all 40 bytes has no terminator in
  // the record. In that case n ends at 40 and the zero goes to index 40, so the buffer needs at
  // least 41 bytes.
  size_t n = 0;
  while (n < kNameBytes && pRecord[n] != 0) ++n;
  std::memcpy(s_szName, pRecord, n);
  s_szName[n] = 0;
  return s_szName;
}

// Handles the rows that CallScriptGame has not sent elsewhere. Handlers write into r only when
// they have a value; a missing control, object or valid number just breaks out, and the script
// sees the result as it was passed in.
void CallGame(const SScriptCall& c, SScriptResult& r) {
  const UScriptValue* a = c.aArgs;
  switch (c.nEntry) {
    case kArmsTest: ArmsTest(); break;
    case kGetDifficultyLevel: {
      const int32_t d = COrv7PlayRecord::GetDifficulty();
      // Scripts don't get to see difficulty 3: it is reported as 2, while the other values pass
      // unchanged.
      r.value.i = d == 3 ? 2 : d;
      break;
    }
    case kPlaySequencer:
      // The sequencer belongs to the gunner mission control, so this row and the other sequencer
      // rows do nothing in missions without one.
      if (COrv7GunnerMissionControl* p = Gunner()) p->GetSequencer().PlaySequencer(a[0].u);
      break;
    case kSetSequencerObject:
      if (COrv7GunnerMissionControl* p = Gunner()) p->GetSequencer().SetObject(a[0].u, Obj(a[1]));
      break;
    case kSetSequencerObjectByName:
      if (COrv7GunnerMissionControl* p = Gunner()) p->GetSequencer().SetObjectByName(Hash(a[0]), Obj(a[1]), a[2].b);
      break;
    case kResetSequencer:
      if (COrv7GunnerMissionControl* p = Gunner()) p->GetSequencer().Reset();
      break;
    case kEnableSequencerCameraControl: {
      const COrv7ObjBase* pPlayer = Player();
      // A dead or missing player blocks the request, including the one that turns the control off.
      if (!pPlayer || pPlayer->m_life.IsDead()) break;
      // The first flag decides on or off and the second matters only when it is on: (false,
      // anything) raises 46, (true, true) 45 and (true, false) 44.
      COrv7CameraScriptRequests::GetInstance().RaiseEvent(!a[0].b ? 46 : (a[1].b ? 45 : 44));
      break;
    }
    // In these rows the first number picks the factory kind and the second the model mode: 0 for
    // humans, 1 for plain, ground, vehicle and aircraft objects, 2 for skin and rigid ones. Each
    // new kind needs a number the factory knows, or the row returns no object.
    case kCreateObject: r.pObject = CreateByRule(0, 1); break;
    case kCreateGroundObject: r.pObject = CreateByRule(1, 1); break;
    case kCreateHuman: r.pObject = CreateByRule(2, 0); break;
    case kCreateVehicle: r.pObject = CreateByRule(3, 1); break;
    case kCreateAircraft: r.pObject = CreateByRule(4, 1); break;
    case kCreateHeli: r.pObject = CreateByRule(5, 1); break;
    case kCreateSkinObject: r.pObject = CreateByRule(8, 2); break;
    case kCreateRigidObject: r.pObject = CreateByRule(9, 2); break;
    // The gunner figure the player's seat holds (made with the seat: nothing is made here).
    case kCreateGunner:
    case kGetGunner:
      // The cast gives null both without a player and for a player that has no gunner seat; the
      // result then holds no object.
      if (const auto* pSeat = dynamic_cast<const COrv7GunnerSeatView*>(Player())) r.pObject = pSeat->GetGunnerFigure();
      break;
    case kDeleteObject: DeleteObject(Obj(a[0])); break;
    case kGetPlayer: r.pObject = Player(); break;
    case kGetObj: r.pObject = FindByName(a[0].s, false); break;
    case kGetMapobj: r.pObject = FindByName(a[0].s, true); break;
    case kGetObjectDistance: {
      const COrv7ObjBase* p = Obj(a[0]);
      const COrv7ObjBase* q = Obj(a[1]);
      // With either object missing the result keeps its starting value, so a script can't tell
      // that case from two objects at the same spot.
      if (!p || !q) break;
      const float dx = p->GetPosition().x - q->GetPosition().x;
      const float dy = p->GetPosition().y - q->GetPosition().y;
      const float dz = p->GetPosition().z - q->GetPosition().z;
      // Straight-line distance over all three axes: differences of 3, 4 and 12 give 13.
      r.value.f = std::sqrt(dx * dx + dy * dy + dz * dz);
      break;
    }
    case kSetNode:
      if (COrv7GameScript* p = Script()) p->GetNodeRegistry().AddNode(Text(a[0]), a[1].f, a[2].f, a[3].f, a[4].f);
      break;
    case kSetNodeAttribute:
    case kSetNodeDyingType:
    case kSetNodeDyingAreaSize:
    case kSetNodeAction: {
      COrv7GameScript* p = Script();
      // The four node rows share this lookup. It searches all sets, not just the one open for
      // registration, so a node can be changed after its objective's block has ended. An unknown
      // name is ignored.
      COrv7ScriptNode* pNode = p ? p->GetNodeRegistry().FindNodeInAnySet(Hash(a[0])) : nullptr;
      if (!pNode) break;
      // The action is a name and is stored as its hash. The area size, the last branch, is the one
      // float here and is dropped when it is not finite.
      if (c.nEntry == kSetNodeAttribute) pNode->m_nAttribute = a[1].i;
      else if (c.nEntry == kSetNodeDyingType) pNode->m_nDyingType = a[1].i;
      else if (c.nEntry == kSetNodeAction) pNode->m_uAction = Hash(a[1]);
      else if (Finite(a[1].f)) pNode->m_fDyingAreaSize = a[1].f;
      break;
    }
    case kBeginObjectivesNode:
      // Nodes added between this row and kEndObjectivesNode go to the given set. Negative numbers
      // are refused because -1 is the value that ends the block.
      if (COrv7GameScript* p = Script(); p && a[0].i >= 0) p->GetNodeRegistry().SetRegistrationSet(a[0].i);
      break;
    case kEndObjectivesNode:
      if (COrv7GameScript* p = Script()) p->GetNodeRegistry().SetRegistrationSet(-1);
      break;
    case kBeginUnitNode:
      if (COrv7GameScript* p = Script()) p->GetNodeRegistry().SetUnitTag(Hash(a[0]));
      break;
    case kEndUnitNode:
      // The hash of the empty name serves as "no unit", the counterpart of the tag set by
      // kBeginUnitNode.
      if (COrv7GameScript* p = Script()) p->GetNodeRegistry().SetUnitTag(CalcCrc32(""));
      break;
    case kSendUserEvent:
      // The event is filed under the objective current at the time of the call, and
      // kCheckUserEvent and kWaitUserEvent look it up by the same pair of name and objective. An
      // event sent in one objective is therefore not matched by a check made in another.
      if (COrv7GameScript* p = Script(); p && Gunner() && Finite(a[1].f))
        p->GetTaskManager().CreateSendUserEventTask(Text(a[0]), Objective(), a[1].f);
      break;
    case kCheckUserEvent:
      if (COrv7GameScript* p = Script(); p && Gunner()) r.value.b = p->GetTaskManager().HasUserEvent(Text(a[0]), Objective());
      break;
    case kGetElapsedCutTime:
      if (COrv7GunnerMissionControl* p = Gunner()) r.value.f = p->GetSequencer().GetSectionTime();
      break;
    case kPlayRadio: COrv7RadioManager::GetInstance().PlayLineByName(Hash(a[0]), 1); break;
    case kPlayRadioCommon: COrv7RadioManager::GetInstance().PlayLineByName(Hash(a[0]), 0); break;
    case kPlayRadioDelayed:
      if (COrv7GameScript* p = Script(); p && Gunner() && Finite(a[1].f))
        p->GetTaskManager().CreatePlayRadioTask(Text(a[0]), Objective(), a[1].f);
      break;
    case kSetAchievement: {
      const int32_t nKind = COrv7PlayMode::GetPlayKind();
      // Records are kept in play kinds 1 and 2 alone; in other kinds the call is dropped without
      // notice.
      if (nKind == 1 || nKind == 2) COrv7StatsManager::GetInstance().AddAchievementRecord(Text(a[0]), a[1].i, a[2].i, a[3].i);
      break;
    }
    case kUnlockAchievement:
      // Valid numbers run from 0 to 49, and nothing is unlocked once the gunner mission has ended
      // in game over.
      if (!GunnerGameOver() && a[0].i >= 0 && a[0].i < 50) UnlockAchievement(a[0].i);
      break;
    case kGameOver:
      // Same request as kGameOverWith, with 5.0 and 0 as fixed values. kGameClear uses the same
      // 5.0 for its own request.
      if (COrv7GunnerMissionControl* p = Gunner()) p->RequestGameOver(5.0f, 0);
      break;
    case kGameOverWith:
      if (COrv7GunnerMissionControl* p = Gunner(); p && Finite(a[0].f)) p->RequestGameOver(a[0].f, a[1].i);
      break;
    case kGameClear:
      if (COrv7GunnerMissionControl* p = Gunner()) p->RequestClear(5.0f);
      break;
    case kGameClearWith:
      if (COrv7GunnerMissionControl* p = Gunner(); p && Finite(a[0].f)) p->RequestClear(a[0].f);
      break;
    case kSetTimeStretchRatio:
      if (COrv7GunnerMissionControl* p = Gunner(); p && Finite(a[0].f)) p->m_fTimeStretch = a[0].f;
      break;
    case kIsGunshipMission: {
      const COrv7ObjBase* pPlayer = Player();
      // Decided by the kind of the player object and not by the mission, so the answer is false
      // while there is no player.
      r.value.b = pPlayer && pPlayer->m_nKind == kObjKindGunshipGunner;
      break;
    }
    // Moves from the first bound towards the second by a random share: bounds 2 and 6 with a share
    // of 0.25 give 3. The bounds may come in either order, since a negative difference simply runs
    // downwards from the first.
    case kRandRealNumber: r.value.f = a[0].f + RandomUnit() * (a[1].f - a[0].f); break;
    case kPlayImpactCamera: {
      const COrv7ObjBase* pObj = Obj(a[1]);
      const int32_t n = a[0].i;
      // This test keeps the index n - 1 inside the pass table, so it has to come before the
      // lookup.
      if (GunnerGameOver() || !pObj || n < 1 || n > 15) break;
      COrv7CameraScriptRequests::GetInstance().PlayImpactCamera(kImpactCameraPass[n - 1], pObj);
      break;
    }
    case kSetRoamingAreaSize:
      if (COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent(); p && Finite(a[0].f))
        p->SetRoamingAreaSize(a[0].f);
      break;
    case kSetUnitRoamingAreaSize:
      if (COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent(); p && Finite(a[1].f))
        p->SetUnitRoamingAreaSize(Hash(a[0]), a[1].f);
      break;
    case kPlayDD:
      // Not available in play kind 2, the kind that GetFreeMissionEnable reports as true.
      if (COrv7GunnerMissionControl* p = Gunner(); p && COrv7PlayMode::GetPlayKind() != 2) p->RequestDd(a[0].i, a[1].b);
      break;
    case kPlayTitleLogo:
      if (COrv7GunnerMissionControl* p = Gunner()) p->PlayTitleLogo();
      break;
    case kSetHeliMoveVecForDD: {
      COrv7ObjBase* pPlayer = Player();
      COrv7ObjPlayerHeli* pHeli = COrv7ObjPlayerHeli::Cast(pPlayer);
      if (!pHeli || !Finite(a[3].f)) break;
      // Converted once and given to both the helicopter and its engine, so the two agree: 180 km/h
      // is 50 m/s in both.
      const float fSpeed = a[3].f * kKmhToMs;
      pHeli->SetMoveSpeed(fSpeed);
      pHeli->m_engine.SetSpeed(fSpeed);
      // The engine moves along the given direction at that speed; a vector of no length (or
      // not finite) keeps the way it moves.
      zylib::Vector4 direction = {a[0].f, a[1].f, a[2].f, 0.0f};
      const float fLength = direction.Length3();
      // The length is tested besides the components because squaring large finite values can
      // overflow to infinity. The test above zero keeps the normalization from dividing by zero.
      // The speed set above stays in force even when the direction is refused.
      if (Finite(a[0].f) && Finite(a[1].f) && Finite(a[2].f) && std::isfinite(fLength) && fLength > 0.0f) {
        direction.Normalize3();
        pHeli->m_engine.SetDirection(direction);
      }
      break;
    }
    case kGetAircraftViewerEnable: {
      const COrv7UICtrl* pCtrl = COrv7UIManager::GetInstance().FindCtrl(4);
      // Control 4 is cast without a run-time check, so that id has to remain the aircraft
      // selection. While that control does not exist the answer is false.
      r.value.b = pCtrl && static_cast<const COrv7UICtrlACSelect*>(pCtrl)->m_selectMode == 2;
      break;
    }
    case kGetFreeMissionEnable: r.value.b = COrv7PlayMode::GetPlayKind() == 2; break;
    // The nil flag goes in by pointer so that a mission without a record gives the script nil and
    // not an empty string.
    case kGetMissionId: r.value.s = MissionId(&r.bNil); break;
    case kWaitTime:
      // A time that is not finite attaches no wait, and the coroutine simply runs on.
      if (Finite(a[0].f)) Wait(new COrv7ScriptLatentFunc_WaitTime(a[0].f));
      break;
    // There is no wait class of its own for a frame: it is a time wait of 0.001, so it ends by the
    // same rule as kWaitTime.
    case kWaitFrame: Wait(new COrv7ScriptLatentFunc_WaitTime(0.001f)); break;
    case kWaitCoroutine: Wait(new COrv7ScriptLatentFunc_WaitCoroutine(a[0].i)); break;
    case kWaitSequencer: Wait(new COrv7ScriptLatentFunc_WaitSequenceFinished(a[0].u)); break;
    case kWaitDeath: Wait(new COrv7ScriptLatentFunc_WaitObjDead(Obj(a[0]))); break;
    case kWaitMoveTo: Wait(new COrv7ScriptLatentFunc_WaitReachDestination(Obj(a[0]))); break;
    case kWaitRotateTo: Wait(new COrv7ScriptLatentFunc_WaitRotateTo(Obj(a[0]))); break;
    case kWaitUserEvent:
      // Skipped without a gunner mission, because the event is identified by the objective as well
      // as by its name.
      if (Gunner()) Wait(new COrv7ScriptLatentFunc_WaitUserEvent(Text(a[0]), Objective()));
      break;
    case kWaitMotion: {
      const COrv7ObjBase* pObj = Obj(a[0]);
      // Motion progress is waited for on humans alone; with another kind of object the coroutine
      // goes on at once.
      if (pObj && pObj->m_nKind == kObjKindHuman) Wait(new COrv7ScriptLatentFunc_WaitMotionProgress(pObj, a[1].f));
      break;
    }
    case kWaitAction: Wait(new COrv7ScriptLatentFunc_WaitOneshotAction(Obj(a[0]))); break;
    case kSetUserStaticCollision: {
      COrv7DebrisManager* pDebris = COrv7DebrisManager::GetInstance();
      // There are four box slots, 0 to 3. The test also has to come before the cast to unsigned
      // below, where a negative number would turn into a huge index.
      if (!pDebris || a[0].i < 0 || a[0].i > 3) break;
      // All seven floats (position, angle, sizes) are checked before the box is touched, so a bad
      // one can't leave it half changed. It returns because a break here would end just the loop
      // and go on to set the box.
      for (int k = 2; k < 9; ++k)
        if (!Finite(a[k].f)) return;
      // The script gives full sizes and degrees, while the manager gets half sizes and radians: a
      // width of 10 is passed as 5 and 90 degrees as about 1.571. The fourth component is 1 for
      // the position and 0 for the half sizes.
      pDebris->SetStaticBox(static_cast<uint32_t>(a[0].i), a[1].i, {a[2].f, a[3].f, a[4].f, 1.0f},
                            a[5].f * 0.017453292f, {a[6].f * 0.5f, a[7].f * 0.5f, a[8].f * 0.5f, 0.0f});
      break;
    }
    case kSetMissionFlag:
      if (COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent()) p->SetMissionFlag(Hash(a[0]), a[1].i);
      break;
    case kGetMissionFlag:
      if (const COrv7FlightMissionControl* p = COrv7FlightMissionControl::GetCurrent()) r.value.i = p->GetMissionFlag(Hash(a[0]));
      break;
    case kWaitMissionFlag: Wait(new COrv7ScriptLatentFunc_WaitMissionFlag(Text(a[0]), a[1].i)); break;
    case kCreateObjectGroup:
      // The key is returned even when no script is there to create the group, so the wrapper gets
      // the same key for the same name in either case.
      r.nGroupKey = Hash(a[0]);
      if (COrv7GameScript* p = Script()) p->CreateObjectGroup(Text(a[0]));
      break;
    // The mission's hub shows the update and hands it to the other players; without a mission
    // the HUD shows it.
    case kUpdateObjectives:
      if (COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance()) pHub->UpdateObjectives(a[0].i);
      else if (COrv7Hud* p = COrv7Hud::GetInstance()) p->AddObjectiveInfo(a[0].i);
      break;
    case kSetRPGPower: SetRPGPower(a[0].f); break;
    case kSetRpgParameter: SetRpgParameter(a[0].f, a[1].f); break;
    default: break;
  }
}

// ObjectIF rows: virtual operations go through the object's own table.
void CallObject(const SScriptCall& c, SScriptResult& r) {
  // This cast is sound because CallScriptGame lets a call through only with a self object whose
  // class number is at most kClassHeliIF. A new route to this function has to make the same test.
  ObjectIF& o = *static_cast<ObjectIF*>(c.pSelf);
  const UScriptValue* a = c.aArgs;
  // The first argument as an interface, for the rows whose first parameter is one.
  const ObjectIF kEmpty;
  // A nil argument becomes an empty interface, so the methods can take a reference and need no
  // null case. kEmpty has to outlive the call, which is why it stands in the function and not in
  // the lambda.
  auto other = [&]() -> const ObjectIF& { return a[0].object ? *a[0].object : kEmpty; };
  switch (c.nEntry) {
    case 159: r.value.b = o.IsSame(other()); break;
    case 160: r.value.b = o.IsSameMissionEditorName(a[0].s); break;
    case 161: r.value.b = o.IsAlive(); break;
    case 162: o.SetName(a[0].s); break;
    case 163: o.SetDDName(a[0].s); break;
    case 164: o.SetBelong(a[0].i); break;
    case 165: r.value.i = o.GetBelong(); break;
    case 166: o.SetObjectID(a[0].i); break;
    case 167: r.value.i = o.GetObjectID(); break;
    case 168: o.SetSphereHitSize(a[0].f); break;
    case 169: o.SetGunHitScale(a[0].f); break;
    case 170: o.SetController(a[0].i); break;
    case 171: o.SetWeapon(a[0].i); break;
    case 172: o.SetWeaponPower(a[0].f); break;
    case 173: r.value.i = o.GetWeaponType(); break;
    case 174: o.EnableWeaponIntercept(a[0].b); break;
    case 175: o.EnableWeaponHitEffect(a[0].b); break;
    case 176: o.SetDestroyMotionFrame(a[0].i, a[1].i); break;
    case 177: o.SetDisappearTime(a[0].f); break;
    case 178: o.SetViewClipDisappearTime(a[0].f); break;
    case 179: o.LocateSub(a[0].f, a[1].f, a[2].f, a[3].f); break;
    case 180: o.Locate(a[0].s); break;
    case 181: o.SetModel(a[0].i); break;
    case 182: o.SetHangarModel(a[0].i); break;
    case 183: o.SetPhysics(a[0].i); break;
    case 184: r.value.i = o.GetPhysics(); break;
    case 185: o.SetHP(a[0].i, a[1].b); break;
    case 186: r.value.i = o.GetHP(); break;
    case 187: o.SetUpwardAcceleration(a[0].f); break;
    case 188: o.SetDownwardAcceleration(a[0].f); break;
    case 189: o.SetCorneringRadius(a[0].f); break;
    case 190: o.SetRotSpeed(a[0].f); break;
    case 191: o.SetMoveTargetSpeed(a[0].f); break;
    case 192: o.SetTarget(other()); break;
    case 193: o.SetTarget(other(), a[1].f, a[2].f, a[3].f); break;
    case 194: o.ResetTarget(); break;
    case 195: r.value.b = o.HasTarget(); break;
    case 196: o.SetChainExplosionRadius(a[0].f); break;
    case 197: o.SetChainExplosion(a[0].f, a[1].f); break;
    case 198: o.EnableInvincibility(a[0].b); break;
    case 199: o.EnableGroundSnap(a[0].b); break;
    case 200: o.ForceDamage(a[0].f); break;
    case 201: o.ForceDamageEx(a[0].f, a[1].i, a[2].i); break;
    case 202: o.ForceExplosionDamage(a[0].f, a[1].f, a[2].f); break;
    case 203: o.Disappear(); break;
    case 204: o.Appear(); break;
    case 205: o.EnableContainer(a[0].b); break;
    case 206: o.SetFirstContainer(a[0].s); break;
    case 207: o.SetSecondContainer(a[0].s); break;
    case 208: o.Fire(a[0].f); break;
    // Rows 209 to 211 share the five-argument form. 209 is 211 with offsets of 0 and a count
    // argument of 1, and 210 differs from 211 in the last flag alone.
    case 209: o.Fire(a[0].f, 0.0f, 0.0f, 1, true); break;
    case 210: o.Fire(a[0].f, a[1].f, a[2].f, a[3].i, false); break;
    case 211: o.Fire(a[0].f, a[1].f, a[2].f, a[3].i, true); break;
    case 212: o.SetFireOffset(a[0].f, a[1].f, a[2].f); break;
    case 213: o.MoveTo(a[0].f, a[1].f, a[2].f, a[3].f); break;
    case 214: o.MoveTo(a[0].s, a[1].f); break;
    case 215: o.MoveTo(a[0].s, a[1].s, a[2].f); break;
    case 216:
      // Row 214 and kWaitMoveTo in one call. The move has to be ordered first, since the wait
      // looks at the destination the object is heading for.
      o.MoveTo(a[0].s, a[1].f);
      Wait(new COrv7ScriptLatentFunc_WaitReachDestination(o.GetObject()));
      break;
    case 217: o.StopMoving(); break;
    case 218: o.SetDestinationNodeOffset(a[0].f, a[1].f); break;
    case 219: o.PlayModelMotion(); break;
    case 220: o.SetDdParent(other()); break;
    case 221: r.value.f = o.GetPositionX(); break;
    case 222: r.value.f = o.GetPositionY(); break;
    case 223: r.value.f = o.GetPositionZ(); break;
    case 224: {
      // The call is copied with its row number swapped, so the box rules in CallGame hold here
      // too. The arguments are passed on in the same positions, and CallGame does not look at the
      // self object.
      SScriptCall g = c;
      g.nEntry = kSetUserStaticCollision;
      CallGame(g, r);
      break;
    }
    case 225: o.Attach(other(), a[1].f, a[2].f, a[3].f, a[4].f); break;
    case 226: o.BelongToGlobal(); break;
    case 227: o.ChangeToDestroyModel(); break;
    case 228: o.PlayObjSound(a[0].i, a[1].s); break;
    case 229: o.SetPartsVisibility(a[0].i, a[1].b); break;
    default: break;
  }
}

// Pi / 180: 180 degrees gives about 3.14159.
constexpr float kDegToRad = 0.017453292f;

// The pointer leads into the HUD object itself, so it is fetched anew for each call and must not
// be kept past the HUD's life. Null means there is no HUD.
COrv7HudParameter* HudParameter() {
  COrv7Hud* pHud = COrv7Hud::GetInstance();
  return pHud ? &pHud->GetParameter() : nullptr;
}
void HudFlag(uint32_t uBits, bool bSet) {
  // The cast to void drops SetFlag's return value and gives both arms of the conditional the same
  // type.
  if (COrv7HudParameter* p = HudParameter()) bSet ? (void)p->SetFlag(uBits) : p->ClearFlag(uBits);
}
COrv7FlightMissionControl* Flight() { return COrv7FlightMissionControl::GetCurrent(); }
// A result other than null also proves that g_pMissionManager is set. CallTutorial depends on this
// when it uses the manager without a test of its own.
COrv7TutorialControl* Tutorial() { return g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr; }
COrv7ObjPlayer* PlayerAircraft() { return dynamic_cast<COrv7ObjPlayer*>(Player()); }
COrv7ObjPlayerGunnerGunship* Gunship() {
  COrv7ObjBase* p = Player();
  // The kind is compared first, so the cast needs no run-time check; this holds as long as just
  // the gunship gunner class reports this kind. DoorGunner below asks the type system instead.
  return p && p->GetKind() == kObjKindGunshipGunner ? static_cast<COrv7ObjPlayerGunnerGunship*>(p) : nullptr;
}
COrv7ObjPlayerGunnerHeli* DoorGunner() { return dynamic_cast<COrv7ObjPlayerGunnerHeli*>(Player()); }
COrv7Obj_DfmPlayer* DfmPlayer() {
  COrv7ObjPlayer* p = PlayerAircraft();
  return p ? p->GetDfmPlayer() : nullptr;
}

// Reads five floats from a on: x, z, width, depth and the angle in degrees. All are checked first,
// so an area is added complete or not at all. The value comes separately because its position
// differs between the two rows that call this.
void AddEventArea(int32_t nKind, const UScriptValue* a, int32_t nValue) {
  COrv7FlightMissionControl* p = Flight();
  if (!p) return;
  for (int k = 0; k < 5; ++k)
    if (!Finite(a[k].f)) return;
  SOrv7EventArea area;
  area.fX = a[0].f;
  area.fZ = a[1].f;
  area.fWidth = a[2].f;
  area.fDepth = a[3].f;
  area.fAngle = a[4].f * kDegToRad;
  area.nKind = nKind;
  area.nValue = nValue;
  p->GetEventAreaControl().AddEventArea(area);
}

void PlayCue(int32_t nBank, const char* pszCue, bool bStream, const UScriptValue* pPos, int32_t nParameter) {
  COrv7MissionSound::ScriptCue cue{};
  cue.nBank = nBank;
  cue.uCue = CalcCrc32(pszCue ? pszCue : "");
  cue.pszName = pszCue;
  cue.bStream = bStream;
  // The cue gets a position just when all three numbers are finite; otherwise it still plays, but
  // without a place. The flag and the position are set together, and cue{} leaves both zero in the
  // other case.
  if (pPos && Finite(pPos[0].f) && Finite(pPos[1].f) && Finite(pPos[2].f)) {
    cue.bPlaced = true;
    for (int k = 0; k < 3; ++k) cue.afPosition[k] = pPos[k].f;
  }
  cue.nParameter = nParameter;
  COrv7MissionSound::PlayScriptCue(cue);
}

// Flight set pieces, HUD, player and sounds (rows 85 to 153).
void CallSetPieces(const SScriptCall& c, SScriptResult& r) {
  // Many of these rows take object names where the ObjectIF rows take interfaces, and look them up
  // with FindByName over all objects. A row whose control, player type or object is missing does
  // nothing.
  const UScriptValue* a = c.aArgs;
  COrv7FlightMissionControl* pFlight = Flight();
  switch (c.nEntry) {
    case 85: {  // TimeStretch
      COrv7TutorialControl* t = Tutorial();
      if (!t || !Finite(a[0].f) || !Finite(a[1].f)) break;
      t->TimeStretch(a[0].f, a[1].f);
      break;
    }
    case 86:
      if (pFlight) pFlight->AppendFailedCondition(Hash(a[0]), a[1].i, a[2].i);
      break;
    case 87:
      if (pFlight) pFlight->AppendObjectivesUpdateInfo(Hash(a[0]), a[1].i, a[2].i);
      break;
    case 88:
      // The fifth number is an angle in degrees and is converted here, like the third one of row
      // 90.
      if (pFlight) pFlight->AddAreaRect({a[0].f, a[1].f, a[2].f, a[3].f, a[4].f * kDegToRad});
      break;
    case 89:
      if (pFlight) {
        // SetRunway takes a plain float array, so the first eight script values are copied out one
        // by one; the ninth is passed separately.
        float afCorners[8];
        for (int k = 0; k < 8; ++k) afCorners[k] = a[k].f;
        pFlight->GetTakeoffControl()->SetRunway(afCorners, a[8].f);
      }
      break;
    case 90:
      if (pFlight) pFlight->GetTakeoffControl()->SetTakeoff(a[0].f, a[1].f, a[2].f * kDegToRad, a[3].f);
      break;
    case 91:
      if (pFlight) pFlight->GetTakeoffControl()->StartTakeoff();
      break;
    case 92:  // EnableLandingAssist: values that are no numbers are ignored
      if (COrv7Obj_DfmPlayer* pDfm = DfmPlayer(); pDfm && Finite(a[0].f) && Finite(a[1].f))
        pDfm->EnableLandingAssist(a[0].f, a[1].f);
      break;
    case 93: COrv7PlayerSwitchManager::GetInstance().SwitchPlayer(0, 3); break;
    case 94: COrv7PlayerSwitchManager::GetInstance().SwitchPlayer(1, 3); break;
    case 95: {
      // Enabling loads the mission's cone data (item 10) unless cones are loaded already.
      COrv7ConeRadarManager& cones = COrv7ConeRadarManager::GetInstance();
      // Switching off works at any time, while switching on with cones present keeps them as they
      // are. If the mission has no item 10, nothing is loaded.
      if (!a[0].b) {
        cones.Disable();
      } else if (cones.GetCount() == 0) {
        size_t nSize = 0;
        const void* pTree = MissionItemLookup()(10, &nSize);
        if (pTree) cones.Load(pTree, nSize);
      }
      break;
    }
    case 96:  // EnableGearSpin
      if (COrv7Obj_DfmPlayer* pDfm = DfmPlayer()) pDfm->m_asm.m_gearSpin.Enable();
      break;
    case 97:  // SetGearSpinCameraChangeTime: a time that is no number is ignored
      if (COrv7Obj_DfmPlayer* pDfm = DfmPlayer(); pDfm && Finite(a[0].f)) pDfm->m_asm.m_gearSpin.SetCameraChangeTime(a[0].f);
      break;
    case 98:  // BeginTailSpin
      if (COrv7Obj_DfmPlayer* pDfm = DfmPlayer(); pDfm && Finite(a[2].f)) pDfm->StartTailSpin(Text(a[0]), Text(a[1]), a[2].f);
      break;
    case 99: AddEventArea(0, a, a[5].i); break;
    // Here the script gives the kind first, so everything moves up by one: the floats are
    // arguments 1 to 5 and the value is 6. Row 99 has kind 0 fixed, its floats at 0 to 4 and the
    // value at 5.
    case 100: AddEventArea(a[0].i, a + 1, a[6].i); break;
    case 101:
    case 102:
      if (pFlight) pFlight->GetEventAreaControl().ClearEventAreas();
      break;
    case 103: {
      COrv7ObjBase* pObj = FindByName(a[0].s, false);
      if (!pFlight || !pObj) break;
      COrv7EventAreaControl::AttackObject entry{};
      entry.object.Set(pObj);
      entry.nValue = a[1].i;
      pFlight->GetEventAreaControl().AddAttackObj(entry);
      break;
    }
    case 104:
      if (pFlight) pFlight->GetEventAreaControl().ClearAttackObjs();
      break;
    case 105: HudFlag(0x800000u, true); break;
    case 106: HudFlag(0x800000u, false); break;
    case 107: HudFlag(0x8000u, true); break;
    case 108: HudFlag(0x8000u, false); break;
    case 109:
      if (COrv7HudParameter* p = HudParameter(); p && Finite(a[0].f) && Finite(a[1].f)) p->FixRadarCenter(a[0].f, a[1].f);
      break;
    case 110:
      if (COrv7HudParameter* p = HudParameter()) p->ReleaseRadarFix();
      break;
    case 111:
      if (COrv7HudParameter* p = HudParameter()) {
        // An unknown name stores null, which is also what row 112 writes to end the fixing. The
        // angle is stored as the script gave it.
        p->m_pFixedRadarObject = FindByName(a[0].s, false);
        p->m_fFixedRadarObjectAngle = a[1].f;
      }
      break;
    case 112:
      if (COrv7HudParameter* p = HudParameter()) {
        p->m_pFixedRadarObject = nullptr;
        p->m_fFixedRadarObjectAngle = 0.0f;
      }
      break;
    case 114: COrv7MissionSound::Get().SetMissionUpdateSound(a[0].b); break;  // SetMissionUpdateSound
    case 128: COrv7MissionSound::Get().PlayCue(2, 146); break;  // StartMs04DownWindSe: the down-wind sound
    case 117:
      if (pFlight) {
        COrv7FlightMissionControl::Labeling entry{};
        entry.first.Set(FindByName(a[0].s, false));
        entry.second.Set(FindByName(a[1].s, false));
        entry.fValue = a[2].f;
        entry.nLast = a[3].i;
        pFlight->m_labeling.push_back(entry);
      }
      break;
    case 118:
    case 119:
      // The cast gives null for an unknown name and for an object that is not human. The two rows
      // differ in the field they write: script type 3 for 118, variation type 6 for 119.
      if (COrv7ObjHuman* h = COrv7ObjHuman::Cast(FindByName(a[0].s, false))) {
        if (c.nEntry == 118) h->m_nMotionScriptType = 3;
        else h->m_nMotionVariationType = 6;
      }
      break;
    case 120:
      if (COrv7ObjPlayerGunnerGunship* p = Gunship(); p && Finite(a[0].f) && Finite(a[1].f))
        p->SetGunAngles(a[0].f * kDegToRad, a[1].f * kDegToRad);
      break;
    case 121: {
      const COrv7ObjPlayerGunnerGunship* p = Gunship();
      // Without a gunship player the script gets weapon type 1, not the zero that other rows
      // leave.
      r.value.i = p ? p->GetWeaponType() : 1;
      break;
    }
    case 122:
      if (COrv7ObjPlayerGunnerGunship* p = Gunship()) p->EnableHeavyWeapon(a[0].b);
      break;
    case 123:
      if (COrv7ObjPlayerGunnerGunship* p = Gunship()) p->EnableThirdPersonView(a[0].b);
      break;
    case 127:
      if (COrv7ObjPlayerGunnerGunship* p = Gunship()) p->StartHookAnimation();
      break;
    case 129:
      if (COrv7ObjPlayerGunnerHeli* p = DoorGunner()) p->EnableWeapon(a[0].b);
      break;
    case 130:
      if (COrv7ObjPlayerGunnerHeli* p = DoorGunner()) p->SetAim(a[0].f, a[1].f);
      break;
    case 134:
      if (pFlight) {
        // The flag is resolved to its index once, here. A negative index means the name is
        // unknown, and the earlier setting stays; otherwise the whole entry is replaced and its
        // last two numbers start again at 0.
        const int32_t nFlag = pFlight->FindFlagIndex(Hash(a[0]));
        if (nFlag >= 0) pFlight->m_overheatCancel = {nFlag, a[1].i, 0, 0};
      }
      break;
    case 135:
      if (COrv7MissionEvent* h = COrv7MissionEvent::GetInstance()) h->m_special.AlignPlayerToVelocity();
      break;
    case 136:
      // Converting a float that is not finite to an integer is undefined in C++, so such a value
      // becomes 0. Others are cut towards zero: 3.7 counts as 3.
      if (COrv7MissionEvent* h = COrv7MissionEvent::GetInstance())
        h->m_special.StartCanopyAttackCounter(a[0].s, std::isfinite(a[1].f) ? static_cast<int32_t>(a[1].f) : 0);
      break;
    case 138:
    case 139:
    case 140: {
      // Offset x, y, z, then the angles in degrees; 139 relocates the player behind its reference.
      COrv7MissionEvent* h = COrv7MissionEvent::GetInstance();
      if (!h) break;
      // Row 139 takes one name and the other two rows take two, so the six numbers start at
      // argument 1 or 2. For row 138 the offsets are arguments 2 to 4 and the angles 5 to 7; for
      // 139 they are 1 to 3 and 4 to 6.
      const int32_t n0 = c.nEntry == 139 ? 1 : 2;
      SMissionRelocation rel;
      for (int32_t k = 0; k < 3; ++k) {
        rel.afOffset[k] = a[n0 + k].f;
        rel.afAngles[k] = a[n0 + 3 + k].f * 0.017453292f;
      }
      if (c.nEntry == 138) h->m_special.RelocateBehindObject(a[0].s, a[1].s, rel);
      else if (c.nEntry == 139) h->m_special.RelocatePlayerBehind(a[0].s, rel);
      else h->m_special.RelocateObjectRelative(a[0].s, a[1].s, rel);
      break;
    }
    case 141:
      if (COrv7MissionEvent* h = COrv7MissionEvent::GetInstance()) {
        const float af[4] = {a[0].f, a[1].f, a[2].f, 1.0f};
        h->m_special.RetargetPlayerMissiles(af);
      }
      break;
    case 142:  // SetMs10StallAltitude: an altitude that is no number is ignored
      if (COrv7ObjPlayerPlane* p = COrv7ObjPlayerPlane::From(Player()); p && Finite(a[0].f))
        p->m_engine.SetStallAltitudeOverride(a[0].f);
      break;
    case 143:
      if (COrv7ObjBase* p = Player()) p->m_life.Restore();
      break;
    case 144:
      // The name is checked before the call, so an unknown one keeps the player's present target
      // instead of clearing it.
      if (COrv7ObjBase* p = Player(); p && FindByName(a[0].s, false)) p->SetTarget(FindByName(a[0].s, false));
      break;
    case 145:  // SetPlayerEngineParameter: factors that are no numbers are ignored
      if (COrv7ObjPlayerPlane* p = COrv7ObjPlayerPlane::From(Player());
          p && Finite(a[0].f) && Finite(a[1].f) && Finite(a[2].f) && Finite(a[3].f))
        p->m_engine.ScaleEngineParameters(a[0].f, a[1].f, a[2].f, a[3].f);
      break;
    case 146:  // SetPlayerLockonTarget: the number is not used
      if (COrv7ObjPlayerPlane::From(Player())) {
        COrv7ObjBase* pObj = FindByName(a[0].s, false);
        // Only lock-on state 1 is changed, to 0; an object in another state is left alone, and so
        // is everything when the player is not flying a plane.
        if (pObj && pObj->m_nLockonState == 1) pObj->m_nLockonState = 0;
      }
      break;
    case 147: SetAircraftAoaPose(FindByName(a[0].s, false), a[1].b); break;  // EnableAircraftAoA
    case 149: PlayCue(a[0].i, a[1].s, false, nullptr, 0); break;
    // The position is arguments 2 to 4 and the parameter 5. Row 151 has its bank fixed at 2 and
    // plays as a stream, so it has no bank argument and its position begins at 1.
    case 150: PlayCue(a[0].i, a[1].s, false, a + 2, a[5].i); break;
    case 151: PlayCue(2, a[0].s, true, a + 1, a[4].i); break;
    case 152: COrv7MissionSound::Get().Register(a[0].s, a[1].i, a[2].i, a[3].s); break;  // RegistPlaySound
    case 153: HudFlag(0x4000000u, true); break;
    // The rows from 85 to 153 that have no case above come here, which is how the camera functions
    // are reached. The returned false for a row that is not a camera row either is dropped.
    default: CallScriptCameraBinding(c, r); break;  // camera rows; others have no effect yet (docs/pending-services.md)
  }
}

// Highest number accepted, so 0 to 255 are valid popups.
constexpr int32_t kMaxPopup = 255;

// The prepared or new tutorial wait goes to the running task; the control learns what it
// watches. Refused: deleted.
void StartTutorialWait(COrv7ScriptLatentFunc_WaitTutorialEvent* pWait) {
  COrv7GameScript* pScript = Script();
  if (!pScript || !pScript->GetTaskManager().AttachWait(pWait)) {
    delete pWait;
    return;
  }
  // The control is told after the attach, so a refused wait does not leave it watching for
  // something nobody waits for. The conditions are bits and are tested one by one: a wait for an
  // event and an input registers both. Time and mission flag conditions need no entry here.
  if (COrv7TutorialControl* t = Tutorial()) {
    using W = COrv7ScriptLatentFunc_WaitTutorialEvent;
    if (pWait->m_uConditions & W::kEvent) t->Wait(pWait->m_nEvent);
    if (pWait->m_uConditions & W::kSecondEvent) t->Wait(pWait->m_nSecondEvent);
    if (pWait->m_uConditions & W::kInput) t->StartCounter(pWait->m_nInput);
  }
}

// Tutorial module (rows 336 to 374); nothing without a current mission control.
void CallTutorial(const SScriptCall& c, SScriptResult& r) {
  using W = COrv7ScriptLatentFunc_WaitTutorialEvent;
  const UScriptValue* a = c.aArgs;
  COrv7TutorialControl* t = Tutorial();
  // This one test covers all rows below, including those that go through g_pMissionManager
  // directly.
  if (!t) return;
  COrv7GameScript* pScript = Script();
  // Just a look at the wait being built up by rows 367 to 373. The script keeps owning it until
  // row 374 takes it, so it must not be deleted or attached through this pointer.
  W* pPrepared = pScript ? pScript->GetTutorialWait() : nullptr;
  switch (c.nEntry) {
    case 336:
    case 337: {
      // Row 336 has no delay argument, so argument 1 is not read for it; 0 takes its place and
      // passes the finite test. Rows 338 and 339 do the same with argument 0.
      const float fDelay = c.nEntry == 337 ? a[1].f : 0.0f;
      if (a[0].i < 0 || a[0].i > kMaxPopup || !Finite(fDelay)) break;
      t->OpenPopup(a[0].i, fDelay);
      break;
    }
    case 338:
    case 339: {
      const float fDelay = c.nEntry == 339 ? a[0].f : 0.0f;
      if (Finite(fDelay)) t->ClosePopup(fDelay);
      break;
    }
    case 340:
      // The lock is a set of bits. Locking adds bits, row 341 removes the given ones and row 342
      // clears them all: locking 3 and then unlocking 1 leaves 2 locked.
      if (COrv7ObjPlayer* p = PlayerAircraft()) p->m_uInputLock |= a[0].u;
      break;
    case 341:
      if (COrv7ObjPlayer* p = PlayerAircraft()) p->m_uInputLock &= ~a[0].u;
      break;
    case 342:
      if (COrv7ObjPlayer* p = PlayerAircraft()) p->m_uInputLock = 0;
      break;
    case 343:
    case 344: {
      const float fMinimum = c.nEntry == 344 ? a[1].f : 1.0f;
      // Message 0 means none; a pause shorter than nothing is no pause.
      if (a[0].i <= 0 || !Finite(fMinimum) || fMinimum < 0.0f) break;
      g_pMissionManager->GetMissionState()->RequestTutorialPause(a[0].i, fMinimum);
      break;
    }
    case 345: r.value.i = t->nLastWaitEndType; break;
    case 346: t->SetSwitch(COrv7TutorialControl::kDfmEvents, a[0].b); break;
    case 347: t->SetSwitch(COrv7TutorialControl::kObjDestroyedEvents, a[0].b); break;
    case 348: t->SetSwitch(COrv7TutorialControl::kImpactCameraEvents, a[0].b); break;
    case 349:
      // Ties a running coroutine to the objective that is current now. Without a script, or with
      // an id that belongs to no active task, nothing is bound.
      if (COrv7ScriptCoroutine* pTask = pScript ? pScript->GetTaskManager().FindActiveTask(a[0].i) : nullptr) {
        const COrv7MissionControl* pControl = g_pMissionManager->GetMissionState()->GetMissionControl();
        pTask->m_nBoundObjective = pControl->m_nObjective;
      }
      break;
    case 350: r.value.b = GetCurrentSettingParamList().GetValue(110) == 0; break;
    case 353: r.value.i = t->nHeliAvoidingCount; break;
    case 354: r.value.i = t->nHeliSnapCount; break;
    case 355: t->m_ms08_3.Enable(true); break;
    case 356: t->m_ms08_3.Reset(); break;
    case 357: t->m_ms08_4_1.Enable(true); break;
    case 358: t->m_ms08_4_1.Reset(); break;
    case 359: t->m_ms08_4_1.SetFlag(Text(a[0]), a[1].i); break;
    case 360: t->m_ms08_4_2.Enable(true); break;
    case 361: t->m_ms08_4_2.Enable(false); break;
    case 362: {
      W* p = new W();
      p->AddEvent(a[0].i);
      StartTutorialWait(p);
      break;
    }
    case 363:
    case 364: {
      W* p = new W();
      // Rows 363 and 364 differ in the hold time: the shorter form uses the class default and does
      // not read argument 1.
      p->AddInput(a[0].i, c.nEntry == 364 ? a[1].f : W::kDefaultHold);
      StartTutorialWait(p);
      break;
    }
    case 365:
    case 366: {
      W* p = new W();
      p->AddInput(a[0].i, c.nEntry == 366 ? a[1].f : W::kDefaultHold);
      // The position of the time depends on the row: 366 has the hold at argument 1 and the time
      // at 2, while 365 has no hold and its time is at 1.
      p->AddTime(c.nEntry == 366 ? a[2].f : a[1].f);
      StartTutorialWait(p);
      break;
    }
    case 367:
      // Starts a prepared wait. Rows 368 to 373 then add conditions to it, and 374 hands it to the
      // running task. Those rows do nothing if no wait has been prepared.
      if (pScript) pScript->SetTutorialWait(new W());
      break;
    case 368:
      if (pPrepared) pPrepared->AddEvent(a[0].i);
      break;
    case 369:
      if (pPrepared) pPrepared->AddSecondEvent(a[0].i);
      break;
    case 370:
    case 371:
      if (pPrepared) pPrepared->AddInput(a[0].i, c.nEntry == 371 ? a[1].f : W::kDefaultHold);
      break;
    case 372:
      if (pPrepared) pPrepared->AddTime(a[0].f);
      break;
    case 373:
      if (pPrepared) pPrepared->AddMissionFlag(Text(a[0]), a[1].i);
      break;
    case 374:
      // Taking the wait moves ownership out of the script, since StartTutorialWait either attaches
      // it or deletes it. A prepared wait can only come from the script, so pScript needs no
      // further test here.
      if (pPrepared) StartTutorialWait(pScript->TakeTutorialWait());
      break;
    case 351:
    case 352: {
      const COrv7ObjPlayer* p = PlayerAircraft();
      // Without a player aircraft, or with one that carries no flare equipment, both rows are
      // dropped.
      COrv7ObjEquipment* pEquipment = p ? p->m_pFlareEquipment : nullptr;
      if (!pEquipment) break;
      if (c.nEntry == 351) pEquipment->AddFlare();
      else pEquipment->ClearRecharge();
      break;
    }
    default: break;
  }
}

// HumanIF and GunnerIF rows (the overrides are virtual: the real class's form runs).
void CallHuman(const SScriptCall& c, SScriptResult& r) {
  // CallScriptGame admits just the HumanIF and GunnerIF classes here, and the cast depends on
  // that. Other interfaces would pass the general self test but are not humans.
  HumanIF& o = *static_cast<HumanIF*>(c.pSelf);
  const UScriptValue* a = c.aArgs;
  const ObjectIF kEmpty;
  auto other = [&]() -> const ObjectIF& { return a[0].object ? *a[0].object : kEmpty; };
  auto waitMotion = [&](float fProgress) {
    // An interface without a human attaches no wait, so a script is not left waiting for a motion
    // that nobody plays.
    if (COrv7ObjBase* p = o.GetHuman()) Wait(new COrv7ScriptLatentFunc_WaitMotionProgress(p, fProgress));
  };
  switch (c.nEntry) {
    case 234: o.Locate(a[0].s); break;
    case 235: o.SetUpwardAcceleration(a[0].f); break;
    case 236: o.SetDownwardAcceleration(a[0].f); break;
    case 237: o.SetCorneringRadius(a[0].f); break;
    case 238: o.SetRotSpeed(a[0].f); break;
    case 239: o.SetPhysics(a[0].i); break;
    case 240: r.value.i = o.GetPhysics(); break;
    case 241: o.SetMotionScriptType(a[0].i); break;
    case 242: r.value.i = o.GetMotionScriptType(); break;
    case 243: o.SetMotionVariationType(a[0].i); break;
    case 244: r.value.i = o.GetMotionVariationType(); break;
    case 245: r.value.b = o.HasNodeAttribute(a[0].i); break;
    case 246: o.EnableAutoBrake(a[0].b); break;
    case 247: o.EnableAutoBrakeAdjustSpeed(a[0].b); break;
    case 248: o.EnableRandomIdlingMotion(a[0].b); break;
    case 249: r.value.b = o.IsRandomIdlingMotion(); break;
    case 250: r.value.b = o.IsCourch(); break;
    case 251: o.Crouch(a[0].f); break;
    case 252: o.Stand(a[0].f); break;
    case 253:
      // The motion is ordered before the wait for it. The coroutine goes on at progress 0.9, a
      // little before the motion's end; row 254 uses the same value for standing up.
      o.Crouch(1.0f);
      waitMotion(0.9f);
      break;
    case 254:
      o.StandUp();
      waitMotion(0.9f);
      break;
    case 255: o.SetActMotion(a[0].s, a[1].f, a[2].b, a[3].b, a[4].f, a[5].i); break;
    case 256: o.SetMotion(a[0].s, a[1].f, a[2].b, a[3].f, a[4].i); break;
    case 257: o.SetOneshotMotionProgress(a[0].f); break;
    case 258: o.SetOneshotMotionRate(a[0].f); break;
    // The first number is the blend slot and does not follow the row order: rows 259 to 262 use
    // slots 1, 3, 2 and 4. Only row 262 passes a last argument from the script; the others give 0.
    case 259: o.SetBlendMotion(1, a[0].s, a[1].f, a[2].b, a[3].f, 0); break;
    case 260: o.SetBlendMotion(3, a[0].s, a[1].f, a[2].b, a[3].f, 0); break;
    case 261: o.SetBlendMotion(2, a[0].s, a[1].f, a[2].b, a[3].f, 0); break;
    case 262: o.SetBlendMotion(4, a[0].s, a[1].f, a[2].b, a[3].f, a[4].i); break;
    // Rows 263 and 264 differ in the final 0 or 1. Row 265 uses the same method with an empty name
    // and fixed numbers.
    case 263: o.SetBrakeMotion(a[0].s, a[1].f, a[2].f, a[3].f, 0); break;
    case 264: o.SetBrakeMotion(a[0].s, a[1].f, a[2].f, a[3].f, 1); break;
    case 265: o.SetBrakeMotion("", 0.0f, 0.0f, 1.0f, 0); break;
    case 266: o.SetOneshotBrakeMotion(a[0].s, a[1].f); break;
    case 267: o.StepBack(a[0].f, a[1].f); break;
    case 268:
      o.StepBack(a[0].f, a[1].f);
      // Waits for the time that was given to the step itself. Without a human or with a time that
      // is not finite there is no wait, and the coroutine goes on directly.
      if (o.GetHuman() && Finite(a[1].f)) Wait(new COrv7ScriptLatentFunc_WaitTime(a[1].f));
      break;
    case 269: waitMotion(a[0].f); break;
    case 270: o.SetAction(a[0].s, 1.0f); break;
    case 271: o.SetAction(a[0].s, a[1].f); break;
    case 272:
    case 273:
      // As in rows 270 and 271, the form without a second argument uses 1.0. The action is set
      // before the wait is made, because the wait watches the action on that human.
      o.SetAction(a[0].s, c.nEntry == 273 ? a[1].f : 1.0f);
      if (COrv7ObjBase* p = o.GetHuman()) Wait(new COrv7ScriptLatentFunc_WaitOneshotAction(p));
      break;
    case 274: r.value.s = o.GetActionName(); break;
    case 275: r.damage = o.GetLatestDamageInfo(); break;
    case 276: r.value.i = o.GetMoveDirection(); break;
    case 277: o.ResetRotSpeed(); break;
    case 278: o.SetAttentionType(a[0].i); break;
    case 279: r.value.i = o.GetAttentionType(); break;
    case 280: o.SetDyingType(a[0].i); break;
    case 281: r.value.i = o.GetDyingType(); break;
    case 282: r.value.i = o.GetFootstepType(); break;
    case 283: o.SetFootstepMoveSpeed(a[0].f); break;
    case 284: o.SetMotionScale(a[0].f); break;
    case 285: o.SetAutoMotionScale(a[0].f, a[1].f, a[2].f); break;
    case 286: o.SetDashBrakeDist(a[0].f); break;
    case 287: o.RotateTo(a[0].s, a[1].f); break;
    case 288: o.RotateTo(other(), a[1].f); break;
    case 289: o.RotateToNodeDirection(a[0].f); break;
    case 290: o.DispatchEvent(a[0].i); break;
    case 291: o.AttachToVehicle(other()); break;
    case 292: o.Attach(other(), a[1].f, a[2].f, a[3].f, a[4].f); break;
    case 293: r.value.i = o.GetNodeActionType(); break;
    case 294: r.value.i = o.GetStateVariable(a[0].i); break;
    case 295: o.SetStateVariable(a[0].i, a[1].i); break;
    case 296: o.SetPartsDraw(a[0].i, a[1].b); break;
    case 297: o.EnableMotionUpdate(a[0].b); break;
    default: break;
  }
}

// None of these rows returns a value, hence no result parameter. The caller has checked for
// exactly kClassGunnerIF, which the cast needs.
void CallGunner(const SScriptCall& c) {
  GunnerIF& o = *static_cast<GunnerIF*>(c.pSelf);
  const UScriptValue* a = c.aArgs;
  switch (c.nEntry) {
    case 302: o.SetMotion(a[0].s, a[1].f, a[2].b); break;
    case 303: o.SetBlendMotion(a[0].s, a[1].f); break;
    case 304: o.SetExplosionMotion(); break;
    case 305: o.SetOffset(a[0].f, a[1].f, a[2].f, a[3].f); break;
    case 306: o.SetCameraOffset(a[0].f, a[1].f, a[2].f); break;
    case 307: o.EnableBlendTest(a[0].b); break;
    default: break;
  }
}

// The movement setters registered on AircraftIF (81, 82) and VehicleIF (312 to 315).
void CallMovement(const SScriptCall& c) {
  // These rows lead to the same four setters as ObjectIF rows 187 to 190. A cast to the base
  // interface is enough, and the general self test in CallScriptGame covers it.
  ObjectIF& o = *static_cast<ObjectIF*>(c.pSelf);
  const float f = c.aArgs[0].f;
  switch (c.nEntry) {
    case 81: case 314: o.SetCorneringRadius(f); break;
    case 82: case 315: o.SetRotSpeed(f); break;
    case 312: o.SetUpwardAcceleration(f); break;
    case 313: o.SetDownwardAcceleration(f); break;
    default: break;
  }
}

void CallGroup(const SScriptCall& c, SScriptResult& r) {
  // A group is not an ObjectIF, so this cast rests on a class test of its own in CallScriptGame.
  ObjectGroupIF& g = *static_cast<ObjectGroupIF*>(c.pSelf);
  const UScriptValue* a = c.aArgs;
  const ObjectIF kEmpty;
  switch (c.nEntry) {
    case 324: r.value.i = g.GetCount(); break;
    case 325: r.value.i = g.GetDeadCount(); break;
    case 326: r.value.b = g.IsAllDead(); break;
    // A nil argument is passed as an empty interface, as in CallObject, since Add takes a
    // reference.
    case 327: g.Add(a[0].object ? *a[0].object : kEmpty); break;
    case 328: g.EnableLocator(a[0].b); break;
    case 329: g.EnableEscortContainer(a[0].b); break;
    case 330: g.SetEscortContainerId(a[0].s); break;
    case 331: r.value.f = g.GetDamageRate(); break;
    default: break;
  }
}

}  // namespace

// Sends a call to its handler by row range. The ranges don't overlap, and a method row whose self
// object is missing or of the wrong class returns without effect. Whatever matches no range,
// including the numbers in the gaps, goes to CallGame, where unknown rows end in the default
// branch.
void CallScriptGame(const SScriptCall& call, SScriptResult& result) {
  const uint16_t n = call.nEntry;
  // Class numbers up to kClassHeliIF are treated as ObjectIF kinds, and the casts in the handlers
  // build on it. A new interface class has to be numbered on the right side of this bound.
  const bool bSelf = call.pSelf && call.nSelfClass <= kClassHeliIF;
  if (n >= kObjFirst && n <= kObjLast) {
    if (bSelf) CallObject(call, result);
    return;
  }
  // The upper bound has to stay at 153: row 154 is kWaitMissionFlag, which is handled in CallGame.
  if (n >= 85 && n <= 153) {
    CallSetPieces(call, result);
    return;
  }
  if (n >= 336 && n <= 374) {
    CallTutorial(call, result);
    return;
  }
  if (n >= 375) return;  // the Test module: accepted, no effect
  if (n >= 234 && n <= 297) {
    // The class is tested besides bSelf, since a plain object or vehicle interface passes bSelf
    // but can't be cast to HumanIF.
    if (bSelf && (call.nSelfClass == kClassHumanIF || call.nSelfClass == kClassGunnerIF)) CallHuman(call, result);
    return;
  }
  if (n >= 302 && n <= 307) {
    if (bSelf && call.nSelfClass == kClassGunnerIF) CallGunner(call);
    return;
  }
  if (n == 81 || n == 82 || (n >= 312 && n <= 315)) {
    if (bSelf) CallMovement(call);
    return;
  }
  if (n >= 324 && n <= 331) {
    // Tests pSelf and the class directly instead of bSelf, because bSelf describes ObjectIF kinds.
    if (call.pSelf && call.nSelfClass == kClassObjectGroupIF) CallGroup(call, result);
    return;
  }
  CallGame(call, result);
}

// Deletes an object from outside the script rows, by the same steps as the script's DeleteObject.
// Riders are detached first, while the script control that knows them can still be reached. Null
// is accepted. For the player the riders are detached too, but the object itself stays.
void ReleaseScriptObject(COrv7ObjBase* pObj) {
  if (pObj && pObj->m_pScriptControl) pObj->m_pScriptControl->DetachRiders();
  DeleteObject(pObj);
}

}  // namespace ORV::Script
