// The components a game object embeds or owns.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/Clock.h"
#include "core/NameHash.h"
#include "core/math/Locator.h"
#include "game/object/core/NpcFlightSpec.h"
#include "game/object/core/NpcAiData.h"
#include "game/object/core/ArmsWeaponRecord.h"
#include "game/mission/ObjHandle.h"
#include "game/object/core/ObjMissionData.h"

namespace ORV {

class COrv7Actor;
struct SArmsImpactData;
struct SArmsWeaponRecord;

// Current target of an object: slot, unit, member and generation, resolving to nothing once the
// slot holds another generation.
class COrv7Obj_TargetDesc {
public:
  virtual ~COrv7Obj_TargetDesc() = default;
  void Clear();
  void SetFromObject(const COrv7ObjBase* pObj);
  void SetFromSlot(int32_t nId);
  void SetFromUnitMember(int32_t nUnit, int32_t nMember);
  COrv7ObjBase* Resolve() const;

  int32_t m_nObjId = -1;
  uint32_t m_uUnitId = 0xFFFF;
  uint32_t m_uMemberIndex = 0xFFFF;
  int32_t m_nGeneration = 0;
};

class COrv7Obj_Attribute {
public:
  enum : uint32_t {
    kAir = 0x1,
    kGround = 0x2,
    kOther = 0x4,
    kListed = 0x8,
    kAircraftScale10 = 0x20,
    kTargetable = 0x40,
    kCutsceneCarried = 0x200,
    kNoListedStatus = 0x400,
    kHasParent = 0x800,
    kLargestScale = 0x100000,
    kExplicitScale = 0x200000,
    kKeptAcrossRebuild = 0x800000,
    kProtectable = 0x1000000,
    kSkinnedCutscene = 0x4000000,
    kPendingActivation = 0x10000000,
  };
  // Bits of the word after the status word.
  enum : uint32_t { kBurning = 0x2, kKeepHpOnHeld = 0x4, kProtected = 0x8 };

  virtual ~COrv7Obj_Attribute() = default;
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void Reset();
  void ApplyCategoryFlags(COrv7ObjBase* pObj);
  uint32_t SetStatusFlags(uint32_t uWord);
  void SetDestroyEffectScale(float fScale);
  float GetDestroyEffectScale() const;
  void SetSwitchCandidate(bool bOn);
  void SetSwitchCurrent(bool bOn);
  bool IsSwitchPlayer() const { return (m_uSwitch & 0x3u) == 0x3u; }
  bool IsTargetable() const { return (m_uFlags & kTargetable) != 0 && (m_uStatus & 0x1u) == 0; }

  float m_fRate = 0.0f;
  float m_afScale[2] = {1.0f, 1.0f};
  COrv7ObjBase* m_pOwner = nullptr;
  uint32_t m_uFlags = 0;
  uint32_t m_auExtra[2] = {0, 0};
  // The rule-role word: 0x1 auto-pilot; one of 0x10 to 0x400, the battle role the unit's area
  // flags give (0x10 capital, 0x20 contested, 0x40 switchable base, 0x80 capture point, 0x100
  // domination base, 0x200 stage-0 target, 0x400 battle-royale base).
  uint32_t m_uControl = 0;
  // The second role word: 0x8 a guard of the contested object.
  uint32_t m_uRole2 = 0;
  uint32_t m_uStatus = 0;   // 0x4 and 0x40: not lockable
  uint32_t m_uStatusExtra = 0;
  NameHash m_uNameKey = 0;
  NameHash m_uSecondNameKey = 0;  // "CONT_PLAYER_%d" of an online member's aircraft
  const char* m_pszPathName = nullptr;
  int32_t m_nPathValue = 0;
  float m_fDestroyEffectScale = 5.0f;
  int32_t m_nHoldWord = 0;
  float m_afMember[4] = {-1.0f, 1.0f, 0.0f, 0.0f};
  float m_fHpFloor = 0.0f;  // hit points never fall below it while status bit 0x80 is set
  uint32_t m_uSwitch = 0;
  int32_t m_anWords[3] = {0, 255, 0};
  int32_t m_nWorking = 0;
  int32_t m_nWorkingReset = 0;
  int32_t m_nDrawClass = 3;  // model update range: 0 24000, 1 10000, 2 3000, else never
  float m_fDisappearTime = 0.0f;  // seconds; objects made by the script start at 100000
};

// Hit points, the damage chain, destroy codes, regeneration, burn-out and breakable parts.
class COrv7Obj_Life {
public:
  enum : uint32_t {
    kDeadMask = 0x80007Fu,
    kDead = 0x1,
    kKillsReach = 0x10,
    kTiedToPosition = 0x20,
    kHitByLocalPlayer = 0x80,
    kHitBySameSide = 0x100,
    kHitByOtherSide = 0x200,
    kHitByNobody = 0x400,
    kIgnoreImpacts = 0x40000,
    kDiedInDfm = 0x1000000,
  };
  // Damage modes: a local impact, a recorded dealt amount, a recorded result hp.
  enum : int32_t { kModeLocal = 0, kModeDealt = 1, kModeResult = 2 };
  // The sender of an impact made in this process.
  static constexpr int32_t kSenderLocal = -1;

  struct PartSlot {
    float fBudget;
    int16_t nBrokenPointId;
    int16_t nPointKey;
    uint8_t uState;  // 0 intact, 1 triggered, 2 broken
  };
  struct BurnRecord {
    float fTime;
    float fRate;
  };

  virtual ~COrv7Obj_Life() = default;
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  float GetDamagePercent() const;
  void Restore();
  void Reset();
  void SetMaxHp(float fValue);
  // The damage step. nSender is the session member that sent a peer-decided impact, or
  // kSenderLocal; returns true when the hit points changed.
  bool TakeDamage(SArmsImpactData& impact, int32_t nMode, int32_t nSender = kSenderLocal);
  // False for an impact whose damage, dealt or result value is not finite, and for a
  // peer-decided one (modes 1 and 2, or impact bits 3 and 2) whose sender is neither the session
  // authority nor the attacker's own member.
  bool IsAcceptable(const SArmsImpactData& impact, int32_t nMode, int32_t nSender) const;
  bool Kill(uint32_t uCode);
  void Update(float fDelta);
  float GetDamageFactor(uint32_t uKind, const COrv7ObjBase* pAttacker) const;
  bool IsPartIntact(uint32_t nIndex) const;
  bool IsPartPairBroken(int32_t nPair) const;
  float GetSinceDamage() const { return m_fSinceDamage; }
  bool IsDead() const { return (m_uFlags & kDeadMask) != 0; }
  bool IsAlive() const { return !IsDead(); }
  int32_t GetPartState(int32_t nPart) const { return nPart >= 0 && nPart < 4 ? m_aParts[nPart].uState : 0; }
  // The four part records back to (3.0, 0, 306), (3.0, 0, 244) and two empty ones, all intact.
  void ResetParts() {
    m_aParts[0] = {3.0f, 0, 306, 0};
    m_aParts[1] = {3.0f, 0, 244, 0};
    m_aParts[2] = {0.0f, 0, static_cast<int16_t>(0xFFFF), 0};
    m_aParts[3] = {0.0f, 0, static_cast<int16_t>(0xFFFF), 0};
  }
  void SetupBreakableParts();
  // The second set-up of one special object.
  void SetupSpecialParts();

  // Burn records by the actor's damage variant 0..6 (tuning data; all 0 until set).
  static void SetBurnRecord(int32_t nVariant, float fTime, float fRate);

  COrv7ObjBase* m_pOwner = nullptr;
  float m_fHitPoints = 100.0f;
  float m_fMaxHp = 100.0f;
  uint32_t m_uFlags = 0;
  int32_t m_nKillerId = -1;
  Util::CTimer m_burnTimer;
  int32_t m_nDamageLevel = -1;
  float m_fSinceDamage = 0.0f;
  float m_fRegenClock = 0.0f;
  PartSlot m_aParts[4] = {};
  const float* m_pFactorTable = nullptr;  // 14 factors; null: every factor 1
  int32_t m_nStage = 0;                   // staged break-up (layout 1): 0, 2, 3, 4, 5

private:
  float AdjustForRules(uint32_t uKind, float fFactor) const;
  float GetClassFactor(const COrv7ObjBase* pAttacker) const;
  float GetSkillFactor(int32_t nEffect, bool bSkipHeld, uint32_t uKind) const;
  void BurnStep(float fDamage);
  bool DamageParts(const SArmsImpactData& impact, float fFactor);
  void BreakPart(int32_t nIndex, int32_t nPointId, float fCost);
  void SetSlots(const PartSlot* pSlots);
};

class COrv7PoseBuffer;

// The object's actor and bounding sphere: a centre relative to the object, the same centre in the
// world, the world centre of the actor's own sphere, and the radius.
class COrv7Obj_Model {
public:
  // Poses the actor's skeleton in place of the actor's own motion.
  class PoseHook {
  public:
    virtual ~PoseHook() = default;
    virtual void ApplyPose(COrv7PoseBuffer& pose) = 0;
    virtual bool IsPaused() const = 0;
  };

  virtual ~COrv7Obj_Model() = default;
  virtual void UpdateActorPose(float fDelta, const zylib::CZyLocator& pose);

  void SetActor(COrv7Actor* pActor);
  void SetActorMode(int32_t nMode);
  void SetRadius(float fRadius);
  void SelectDamageModel(int32_t nModel);
  void RefreshBounds();
  void UpdateWorldCentres(const zylib::CZyLocator& pose);
  // Poses the actor and registers it with the actor manager; the manager's answer, or the
  // owner's object id mod 16 when the update is skipped this frame.
  int32_t RequestActorUpdate(float fDelta, const zylib::CZyLocator& pose, COrv7ObjBase* pOwner);
  // For a frame whose update does not renew the actor's collision bodies (skipped, or refused by
  // the actor manager): the actor manager renews only the bodies of the actors it updates, so once
  // the object has moved from where its bodies were placed they take no more part in the
  // collision world until an update places them again (else they would stay behind as a body
  // nothing is at, which other objects hit).
  void DropBodiesLeftBehind(const zylib::Vector4& vPosition);
  // Whether the sphere reaches the segment b..c (mode 1: the actor's centre, refined by the
  // actor's collision parts); out receives the centre.
  bool HitsSegment(zylib::Vector4* pOut, const zylib::Vector4& a, const zylib::Vector4& b, const zylib::Vector4& c,
                   float fMargin) const;
  bool ContainsPoint(const zylib::Vector4& p, float fMargin) const;

  // Skips the hooked update of culled actors in pilot missions when not set.
  static bool s_bForcePose;

  zylib::Vector4 m_vCentre = {0.0f, 0.0f, 0.0f, 1.0f};  // relative to the object
  zylib::Vector4 m_vWorldCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vActorCentre = {0.0f, 0.0f, 0.0f, 1.0f};
  COrv7Actor* m_pActor = nullptr;
  float m_fRadius = 0.0f;
  float m_fRadiusOverride = -1.0f;  // -1: none
  int32_t m_nMode = 0;  // actor mode
  PoseHook* m_pPoseHook = nullptr;
  // Gun-hit scaling as the actor takes it: off (scale 1) strictly within 0.9..1.1 or below 0.1.
  float m_fGunHitScale = 1.0f;
  bool m_bGunHitScaling = false;
  float m_afDestroyMotionFrame[2] = {0.0f, 0.0f};
  void SetGunHitScale(float fScale) {
    m_bGunHitScaling = !((fScale > 0.9f && fScale < 1.1f) || fScale < 0.1f);
    m_fGunHitScale = m_bGunHitScaling ? fScale : 1.0f;
  }
  int32_t m_nUpdateRequests = 0;  // requests taken (skipped ones too)
  // Where the object was when its update last registered the actor's collision bodies.
  zylib::Vector4 m_vBodiesAt = {0.0f, 0.0f, 0.0f, 1.0f};

private:
  void CopyPose(const zylib::CZyLocator& pose) const;
};

class COrv7Obj_PlayerEffect;
class COrv7IntersectRequest;

// Effects bound to an object through the effect bridge: damage smoke by damage level, the
// shot-down, crash, burn, sink and death sequences, firing effects, vapour from manoeuvres and
// landing dust. A player-effect sub-component, when present, takes over what it forwards.
class COrv7Obj_Effect {
public:
  enum : uint32_t { kOnline = 0x1, kSync = 0x2 };
  static constexpr int32_t kHandles = 16;
  static constexpr int32_t kDamageHandle = 1;
  static constexpr int32_t kShotDownHandle = 14;
  // Tuning of the effect data: landing-dust height and interval by row (0 aircraft, 1
  // helicopters) and the two burn-trail chances.
  struct Tuning {
    float afDustHeight[2];
    float afDustInterval[2];
    float afBurnTrailChance[2];
  };
  // A one-shot effect's position holder.
  struct Anchor {
    zylib::CZyLocator current;
    zylib::CZyLocator next;
    int32_t nSerial = 0;
  };
  // A record of the effect data (type 1 aircraft, 2 plain, 3 point with skill, 4 point, 5 arms).
  struct EffectRecord {
    int32_t nType;
    int32_t nNumber;
    uint32_t uFlags;  // 0x20: the mission explosion sound as well
  };

  COrv7Obj_Effect();
  virtual ~COrv7Obj_Effect();
  COrv7Obj_Effect(const COrv7Obj_Effect&) = delete;
  COrv7Obj_Effect& operator=(const COrv7Obj_Effect&) = delete;

  static void SetTuning(const Tuning& tuning);
  static const Tuning& GetTuning();

  void SetOwner(COrv7ObjBase* pOwner);
  // The player-effect sub-component, made by the game's world (COrv7Obj_PlayerEffect).
  void CreatePlayerEffect(COrv7ObjBase* pPlayer);
  void Reset();
  void StopAll();
  void Destroy();
  void UpdateDamageSmoke(bool bRemote);
  void PostUpdate();
  void ClearDamageSmoke();
  void StopTrackedEffect(int32_t nKind);
  int32_t PlayEffectRecord(const EffectRecord& record, float fValue);
  int32_t PlayHitEffect(int32_t nKind, float fScale, bool bNotify, int32_t nArg);
  void StartShotDownEffect();
  void PlayFiringEffect(const void* pShot);
  void PlayEventPointEffect(int32_t nKind);
  void PlayEngineEffect(float fScale);
  void PlayCrashEffect(bool bRemote);
  void PlayBurnEffect(bool bRemote);
  void PlaySinkEffect();
  void PlayGroundHitEffect(int32_t nKind, COrv7ObjBase* pOther);
  void PlayDeathEffect(float fScale);
  void UpdateBurning();
  void SetIntensityEffect(int32_t nIndex, int32_t nEffectNo, float fValue, float fThreshold, float fDelta);
  void SetPartEffect(int32_t nValueIndex, int32_t nHandleIndex, int32_t nEffectNo);
  void UpdatePartEffects();
  float GetPartValue(int32_t nIndex) const;
  void PlayGroundFireEffect();
  void ClearEffectGroup();
  void PlayHitAndExplosion(bool bNotify);
  // The per-frame step of an aircraft owner: vapour from manoeuvres, landing dust, visibility.
  void Update(float fDelta, float fGroundHeight);
  static float ClampEffectScale(float fScale, const COrv7ObjBase* pObj);
  static float DistanceTo(const COrv7ObjBase* pObj, const COrv7ObjBase* pOther);

  zylib::Vector4 m_vLastPosition = {0.0f, 0.0f, 0.0f, 0.0f};
  Anchor m_anchor;
  COrv7ObjBase* m_pOwner = nullptr;
  COrv7Obj_PlayerEffect* m_pPlayerEffect = nullptr;
  int32_t m_anSmoke[5];
  float m_afPart[12];
  float m_fPrevPitch = 0.0f, m_fPrevYaw = 0.0f, m_fPrevRoll = 0.0f;
  float m_fPrevSpeed = 0.0f;
  float m_fAcceleration = 0.0f;
  float m_fDustTimer = 0.0f;
  float m_fVisibility = 0.0f;
  int32_t m_nBurningFrames = 0;
  int32_t m_nDebrisCount = 0;
  int32_t m_nDebrisIndex = 0;
  int32_t m_anHandle[kHandles];
  float m_afHold[kHandles];
  float m_afIntensity[kHandles];
  int32_t m_nLastUsed = 2;
  int32_t m_anTrail[4];
  int32_t m_nCrash = -1;
  float m_fPrevDfmValue = 0.0f;
  uint32_t m_uFlags = 0;

private:
  void StopHandle(int32_t& rHandle);
  void FadeHandle(int32_t& rHandle);
};

// Result of one ground or axis probe.
struct SOrv7ProbeResult {
  void Reset();
  bool bHit = false;
  zylib::Vector4 vHit = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 vNormal = {0.0f, 0.0f, 0.0f, 0.0f};
  float fDistance = -3.4028235e38f;  // along the segment from its start to the hit
  float fFraction = 1.0f;
  int32_t nKind = 0;
  uint32_t uCategory = 0;
  COrv7ObjHandle object;
};

// Probes the ground under the object (and along its axes) through the intersection manager: one
// asynchronous segment test a frame, issued in one frame and read at the start of the next.
class COrv7Obj_Collision {
public:
  virtual ~COrv7Obj_Collision() = default;
  void Reset();
  // The current result becomes the previous one; the pending test's result is fetched.
  int32_t BeginFrame(float fDelta);
  void IssueGroundProbe(float fDelta);
  // A segment of the length along one axis of the current transform from the local point; null
  // for length 0, without an owner or without a request.
  COrv7IntersectRequest* ProbeAlongForward(float fLength, uint32_t uFlags, const zylib::Vector4& local);
  COrv7IntersectRequest* ProbeAlongRight(float fLength, uint32_t uFlags, const zylib::Vector4& local);
  COrv7IntersectRequest* ProbeAlongUp(float fLength, uint32_t uFlags, const zylib::Vector4& local);
  void TransformPointCurrent(const zylib::Vector4& point, zylib::Vector4* pOut) const;
  void TransformPointNext(const zylib::Vector4& point, zylib::Vector4* pOut) const;
  // Caller flags of the ground probe by mode: 2 -> 16, 3 -> 2, 4 -> 515, others 8.
  static uint32_t GroundProbeFlags(int32_t nMode);

  COrv7ObjBase* m_pOwner = nullptr;
  COrv7IntersectRequest* m_pPending = nullptr;
  SOrv7ProbeResult m_current;
  SOrv7ProbeResult m_previous;
  zylib::Vector4 m_vProbePoint = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fProbeHeightOffset = 0.0f;
  int32_t m_nProbeMode = 0;

private:
  COrv7IntersectRequest* ProbeAlongAxis(int32_t nRow, float fLength, uint32_t uFlags, const zylib::Vector4& local);
};

// Line-of-sight probe of the flight component: a segment from the player towards the owner,
// queued one frame and read the next.
class COrv7Obj_ContainerShield {
public:
  virtual ~COrv7Obj_ContainerShield() = default;
  void StartProbe(float fDelta);
  void FinishProbe(float fDelta);

  COrv7ObjBase* m_pOwner = nullptr;
  COrv7IntersectRequest* m_pPending = nullptr;
  uint32_t m_uOccluded = 0;
  int32_t m_nStarted = 0;
  int32_t m_nFinished = 0;
};

struct SGroundMoveParam;
struct SOrv7MemberWeapon;
struct SOrv7MemberPilot;

// Flight component of an object that belongs to a mission unit: its mission data, placing at the
// unit, target choice with the attacker limit, and the three timed weapon entries. The game makes
// it (IOrv7ObjWorld::MakeFlight); what the object core calls of it is virtual.
class COrv7Obj_Flight {
public:
  enum : uint32_t { kPlaceOnSpawn = 0x8, kSelectedOnly = 0x40, kRangeOverride = 0x80, kOverrideInRange = 0x100 };

  // Entry i (0 .. 2); null for another index or an entry the unit data did not give.
  const SFlightWeaponEntry* GetWeaponEntry(int32_t i) const { return m_missionData.GetWeaponEntry(i); }

  explicit COrv7Obj_Flight(COrv7ObjBase* pOwner);
  virtual ~COrv7Obj_Flight() = default;
  virtual void CountAttacker(COrv7ObjBase* pAttacker);
  virtual int32_t SelectTarget();
  void ClearFiredFlag10() { m_uFiredMask &= ~0x10u; }
  virtual void OnSpawn(float fDelta);
  void Spawn();
  virtual void Reset();
  virtual void PlaceAtUnit();
  virtual COrv7ObjBase* GetUnitOrderTarget() const;
  virtual void NotifyUnitDestroyed();
  virtual void PlaceAtParentNode();
  // The line-of-sight probe's two halves, run by the object manager's passes.
  virtual void StartShieldProbe(float fDelta);
  virtual void FinishShieldProbe(float fDelta);
  bool CanSelectTarget();
  void SetTargetUnit(uint32_t uUnit, uint32_t uMember);
  bool CanFire(uint32_t uFlags) const;
  bool CheckEntryReady(int32_t i, float fDelta);
  bool HasActiveEntry(int32_t* pnIndex) const;
  bool AnyInRange() const;
  void ResetEntry(int32_t i);
  bool UpdateEntryTimers(float fDelta);
  // Fire control of the three weapon entries.
  virtual void UpdateFireControl(float fDelta);
  virtual bool IsEntryRunning(int32_t i) const;
  // The entry's firing window is open and its countdown has run out.
  virtual bool IsEntryReady(int32_t i) const;
  virtual void FireEntry(int32_t i);
  virtual float GetEntryTimer(int32_t i) const;
  bool IsAnyEntryRunning() const { return IsEntryRunning(0) || IsEntryRunning(1) || IsEntryRunning(2); }
  // A new target is due: the owner's target is out of play, or the owner holds an attack order
  // without a unit target and the mission's frame counter matches its slot (one frame in eight
  // per slot; frame 0 without a mission control).
  bool NeedsNewTarget() const;
  // The flight mission control's per-target limit of NPC aircraft (255 without one).
  int32_t NpcAttackerLimit() const;

  COrv7ObjBase* m_pOwner;
  uint32_t m_uFlags = 0;
  uint32_t m_uFiredMask = 0;
  uint8_t m_uMode = 0;  // the aircraft record's mode byte (crash hand-off, breakable-part layout)
  COrv7Obj_MissionData m_missionData;
  uint32_t m_uTargetUnit = 0xFFFF;
  uint32_t m_uTargetMember = 0xFFFF;
  int32_t m_nSelectedEntry = -1;
  float m_afElapsed[3] = {0.0f, 0.0f, 0.0f};
  float m_afCountdown[3] = {0.0f, 0.0f, 0.0f};
  uint32_t m_auInRange[3] = {0, 0, 0};
  int32_t m_anAttackers[2] = {0, 0};
  COrv7Obj_ContainerShield m_shield;
  // The unit's member orders: order bits (0x4 attack), order value and engage distance.
  uint32_t m_uOrderFlags = 0;
  int32_t m_nOrderValue = 0;
  float m_fEngageDistance = 0.0f;
  // The weapon list: one weapon record per weapon slot (none until the unit data gives them).
  const SArmsWeaponRecord* m_pWeaponRecords = nullptr;
  int32_t m_nWeaponRecords = 0;
  // The ground movement record of the unit data (null: the object does not drive).
  const SGroundMoveParam* m_pGroundMove = nullptr;
  // An AI aircraft type's pilot data: action patterns, performance, countermeasures (null: none).
  const SNpcAircraftData* m_pNpcData = nullptr;
  // What the mission data gives the member itself (TakeMemberArms): the weapon records of its
  // weapons and its pilot data, which the pointers above then name.
  SArmsWeaponRecord m_aMemberRecords[3];
  NpcFlightSpec m_memberPerformance;
  SNpcAircraftData m_memberNpcData;
  // Fills the timed weapon entries and the weapon records from the member's weapons (at most
  // three) and, with pilot data, the performance and countermeasures; nothing for none.
  void TakeMemberArms(const SOrv7MemberWeapon* pWeapons, int32_t nWeapons, const SOrv7MemberPilot* pPilot);
};

class COrv7Obj_Physics;

// Calls a script handler of an object on behalf of the script control component; the script
// layer installs one. Results: 0 success, 1 failure, 3 no function.
class IOrv7ScriptHandlerCaller {
public:
  virtual ~IOrv7ScriptHandlerCaller() = default;
  virtual int32_t CallHandler(COrv7ObjBase* pOwner, int32_t nSlot, const char* pszClass, const char* pszLabel,
                              bool bAsTask) = 0;
  // The object is being released: the script keeps nothing of it.
  virtual void ForgetObject(COrv7ObjBase* /*pObj*/) {}
};

// Script control component: what mission scripts drive on an object: handlers, timed bursts, aim,
// host carrying, riders, scripted damage and the physics component. The game makes it
// (IOrv7ObjWorld::MakeScriptControl); what the object core calls of it is virtual.
class COrv7Obj_Gunner {
public:
  static constexpr int32_t kNameSize = 64;
  static constexpr int32_t kFireRequests = 16;
  static constexpr int32_t kCallbacks = 3;
  struct FireRequest {
    float fFirst;  // the interval, seconds
    float fSecond;
    int32_t nCount;
    bool bWarning;
    float fRemaining;  // the timer
    int32_t nState;  // 0 free, 1 delayed, 2 firing
    int32_t nSubKind;
    int32_t nFired;
  };
  struct MoveOrder {
    bool bActive;
    zylib::Vector4 vPoint;
    NameHash uNode;      // 0: no node
    NameHash uFromNode;  // 0: no start node
    float fSpeed;
  };
  struct HandlerSlot {
    bool bSet;
    bool bAsTask;
    int32_t nValue;
  };

  explicit COrv7Obj_Gunner(COrv7ObjBase* pOwner);
  virtual ~COrv7Obj_Gunner();
  virtual void Setup();
  virtual void FollowHost(float fDelta);
  virtual void PostMoveCheck(float fDelta);
  virtual void Update(float fDelta);
  virtual void UpdateMovement(float fDelta);
  virtual void PostUpdate(float fDelta);
  virtual void Reset();
  virtual void OnDestroyed();
  // The belong code was changed.
  void ApplyBelong() { ++m_nBelongApplied; }
  void ApplyMissionMarks(int32_t nPlayType);
  // Takes the first free of the 16 entries; false when all are in use or the values are refused.
  bool AddFireRequest(float fFirst, float fSecond, int32_t nCount, bool bWarning);
  bool AddFireBurst(float fInterval, int32_t nCount, int32_t nSubKind, bool bFlag);
  void SetName(const char* pszName);
  bool SetHandler(int32_t nIndex, bool bAsTask, int32_t nValue);
  int32_t CallHandler(int32_t nSlot, const char* pszLabel);
  int32_t StartHandler(int32_t nSlot, const char* pszLabel);
  void SetWeapon(int32_t nKind);
  void SetHost(COrv7ObjBase* pHost);
  void Aim(float fDelta);
  zylib::Vector4 GetAimPoint();
  zylib::Vector4 GetTargetAimPoint(COrv7ObjBase* pTarget) const;
  void AddRider(COrv7ObjBase* pObj);
  void RemoveRider(COrv7ObjBase* pObj);
  void DetachRiders();
  void ApplyDamage(int32_t nDirection, int32_t nWeaponKind, float fValue);
  void ApplyDamageAt(const zylib::Vector4& position, int32_t nWeaponKind, float fValue);
  static const char* InterfaceClassFor(const COrv7ObjBase* pObj);
  static void SetHandlerCaller(IOrv7ScriptHandlerCaller* pCaller);
  static IOrv7ScriptHandlerCaller* GetHandlerCaller();

  COrv7ObjBase* m_pOwner;
  COrv7ObjBase* m_pHost = nullptr;
  COrv7Obj_Physics* m_pPhysics = nullptr;
  HandlerSlot m_aHandlers[kCallbacks] = {};
  char m_szName[kNameSize] = {};
  int32_t m_nBelongApplied = 0;
  int32_t m_nControllerTask = -1;
  int32_t m_nSecondId = -1;
  int32_t m_nWeaponCode = -1;
  uint8_t m_uKeep = 0;
  uint32_t m_uEventWord = 0x1000000;
  float m_fPostMoveReset = 3.0f;
  float m_fPostMoveTimer = 3.0f;
  float m_fWeaponPower = 0.0f;
  bool m_bIntercept = false;
  bool m_bNoHitEffect = false;
  float m_afViewClipDisappear[2] = {0.0f, 0.0f};
  FireRequest m_aFire[kFireRequests] = {};
  float m_fFireAngle = 0.0f;
  zylib::Vector4 m_vFireOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vTargetOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  zylib::Vector4 m_vAimDirection = {0.0f, 0.0f, 1.0f, 0.0f};
  bool m_bModelClock = false;
  bool m_bClockEnabled = false;
  float m_fClockTime = 0.0f;
  static constexpr int32_t kRiders = 16;
  COrv7ObjHandle m_aRiders[kRiders];
  int32_t m_nRiders = 0;
  MoveOrder m_move = {};
  float m_afDestinationOffset[2] = {0.0f, 0.0f};
  bool m_bPlayModelMotion = false;
  bool m_bGroundSnap = false;
  int32_t m_nPhysicsType = 0;
  // Movement tuning of script-driven vehicles and aircraft.
  float m_fUpwardAcceleration = 0.0f;
  float m_fDownwardAcceleration = 0.0f;
  float m_fCorneringRadius = 0.0f;
  float m_fRotSpeed = 0.0f;
  COrv7ObjHandle m_ddParent;
  int32_t m_nStopRequests = 0;
  int32_t m_nShots = 0;
};

// Ties an object to a member of the online session.
class COrv7Obj_Online {
public:
  enum : uint32_t { kLeft = 0x1 };
  virtual ~COrv7Obj_Online() = default;
  void SetOwner(COrv7ObjBase* pOwner) { m_pOwner = pOwner; }
  void MarkLeft() { m_uFlags |= kLeft; }
  void StartProtection(float fSeconds);
  void UpdateProtection(float fDelta) { m_protection.Update(fDelta); }
  bool IsProtected() const { return m_protection.IsRunning(); }
  void UpdateNameKey();
  // A remote player's status record (hit points byte, value byte, then the DFM block) sent by
  // nSender; refused unless the sender is the object's own member. The hit points are clamped to
  // the aircraft's own maximum, which a peer never sets.
  bool ApplyRemoteStatus(const uint8_t* pRecord, size_t nSize, int32_t nSender);

  uint32_t m_uFlags = 0;
  int32_t m_nMemberIndex = 0;
  COrv7ObjBase* m_pOwner = nullptr;
  Util::CTimer m_protection;
};

}  // namespace ORV
