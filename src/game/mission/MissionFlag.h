// The mission flags: the named integer variables of a mission with their rules. The mission data
// defines the flags (a name hash and a group each) and their rules (an action and a list of
// conditions); the flight mission control owns one set, builds it at the mission start and runs
// the rules every frame. Group 0 holds the mission-wide flags, group k + 1 those of objective k;
// by name only the mission-wide group and the current objective's group are visible. Every change
// goes to the mission event hub.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

namespace ORV {
class COrv7ObjBase;
struct MissionFlagListView;
struct MissionRuleVariantView;
struct SuspensionEntryBlock;
}  // namespace ORV

// What the rule conditions read of the objects and the play: unit members, the 16 player slots,
// damage and the campaign. The object layer installs the one over its managers; without it no
// unit, member or player slot exists.
class COrv7MissionFlagWorld {
public:
  static constexpr int32_t kPlayerSlots = 16;
  struct Object {
    const ORV::COrv7ObjBase* pObject = nullptr;
    zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::Vector4 forward = {0.0f, 0.0f, 1.0f, 0.0f};
    uint32_t uSide = 0;
    bool bAlive = false;   // not destroyed
    bool bActive = false;
    bool bPlayer = false;
    float fHitPoints = 0.0f;
    // The DFM component: its state word (bit 1 pursuing, bit 2 pursued), value A and target.
    bool bHasDfm = false;
    uint32_t uDfmState = 0;
    int32_t nDfmValueA = 0;
    const ORV::COrv7ObjBase* pDfmTarget = nullptr;
    bool bDfmTargetPlayerOrBot = false;
  };

  virtual ~COrv7MissionFlagWorld() = default;
  // The installed world, else the empty one (never null).
  static COrv7MissionFlagWorld& Get();
  static void SetInstance(COrv7MissionFlagWorld* pWorld);

  // The unit's member count, -1 for an empty unit slot.
  virtual int32_t GetMemberCount(int32_t /*nUnit*/) const { return -1; }
  // False when the unit or member does not exist.
  virtual bool GetMember(int32_t /*nUnit*/, int32_t /*nMember*/, Object* /*pOut*/) const { return false; }
  // The damage percent of a member (of the whole unit for member 0xFFFF); 100 for a missing one.
  virtual float GetDamagePercent(int32_t /*nUnit*/, int32_t /*nMember*/) const { return 100.0f; }
  // Player slot 0..15: false when it holds no object.
  virtual bool GetPlayerSlot(int32_t /*nSlot*/, Object* /*pOut*/) const { return false; }
  // The unit index of the object in the player slot, -1 when none.
  virtual int32_t GetPlayerSlotUnit(int32_t /*nSlot*/) const { return -1; }
  // How often the play session's campaign was completed.
  virtual int32_t GetCampaignCompletions() const { return 0; }
};

class COrv7MissionFlag {
public:
  struct Record {
    int32_t nValue = 0;
    float fChangeTime = 3.4028235e38f;
    uint32_t uFiredMask = 0;
    uint32_t uOnceMask = 0;
    int32_t nRuleCount = 0;
    int32_t nNameHash = 0;
  };
  struct Group {
    int32_t nFirst = 0;
    int32_t nCount = 0;
  };
  // State word bits.
  enum : uint32_t { kDestructionWatch = 0x1, kFocusWatch = 0x2, kRemoteApply = 0x80000000u };
  static constexpr float kNever = 3.4028235e38f;
  static constexpr int32_t kDfmValues = 16;
  // Rules a flag tracks (one bit each of the fired and once masks).
  static constexpr int32_t kTrackedRules = 32;
  // Flags a checkpoint holds.
  static constexpr int32_t kCheckpointFlags = 256;
  static constexpr uint16_t kNoIndex = 0xFFFF;
  static constexpr uint16_t kPlayersUnits = 0xFFFE;

  // The flag set of the current flight mission control, null without one.
  static COrv7MissionFlag* GetCurrent();

  COrv7MissionFlag() = default;
  COrv7MissionFlag(const COrv7MissionFlag&) = delete;
  COrv7MissionFlag& operator=(const COrv7MissionFlag&) = delete;
  virtual ~COrv7MissionFlag();

  // Keeps the list (it must outlive the set) and makes one record a flag and a group table of
  // nGroups entries; a flag whose group byte is not below nGroups belongs to no group.
  void Build(const ORV::MissionFlagListView* pList, int32_t nGroups);
  void Release();
  void Reset();

  // The flag of the name (its CRC-32 hash) among the mission-wide flags, then the current
  // objective's; -1 when neither has it.
  int32_t FindIndex(const char* pszName) const;
  int32_t FindIndexByHash(NameHash uHash) const;
  int32_t GetValue(const char* pszName) const;
  int32_t GetValueByHash(NameHash uHash) const;
  // -1 when the name is not visible; else the new value (the value cut to 16 bits).
  int32_t SetValue(const char* pszName, int32_t nValue);
  int32_t SetValueByHash(NameHash uHash, int32_t nValue);
  int32_t GetValueByIndex(int32_t nIndex) const;
  const Record* GetRecord(int32_t nIndex) const;
  int32_t GetCount() const { return m_nCount; }
  int32_t GetGroupCount() const { return m_nGroups; }
  const Group* GetCommonGroup() const { return m_pCommon; }
  const Group* GetCurrentGroup() const { return m_pCurrent; }
  void SetObjectiveGroup(int32_t nObjective);

  // The per-frame rule step.
  void Evaluate();
  // Applies an action record (11 bytes: operand, two source indices, type, flags) to the flag;
  // returns the flag's value afterwards (0 when nothing was applied).
  int32_t ApplyAction(int32_t nIndex, const uint8_t* pAction, bool bStampAlways);
  // An action of the type (0 set, 1 add, 2 random, 3 sum) with the operand, not stamping.
  int32_t ApplyOperation(int32_t nIndex, int32_t nOperand, int32_t nType);

  // The flight control's destruction notice: the player destroyed an object with object flag bit
  // 15 by an event of type 29.
  void OnObjDestroyed(bool bAttackerIsPlayer, bool bVictimFlag15, int32_t nEventType);
  // Focus results: mode 0 failed, 1 succeeded.
  void SetFocusWatch(int32_t nMode, const ORV::COrv7ObjBase* pObject);
  // With authority, the DFM value A in the first free of the 16 places.
  void AddDfmValue(int32_t nValueA);
  void SetRemoteApply(bool bOn);
  // A marked missile was launched: the destruction watch of the state word.
  void SetDestructionWatch() { m_uState |= kDestructionWatch; }
  uint32_t GetStateWord() const { return m_uState; }

  void SaveCheckpoint(ORV::SuspensionEntryBlock* pRecord) const;
  // Restores the saved group's flags (the group of the record's objective number) and makes it
  // current; no other flag changes.
  void RestoreCheckpoint(const ORV::SuspensionEntryBlock* pRecord);
  // The group current while the objective ran: entry objective + 1, entry 1 before the first,
  // the last entry past the table; null with fewer than 2 groups.
  const Group* GroupOfObjective(int32_t nObjective) const;

  // The condition test of one rule entry (exposed for the radio and the tests).
  bool TestCondition(const ORV::MissionRuleVariantView& entry) const;

private:
  bool CanApply() const { return HasAuthority() || (m_uState & kRemoteApply); }
  static bool HasAuthority();
  void EvaluateGroup(const Group& group);
  int32_t ApplyChange(int32_t nIndex, int32_t nNewValue, bool bStamp);
  bool TestTime(const uint8_t* p) const;
  bool TestFlagValue(const uint8_t* p) const;
  bool TestUnit(const uint8_t* p) const;
  bool TestUnitOne(int32_t nUnit, int32_t nMember, uint8_t uPercent, uint8_t uMode) const;
  bool TestArea(const uint8_t* p) const;
  bool TestDfm(const uint8_t* p) const;
  bool TestFocus(const uint8_t* p) const;
  bool TestDfmValue(const uint8_t* p) const;

  Record* m_pRecords = nullptr;
  const ORV::MissionFlagListView* m_pList = nullptr;
  int32_t m_nCount = 0;
  uint32_t m_uState = 0;
  Group* m_pGroups = nullptr;
  int32_t m_nGroups = 0;
  const Group* m_pCommon = nullptr;
  const Group* m_pCurrent = nullptr;
  int32_t m_nFocusMode = 0;
  ORV::COrv7ObjHandle m_focusObject;
  int32_t m_anDfmValues[kDfmValues] = {};
};
