// Units: groups of the object manager's objects (members, found by unit id and member index) that
// the mission's unit table describes as one entry. The unit manager holds them in numbered slots
// and steps them each frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/Locator.h"
#include "game/unit/UnitOrder.h"

namespace ORV {

class COrv7ObjBase;

// Bytes of the unit record the unit reads (the online control class at 88 is the last).
inline constexpr size_t kUnitRecordBytes = 89;

class COrv7Unit {
public:
  enum : uint32_t {
    kAppeared = 0x1,
    kAppearedOnce = 0x2,
    kExcluded = 0x4,
    kOnlineKind4 = 0x100,
    kOnlineKind5 = 0x200,
    kOnlineKind6 = 0x400,
    kOnlineKind3 = 0x800,
    kLocal = 0x1000,
    kMissionEnded = 0x8000,
    kFinished = 0x10000,
    kSpecial = 0x200000,
    kBotRespawn = 0x400000,
    kBotAircraftChosen = 0x800000,
    kBotKeepLife = 0x1000000,
  };
  static constexpr uint32_t kDeadMask = 0x80007Fu;
  static constexpr uint32_t kAllMembersGone = 0x2801u;
  static constexpr int32_t kNone = 0xFFFF;

  COrv7Unit();
  virtual ~COrv7Unit();
  COrv7Unit(const COrv7Unit&) = delete;
  COrv7Unit& operator=(const COrv7Unit&) = delete;

  virtual bool IsPlayerUnit() const { return m_bPlayer != 0; }
  virtual bool IsOnlineNpcUnit() const { return false; }
  virtual bool IsOtherPlayerUnit() const { return m_bOtherPlayer != 0; }
  virtual bool IsBotUnit() const { return IsBot(); }
  virtual bool StartOrder(int32_t nList);
  virtual void SwitchOrder(int32_t nList);
  virtual bool IsFree() const { return (m_uFlags & kExcluded) == 0; }
  virtual void Reset();
  virtual void ResetMotion();
  virtual void Update(float /*fDelta*/) {}
  virtual void ExecuteCommand(const uint8_t* pCommand);
  virtual void Spawn(const uint8_t* pSpawn, float fStartOffset);
  virtual bool StartOrderFromCommand(const uint8_t* pCommand);
  virtual void StopOrders() {}
  virtual void OnTrigger(int32_t nSide);
  // Sets (or clears) flag bits of both order sets: the dogfight and escape marks their end
  // conditions wait on.
  void MarkOrders(uint32_t uBits, bool bOn);
  virtual void OnMissionEnd();
  virtual int32_t OnSideChanged();
  // A bot's unit (activated by the side with authority after a re-creation).
  virtual bool IsBot() const { return m_bBot != 0; }

  // Members: null for 0xFFFF, an index outside the unit or no current object manager.
  COrv7ObjBase* GetMemberObj(int32_t nIndex) const;
  bool IsMemberAlive(int32_t nIndex) const;
  float GetDamagePercent(int32_t nIndex) const;
  bool IsPlayerOrBot() const { return IsPlayerUnit() || IsOtherPlayerUnit() || IsBotUnit(); }
  bool HasCarrier() const { return m_pRecord && RecordU16(76) != kNone; }
  bool GetRecordBit16() const { return (RecordFlags() & 0x10000u) != 0; }
  bool GetRecordBit17() const { return (RecordFlags() & 0x20000u) != 0; }
  bool IsLocallyControlled(bool bForce) const;
  bool IsEligible() const;
  void SetSide(int32_t nSide);
  void SetInitialSide(int32_t nSide);
  // True when the flags or the speed changed.
  bool SetActionFlags(uint32_t uFlags, float fSpeed);
  int32_t SetMembersHoldValue(int32_t nValue);
  void SetNextPosition(const zylib::Vector4& position);
  void SetNextRotation(const zylib::EulerAngles& euler);
  void CommitTransform();
  bool PlaceAtCarrier();
  void ResetMembers();
  void ResetAll();
  void ClearMembersGroundFlag();
  void UpdateOrders(float fDelta);
  void SetOrderData(const MissionOrderListView* pData, const SOrv7OrderBounds& bounds);
  int32_t FindPhaseOrder(int32_t nPhase) const;
  void CheckAppear(int32_t nPhase);
  void AppearForPhase(int32_t nPhase);
  void Appear(const zylib::Vector4& position, const zylib::EulerAngles& euler);
  void Disappear();
  void UpdateDamagePercent();
  void UpdateSeatExclusion();
  // Leaves the mission: the withdraw list, else (with a capture list) the default removal.
  void Withdraw();
  // A join-in-progress record of nBytes bytes for up to 14 units; i is this unit's index.
  void ApplySyncRecord(const uint8_t* pRecord, size_t nBytes, int32_t i);

  // The unit's record in the mission data; nBytes at least kUnitRecordBytes, else no record. Its
  // path pairs fill the pair table, the path keys and the path group and entry keys.
  void SetRecord(const uint8_t* pRecord, size_t nBytes);
  const uint8_t* GetRecord() const { return m_pRecord; }
  uint16_t RecordU16(size_t nAt) const;
  uint8_t RecordByte(size_t nAt) const { return m_pRecord ? m_pRecord[nAt] : 0; }
  uint32_t RecordFlags() const;
  // The unit's name hash (32-bit at 12 of the record; 0 without a record or a name): the name the
  // mission script's unit nodes and roaming sizes give.
  uint32_t GetNameHash() const;
  bool HasOwnerLink() const { return m_pRecord && RecordU16(80) != kNone && RecordU16(82) != kNone; }

  int32_t GetUnitId() const { return m_nUnitId; }
  int32_t GetMemberCount() const { return m_nMembers; }
  int32_t GetPhaseGroup() const { return m_nPhaseGroup; }
  int32_t GetIndexInGroup() const { return m_nIndexInGroup; }
  uint32_t GetFlags() const { return m_uFlags; }

  zylib::CZyLocator m_current;
  uint32_t m_uFlags = 0;
  float m_fDamagePercent = 0.0f;
  uint32_t m_uDestruction = 0;
  uint32_t m_uActionFlags = 0;
  zylib::CZyLocator m_next;
  int32_t m_nUnitId = kNone;
  int32_t m_nInitialSide = 0;
  int32_t m_nSide = 0;
  int32_t m_nMembers = 0;
  int32_t m_nPhaseGroup = -1;
  int32_t m_nIndexInGroup = kNone;
  const uint8_t* m_pRecord = nullptr;
  COrv7Unit_MainOrder m_mainOrder;
  COrv7Unit_PropertyOrder m_propertyOrder;
  float m_fSpeed = 0.0f;
  // Each member's time since it appeared (seconds), set when the mission resumes at a checkpoint;
  // 0 for a member never set. The unit type is the record's byte 84.
  static constexpr uint8_t kNpcUnitType = 2;
  uint8_t GetUnitType() const { return RecordByte(84); }
  float GetMemberElapsed(int32_t nIndex) const {
    return nIndex >= 0 && static_cast<size_t>(nIndex) < m_afMemberElapsed.size() ? m_afMemberElapsed[nIndex] : 0.0f;
  }
  // Nothing for an index outside the unit or a time that is not a finite number of 0 or more.
  void SetMemberElapsed(int32_t nIndex, float fSeconds);
  std::vector<float> m_afMemberElapsed;

  int32_t m_nOnlineKey = 0;
  int32_t m_nSessionPlayer = -1;
  // Flight-path keys, ended by the first 0: the group ids of the record's path pairs.
  int32_t m_anPathKeys[6] = {0, 0, 0, 0, 0, 0};
  // The unit data's six (group id, path id) pairs (the record's 32-bit words from byte 28): a pair
  // whose group is an ASM course ties the members to that course's leg; two zeros are empty, and
  // the first empty pair ends the list.
  struct SPathPair {
    int32_t nGroupId = 0;
    int32_t nPathId = 0;
  };
  static constexpr int32_t kPathPairs = 6;
  static constexpr size_t kPathPairOffset = 28;
  static constexpr size_t kNameOffset = 12;
  SPathPair m_aPathPairs[kPathPairs] = {};
  // The unit data's path group and entry keys (the unit's flight path): its first path pair.
  int32_t m_nPathGroupKey = 0;
  int32_t m_nPathEntryKey = 0;
  // The altitude band the unit's helicopters keep while they circle (nothing fills it from the unit
  // data yet).
  float m_fMinAltitude = 0.0f;
  float m_fMaxAltitude = 9999.0f;
  // The unit's area around its position (negative: none) and its reference height; nothing fills
  // them from the unit data yet.
  float m_fAreaRadius = -1.0f;
  float m_fReferenceHeight = 0.0f;
  // The object the unit holds (an order's target 0xFFFE, 0xFFFE); not owned, nothing sets it yet.
  COrv7ObjBase* GetHeldObject() const { return m_pHeldObject; }
  COrv7ObjBase* m_pHeldObject = nullptr;
  uint8_t m_bPlayer = 0;
  uint8_t m_bOtherPlayer = 0;
  uint8_t m_bBot = 0;
};

// A cursor over the iterator's snapshot; callers keep it on the stack.
class COrv7UnitIteratorHandle {
public:
  virtual ~COrv7UnitIteratorHandle() = default;
  int32_t m_nIndex = 0;
};

class COrv7UnitManager;

class COrv7UnitIterator {
public:
  static constexpr int32_t kSlots = 310;
  COrv7Unit* First(COrv7UnitIteratorHandle& handle) const;
  COrv7Unit* Next(COrv7UnitIteratorHandle& handle) const;
  void RebuildAll(const COrv7UnitManager& manager);
  void RebuildForPhase(const COrv7UnitManager& manager, int32_t nPhase);
  int32_t GetCount() const { return m_nCount; }

private:
  COrv7Unit* m_apUnits[kSlots] = {};
  int32_t m_nCount = 0;
};

class COrv7UnitManager {
public:
  // Units live in slots 0..308; slot 309 is the unit number of the object manager's built-in
  // objects and is never handed out.
  static constexpr int32_t kUnits = 309;
  static constexpr int32_t kSlots = 310;

  static COrv7UnitManager& GetInstance();
  static COrv7UnitManager* CreateInstance();
  static void DestroyInstance();

  COrv7Unit* GetUnit(int32_t nUnit) const {
    return nUnit >= 0 && nUnit < kUnits ? m_apUnits[nUnit] : nullptr;
  }
  // Stores (or with null removes) a unit in a slot without counting it; the caller keeps it.
  void SetUnit(int32_t nUnit, COrv7Unit* pUnit) {
    if (nUnit >= 0 && nUnit < kUnits) m_apUnits[nUnit] = pUnit;
  }
  // Files a unit in the slot (-1: the slot equal to the count).
  void AddUnit(COrv7Unit* pUnit, int32_t nSlot) { AddUnit(pUnit, nSlot, nSlot != -1); }
  // As above; the snapshot is rebuilt only with bRebuild (the mission's units join it at the
  // first CheckAppearAll).
  void AddUnit(COrv7Unit* pUnit, int32_t nSlot, bool bRebuild);
  // Removes the unit from the table; nothing under mission rules or for null.
  void RemoveUnit(COrv7Unit* pUnit);
  // Deletes every unit through the factory.
  void Clear();
  void ResetAll();
  void DisappearAll();
  void CommitAll();
  void CheckAppearAll(int32_t nPhase);
  void Update(float fDelta);
  void FollowCarriers(float fDelta);
  void OnMissionSuccess();
  void OnMissionFailure();
  void EndAllUnits();
  void OnCapture(int32_t nSide);
  void WithdrawAll();
  void SetOrderProcessing(bool bOn);
  float GetUnitDamagePercent(int32_t nUnit, int32_t nMember) const;
  // Bit 0 of uFlags: appeared and active only; bit 1: damage below 100.
  const zylib::CZyLocator* GetLocator(int32_t nUnit, int32_t nMember, uint32_t uFlags, bool bNext) const;
  void OnObjectDestroyed(const COrv7ObjBase& obj);
  void OnObjectSideChanged(const COrv7ObjBase& obj);
  void UpdateSeatExclusionAll();
  // Both order sets of every unit take (or leave) the flag bits.
  void MarkAllOrders(uint32_t uBits, bool bOn);
  void SetSpecialUnit(COrv7Unit* pUnit) { m_pSpecial = pUnit; }
  COrv7Unit* GetSpecialUnit() const { return m_pSpecial; }
  COrv7Unit* GetPlayerUnit() const { return m_pPlayer; }
  int32_t GetCount() const { return m_nCount; }
  const COrv7UnitIterator& GetIterator() const { return m_iterator; }
  // Raw slot (0..309), for the snapshot.
  COrv7Unit* GetSlot(int32_t nSlot) const { return nSlot >= 0 && nSlot < kSlots ? m_apUnits[nSlot] : nullptr; }

private:
  void Renormalise();

  COrv7Unit* m_apUnits[kSlots] = {};
  bool m_abOwned[kSlots] = {};  // filed by AddUnit (deleted by Clear)
  COrv7Unit* m_pPlayer = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nRenormCursor = 0;
  COrv7UnitIterator m_iterator;
  COrv7Unit* m_pSpecial = nullptr;
};

// The unit factory re-creates the unit of an online player (null: none made).
COrv7Unit* RecreatePlayerUnit(int32_t nSessionPlayer);
// Activates an online unit.
void SetOnlineActive(COrv7Unit* pUnit, bool bActive);
// Nonzero in online play: the play mode's online word says this machine hosts or joined a session
// (aircraft changes are blocked, the HUD takes its online mode); 0 offline.
int32_t IsOnlinePlay();

}  // namespace ORV
