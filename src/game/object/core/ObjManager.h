// The object managers: four tables of 2048 object slots, one of them current, with the
// per-frame passes over their snapshot.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"
#include "game/object/core/ObjProxies.h"
#include "game/object/core/ObjIterator.h"
#include "game/object/core/ObjMapper.h"

namespace ORV {

// Per-slot hold values (the generation the next occupant takes), the first slot of each unit and
// the table of the 16 session members.
class COrv7ObjHoldInfo {
public:
  static constexpr int32_t kSlots = 2048;
  static constexpr int32_t kUnits = 310;
  static constexpr int32_t kMembers = 16;
  struct MemberRecord {
    int32_t nObjId;
    uint32_t uUnitId;
    uint32_t uMemberIndex;
    int32_t nTeam;
    int32_t nOnlineKey;
  };

  COrv7ObjHoldInfo();
  virtual ~COrv7ObjHoldInfo() = default;
  void ClearHoldValues();
  void SetHoldValue(uint32_t uSlot, uint32_t uValue) {
    if (uSlot < kSlots) m_auHold[uSlot] = uValue;
  }
  uint32_t GetHoldValue(uint32_t uSlot) const { return uSlot < kSlots ? m_auHold[uSlot] : 0u; }
  static bool IsValidSlot(uint32_t uSlot) { return uSlot < kSlots; }
  void Rebuild(const COrv7ObjManager& manager);
  void BuildUnitIndex(const COrv7ObjManager& manager);
  void BuildMemberTable(const COrv7ObjManager& manager);
  int32_t GetSlotOf(uint32_t uUnit, uint32_t uMember) const;
  uint32_t GetHoldValueOf(uint32_t uUnit, uint32_t uMember) const;
  int32_t FindMemberObject(int32_t nTeam, int32_t nOnlineKey) const;
  const MemberRecord* GetMemberRecord(uint32_t j) const { return j < kMembers ? &m_aMembers[j] : nullptr; }
  uint32_t GetMemberUnitId(uint32_t j) const { return j < kMembers ? m_aMembers[j].uUnitId : 0xFFFFu; }

  int32_t m_nPlayerSide = 0;
  uint32_t m_auHold[kSlots];
  int32_t m_anUnitFirstSlot[kUnits];
  MemberRecord m_aMembers[kMembers];
};

class COrv7ObjManager {
public:
  static constexpr int32_t kSlots = 2048;
  static constexpr int32_t kMembers = 16;
  static constexpr int32_t kUnits = 310;

  COrv7ObjManager();
  virtual ~COrv7ObjManager() = default;
  COrv7ObjManager(const COrv7ObjManager&) = delete;
  COrv7ObjManager& operator=(const COrv7ObjManager&) = delete;

  COrv7ObjBase* GetObj(int32_t nId) const;
  // Slots at and above this one hold no object.
  int32_t GetUsedSlotBound() const { return m_nUsedSlotBound; }
  int32_t AddObj(COrv7ObjBase* pObj);
  // The slot, or -1: null, a full table, no such free slot, or an object already registered
  // (it keeps its one slot).
  int32_t RegisterObj(COrv7ObjBase* pObj, int32_t nId);
  // True when the object holds the slot of its object id.
  bool IsRegistered(const COrv7ObjBase* pObj) const;
  void UnregisterObj(COrv7ObjBase* pObj, int32_t nId);
  void SetHoldValue(int32_t nSlot, int32_t nValue);
  int32_t GetHoldValue(int32_t nSlot) const { return static_cast<int32_t>(m_hold.GetHoldValue(static_cast<uint32_t>(nSlot))); }
  int32_t GetUnitMemberSlot(int32_t nUnit, int32_t nMember) const;
  COrv7ObjBase* GetUnitMemberObj(int32_t nUnit, int32_t nMember) const;
  COrv7ObjBase* GetMemberSlotObj(int32_t nIndex) const;
  COrv7ObjBase* GetMemberObj(int32_t nIndex) const { return GetMemberSlotObj(nIndex); }
  void SetMemberSlot(COrv7ObjBase* pObj);
  COrv7ObjBase* FindObjByMemberKey(int32_t nKey, int32_t nKey2) const;
  void SetPlayer(COrv7ObjBase* pObj);
  void SetSwitchObj(COrv7ObjBase* pObj) { m_pSwitch = pObj; }
  // The second player object (the one a player switch brings in).
  COrv7ObjBase* GetSwitchObj() const { return m_pSwitch; }
  COrv7ObjBase* GetPlayerObj() const { return m_pPlayer; }
  COrv7ObjBase* FindObjByName(const char* pszName) const;
  COrv7ObjBase* FindNearestMember(const zylib::Vector4& position, const COrv7ObjBase* pExcluded) const;
  COrv7ObjBase* FindNearestMemberTo(const COrv7ObjBase* pObj) const;
  void ResetTables();
  // Re-collects the object snapshot and rebuilds the object map (after a player switch).
  void RefreshSnapshot() { Recollect(); }
  static bool IsGameObjKind(const COrv7Obj* pObj) { return ORV::IsGameObjKind(pObj); }
  void StepIdle(int32_t /*nValue*/) {}

  void SetupAll();
  void SetupSpecialObjects();
  void RestartAll();
  void LateSetupAll();
  void DeactivateAll();
  void ActivatePending();
  void Clear(bool bKeepPlayer);
  void SetIteratorFilter(int32_t nOwner);
  void CommitPlayerStart();

  // Path visibility (state bits 0x1000 hidden from target selection, 0x2000 not targetable) of
  // the objects of categories 7, 9, 10 and 12 whose unit exists.
  void UpdateHiddenByPath();
  // With the current node of the player's ASM path of that key (nothing without a player or
  // path): objects whose unit lists the node's key stay targetable, the others get 0x2000.
  void UpdateTargetsOfPlayerPath(int32_t nPathKey);
  void UpdateHiddenByPathCompletion(int32_t nKey);

  void UpdateFrame(float fDelta);
  // The motion of the player's extra equipment actors (1 to 4) advances by the frame time.
  void AdvancePlayerEquipmentMotion(float fDelta);
  void RenormalizeMatrices();
  void UpdateModels(float fDelta);
  void UpdateObjects(float fDelta);
  void UpdatePlayerRangeFlags();
  void UpdateMovements(float fDelta);
  void UpdateCrashedAircraft(float fDelta);
  // UpdateAfterMove of every object in the snapshot.
  void UpdateAfterMoveAll(float fDelta);

  // Moves the actors into view space (the negated camera anchor, or with the flag the camera
  // set's origin) and back again, in jobs of up to 16 actors.
  void TranslateActorsToView(bool bFlag);
  void TranslateActorsBack(bool bFlag);

  // A pass over the snapshot runs between these two: an object unregistered inside leaves a
  // hole in the snapshot, and the snapshot is re-collected when the outermost pass ends.
  void BeginPass() { ++m_nPassDepth; }
  void EndPass();

  const COrv7ObjIterator& GetIterator() const { return m_iterator; }
  const COrv7ObjMapper& GetMapper() const { return m_grid; }
  int32_t GetObjCount() const { return m_nCount; }

  // The target frame rate step of the renormalisation (60 / (presentation interval + 1)).
  static int32_t GetRenormalizeStep();
  static void SetPresentationInterval(int32_t nInterval);

  zylib::Vector4 m_vViewTranslation = {0.0f, 0.0f, 0.0f, 1.0f};
  COrv7ObjBase* m_apObjects[kSlots];
  int32_t m_nUsedSlotBound = 0;  // slots from here on have held no object since the last reset
  COrv7ObjBase* m_apMembers[kMembers];
  COrv7ObjBase* m_pPlayer = nullptr;
  COrv7ObjBase* m_pSwitch = nullptr;
  int32_t m_nCount = 0;
  COrv7ObjMapper m_grid;
  COrv7ObjIterator m_iterator;
  int32_t m_anUnitBase[kUnits];
  int32_t m_nRenormCursor = 0;
  COrv7ObjHoldInfo m_hold;
  int32_t m_nRoundRobin = 0;

private:
  void Recollect();
  void CrashOne(COrv7ObjBase* pObj, float fDelta);
  void TranslateActors(bool bFlag);

  int32_t m_nPassDepth = 0;
  bool m_bRecollectPending = false;
};

// Manager 0..3; a larger index gives manager 0.
COrv7ObjManager* GetObjManager(uint32_t nIndex);
// The current object manager, null while none is current.
COrv7ObjManager* CurrentObjManager();

// Made current by the game, cut-scene and hangar frameworks and by mission state events.
void SetCurrentObjManager(COrv7ObjManager* pManager);

// The session member whose records steer the object here: another player's aircraft its member's,
// every other object the session host's; -1 for this machine's own aircraft (nobody else's) and for
// no object.
int32_t GetOnlineController(const COrv7ObjBase* pObj);

// Releases the object and returns it to where it was made: the factory's heap for its objects
// (SetObjDestroyer), others are deleted.
void DestroyObj(COrv7ObjBase* pObj);

}  // namespace ORV
