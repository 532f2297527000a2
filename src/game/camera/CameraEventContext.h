// What the current camera event is about: the target of an impact or focus shot, the chased
// weapon, the look target of the look modifier, dummy objects that stand in for map points, the
// mission camera triggers and stadium pairs, and the mission's request bytes. The game director
// owns it by value; the event views and the modifiers read it.
#pragma once
#include <cstdint>

#include "core/NameHash.h"
#include "core/math/Vector.h"
#include "game/object/core/ObjBase.h"
#include "game/mission/ObjHandle.h"

class CameraPassRecord;

namespace ORV {

// A mission camera trigger as the scripts register it.
struct CameraTrigger {
  NameHash uName = 0;
  int32_t nValue = 0;
  int32_t nAction = 0;
  COrv7ObjHandle object;
  uint8_t done = 0;  // set after each run
};

// The director's look: a target object, or a pass record that gives the look pose.
struct CameraLookSlot {
  COrv7ObjHandle target;
  int32_t kind = 0;
  const void* passTable = nullptr;
  const CameraPassRecord* pass = nullptr;
  uint16_t passIndex = 0xFFFF;
  uint8_t flag = 0;
  zylib::Matrix34 poseRows = {};
  zylib::Vector4 posePosition = {0.0f, 0.0f, 0.0f, 1.0f};
  uint8_t poseValid = 0;
};

// The ASM component's parts that the sector test reads: the living attack targets of its
// target group (handles) and the first and last points of its path.
struct CameraAsmSector {
  const COrv7ObjHandle* pMembers = nullptr;
  int32_t nMembers = 0;
  zylib::Vector4 vPathFirst = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 vPathLast = {0.0f, 0.0f, 0.0f, 1.0f};
};

class CameraEventContext {
public:
  static constexpr int32_t kListCapacity = 64;
  static constexpr int32_t kTriggerCapacity = 256;
  static constexpr int32_t kNoPoint = 9999;

  CameraEventContext();
  CameraEventContext(const CameraEventContext&) = delete;
  CameraEventContext& operator=(const CameraEventContext&) = delete;

  void Reset();
  // target := the aircraft (none for null or an object outside the object manager), its flags
  // (in view cone, keep target, attacker was the player), the pass label of its target entry.
  void SetTarget(const COrv7ObjBase* pAircraft, bool bInViewCone, bool bKeepTarget, bool bByPlayer);
  void ClearTarget();
  void SetChasedWeapon(const COrv7ObjBase* pWeapon, const COrv7ObjBase* pOwner);
  void ClearChasedWeapon();
  COrv7ObjBase* GetChasedWeapon() const { return chasedWeapon.Get(); }
  // The point dummy when pObj is it, else the object by handle.
  void SetLookObject(COrv7ObjBase* pObj);
  COrv7ObjBase* GetLookObject();
  void SetSequenceKind(int32_t n) { sequenceKind = n; }
  void SetSequenceWord(int32_t n) { sequenceWord = n; }
  // No look object, the point dummy back at the origin, no sequence.
  void ResetPoint();

  void SetLookTarget(const COrv7ObjBase* pTarget, int32_t nKind, bool bFlag);
  void SetLookPassRecord(const CameraPassRecord* pPass, int32_t nKind, bool bFlag);
  void ClearLookSlot();
  // The look dummy while the slot holds a pass, else the target object.
  COrv7ObjBase* GetLookTarget();
  bool IsLookPass() const { return lookSlot.pass != nullptr; }
  bool IsLookBusy() const { return lookSlot.pass != nullptr || lookSlot.target.m_nId >= 0; }
  // The pass's first key (or the stored pose) into the look pose, marked valid.
  void ResolveLookPose();

  void SetHoldByte() { holdByte = 1; }
  void ClearHoldByte() { holdByte = 0; }
  void IncrementLookCount() {
    if (lookCount < 4) ++lookCount;
  }
  void SetTwisterActive(bool b) { stormFlag = b ? 1 : 0; }
  void ClearResultPass() { resultPass = -1; }
  void ClearTakeoffPass() { takeoffPass = -1; }
  // HUD flag 0x40000, or 0x100000 with the strong byte.
  void SetHudHide(bool bStrong);
  void ClearHudHide(bool bStrong);

  // 0 in front of the player, 1 behind, 2 and 3 to either side, 4 cleared, 1 without the test.
  void ClassifyDirection(COrv7ObjBase* pAircraft, bool bTest, bool bClear);
  void ClassifyUnitSector(COrv7ObjBase* pTarget, bool bClear, bool bAttacker, const CameraAsmSector* pAsm);
  COrv7ObjBase* GetNearestMember();

  // The first pair of the stadium object whose object still lives, while the player's DFM holds
  // a first target.
  bool FindStadiumPair(const COrv7ObjBase* pObj, COrv7ObjBase** ppOut, int32_t* pValue) const;
  // Refused with a debugger message when a name finds no object or the list is full.
  bool RegisterStadiumPair(const char* pszNameA, const char* pszNameB, int32_t nValue);
  bool RegisterStadiumPair(const COrv7ObjBase* pA, const COrv7ObjBase* pB, int32_t nValue);
  // A value named by the mission; refused when the list is full.
  bool RegisterAutoPilotName(const char* pszName, int32_t nValue);
  // The value registered under the name; false (nothing written) when none.
  bool FindNamedValue(NameHash uName, int32_t* pValue) const;
  bool RegisterTrigger(const CameraTrigger& trigger);

  void Update(float fDelta);

  // Camera-parameter rates (record offsets 500, 504, 508 and 512) times the global frame time.
  static float GetRate500();
  static float GetRate504();
  static float GetRate508();
  static float GetRate512();

  COrv7ObjHandle chasedWeapon;
  COrv7ObjHandle chasedOwner;
  uint8_t chasedByte = 0;
  COrv7ObjHandle target;
  int32_t passLabel = 0;  // pass number = label + 281, 0 meaning pass 17
  uint8_t targetFlags[3] = {};
  COrv7ObjHandle lookObject;
  uint8_t lookAtPointDummy = 0;  // lookObject is pointDummy
  COrv7ObjBase pointDummy;
  int32_t sequenceKind = -1;
  COrv7ObjHandle directionObject;
  int32_t directionClass = 4;
  int32_t sectorClass = 4;
  COrv7ObjBase secondDummy;
  COrv7ObjHandle nearestMember;
  uint8_t nearestIsSecondDummy = 0;
  uint8_t attacker = 0;
  COrv7ObjBase anchorObject;
  zylib::Vector4 smoothTarget = {0.0f, 0.0f, 0.0f, 1.0f};
  COrv7ObjBase smoothObject;
  uint8_t smoothOn = 0;
  uint8_t bombCameraArmed = 0;
  CameraLookSlot lookSlot;
  COrv7ObjBase lookDummy;
  COrv7ObjHandle stadiumObject;
  struct StadiumPair {
    COrv7ObjHandle object;
    int32_t value;
  };
  StadiumPair stadiumPairs[kListCapacity] = {};
  int32_t stadiumPairCount = 0;
  CameraTrigger triggers[kTriggerCapacity] = {};
  int32_t triggerCount = 0;
  int32_t sequenceWord = 0;
  struct NamedValue {
    NameHash name;
    int32_t value;
  };
  NamedValue autoPilotNames[kListCapacity] = {};
  int32_t autoPilotNameCount = 0;
  uint8_t stormFlag = 0;
  int32_t resultPass = -1;
  int32_t takeoffPass = -1;
  uint8_t killCameraLock = 0;
  int32_t lookCount = 0;
  uint8_t hudHideStrong = 0;
  uint8_t holdByte = 0;
  uint8_t gunViewByte = 0;
  uint8_t pauseVariant = 0;
  COrv7ObjBase explosionObject;
  float explosionStrength = 0.0f;
  uint8_t explosionFlag = 0;
  uint8_t damagePending = 0;
  uint8_t damageGun = 0;
  uint8_t oneshotFinished = 1;
  int32_t camera25Request = 0;
  uint8_t camera25Flag = 0;
  uint8_t pendingLook = 0;
  float pointTimer = 0.0f;
  int32_t pointIndex = 0;
  COrv7Obj autoPilotTarget;
  float unitScale = 1.0f;
  int32_t word58 = 58;
  COrv7ObjHandle onlineKillObject;
};

}  // namespace ORV
