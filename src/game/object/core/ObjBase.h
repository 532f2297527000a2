// The object root (game objects, weapons and effect carriers) and the base of every game object
// an object manager holds.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Locator.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjProxies.h"

class COrv7SoundObjectBase;
class COrv7ArmsSpawnInfo;

namespace ORV {

class COrv7Obj_Dfm;
class COrv7Arms;
struct SArmsImpactData;
struct SDfmCircleData;
struct SArmsGunnerValues;

class COrv7Obj {
public:
  COrv7Obj();
  virtual ~COrv7Obj() = default;

  int32_t GetKind() const { return m_nKind; }
  // The object when its kind is the given one, else null.
  static COrv7Obj* CastKind(COrv7Obj* p, int32_t nKind) { return p && p->m_nKind == nKind ? p : nullptr; }
  static const COrv7Obj* CastKind(const COrv7Obj* p, int32_t nKind) { return p && p->m_nKind == nKind ? p : nullptr; }
  EObjKind GetObjKind() const { return static_cast<EObjKind>(m_nKind); }
  int32_t GetCategory() const { return m_nCategory; }
  uint32_t GetTypeId() const { return static_cast<uint32_t>(m_nTypeId); }
  const zylib::Vector4& GetPosition() const { return m_current.m_vPosition; }

  // The process-wide serial counter's next value (first 1).
  static int32_t TakeSerial();

  // The player's skill test: no manoeuvre playback, the arms handle resolves and the charge is
  // above its level's threshold. No player object has arms or charge yet: false.
  bool TestPlayerSkill() const { return false; }

  zylib::CZyLocator m_current;
  zylib::CZyLocator m_next;
  int32_t m_nSerial;
  int32_t m_nTypeId = 0;
  int32_t m_nCategory = 0;
  int32_t m_nSide = 0;
  int32_t m_nKind = 0;
};

class COrv7ObjBase : public COrv7Obj {
public:
  enum : uint32_t {
    kActive = 0x1,
    kActivated = 0x2,
    kSavedActive = 0x4,
    kSavedActivated = 0x8,
    kHitByKind0 = 0x40,
    kHitByKind6 = 0x80,
    kAttached = 0x100,
    kOnRadar = 0x200,
    kDying = 0x400,
    kHiddenByPath = 0x1000,
    kNotTargetable = 0x2000,
    kSetUp = 0x4000,
    kCloseRange = 0x8000,
    kLockOnAllowed = 0x10000,
    kVersusActivated = 0x20000,
  };

  COrv7ObjBase();
  ~COrv7ObjBase() override;  // slot 0
  COrv7ObjBase(const COrv7ObjBase&) = delete;
  COrv7ObjBase& operator=(const COrv7ObjBase&) = delete;

  virtual void UpdateLogic(float /*fDelta*/, int32_t /*nWord*/) {}
  // nSender: the session member that sent a peer-decided impact (COrv7Obj_Life::kSenderLocal for
  // one made here).
  virtual int32_t OnDamage(SArmsImpactData* pImpact, int32_t nWord, int32_t nSender = COrv7Obj_Life::kSenderLocal);
  virtual float GetFixedValue() { return 100.0f; }
  virtual bool IsFlag10Target();
  virtual bool CanLockOn(const int32_t* pRadarContext);
  virtual bool IsOnRadar(const int32_t* pRadarContext);
  virtual bool IsTargetable();
  virtual int32_t SetTarget(COrv7ObjBase* pObj);
  virtual int32_t SetTargetByUnit(int32_t nUnit, int32_t nMember);
  virtual int32_t SetTargetBySlot(int32_t nId);
  virtual COrv7ObjBase* GetTarget() { return m_target.Resolve(); }
  virtual const zylib::Vector4* GetAimPosition();
  virtual bool IsPlayer() const { return false; }
  // The player's saved pose, which a committed transform with the velocity reset refreshes (null
  // for every object but the player).
  virtual zylib::CZyLocator* GetSavedPose() { return nullptr; }
  virtual bool IsOtherPlayer() const { return false; }
  virtual bool IsBot() const { return false; }
  virtual bool IsSupportAircraft() const { return false; }
  virtual bool IsOnlineMirror() const { return false; }
  virtual bool IsOnlineAircraft() const { return false; }
  virtual void* GetOnlineForecast() { return nullptr; }
  virtual float GetActionTimer(int32_t /*nIndex*/) { return 0.0f; }
  virtual void SetParamInt(int32_t /*nValue*/) {}
  virtual float GetMoveSpeed() { return 0.0f; }
  virtual void SetMoveSpeed(float /*fValue*/) {}
  virtual float GetGroundParamA() { return 0.0f; }
  virtual void SetGroundParamA(float /*fValue*/) {}
  virtual void SetNextPosition(const zylib::Vector4& v);
  virtual void Rotate(const zylib::Vector4& angles, bool bReset);
  virtual void SetNextMatrix(const zylib::Matrix34& m);
  virtual zylib::Vector4* GetNextPosition(zylib::Vector4* pOut);
  virtual zylib::Vector4* GetRotationAngles(zylib::Vector4* pOut);
  virtual float* GetForward(float* pOut);
  virtual zylib::CZyLocator* GetFireLocator(zylib::CZyLocator* pOut, int32_t nLauncher);
  virtual void ResetMoveCurve() {}
  virtual void SetModelVisible(bool bShow, bool bSecond);
  virtual void SetThrottle(float /*fValue*/) {}
  virtual float GetThrottle() { return 0.0f; }
  virtual int32_t GetFarUpdateCounter() { return 0; }
  virtual void SetGroundParamB(float /*fValue*/) {}
  virtual float GetGroundParamB() { return 0.0f; }
  virtual void SetGroundParamC(float /*fValue*/) {}
  virtual float GetGroundParamC() { return 0.0f; }
  virtual COrv7Obj_Dfm* GetDfm() { return nullptr; }
  virtual bool IsNpcModeOneOrTwo() { return false; }
  virtual bool IsOnPathEntry() { return false; }
  virtual bool IsOnPathFinal() { return false; }
  virtual bool IsOnScriptedPath() { return false; }
  virtual bool IsAvoidCenterIdle() { return false; }
  virtual bool HasAttackOrder() { return false; }
  virtual bool IsInDfm() { return false; }
  virtual int32_t GetDfmValueA() { return 0; }
  virtual int32_t GetDfmValueB() { return 0; }
  virtual void* GetCrashMotion() { return nullptr; }
  virtual float GetAttributeRate() { return m_attribute.m_fRate * 0.02f; }
  virtual int32_t GetStealth() { return 0; }
  virtual void SetPendingRemotePacket(const void* /*pPacket*/) {}
  virtual int32_t GetRemoteState() { return 0; }
  virtual float GetRemoteStateAge() { return 0.0f; }
  virtual void ReturnToIdleMotion() {}
  virtual void EnterActionMotion() {}
  virtual void PlayOneshotMotion(int32_t /*a*/, int32_t /*b*/, int32_t /*c*/) {}
  virtual void SetMotionProgress(float /*fValue*/) {}
  virtual void Setup();
  virtual void Restart();
  virtual void LateSetup() {}
  virtual void Reset();
  virtual void BindComponents();
  virtual void Release();
  virtual void Update(float fDelta);
  virtual int32_t UpdateMovement(float fDelta);
  virtual void SyncModel(int32_t nValue, const zylib::CZyLocator& pose, COrv7ObjBase* pObj);
  virtual void UpdateBonePose(float /*fValue*/) {}
  virtual void UpdateAfterMove(float fDelta);
  virtual bool Destroy(uint32_t uCause, float fEffectScale);
  virtual void OnShotDown() { StopSounds(); }
  virtual void PostMoveCheck(float fDelta);
  virtual void Activate();
  virtual void Deactivate();
  virtual void NotifyAimedAt(int32_t /*nValue*/) {}
  virtual void NotifyThreat(int32_t /*nValue*/) {}
  virtual void SetModeFlag() { m_nModeWord = 1; }
  virtual void ClearModeFlag() { m_nModeWord = 0; }
  virtual void OnDetected(int32_t /*a*/, int32_t /*b*/) {}
  virtual void OnThreatened(int32_t /*a*/, int32_t /*b*/) {}
  virtual void ClearGroundFlag() {}
  virtual void SetBotFlag() {}
  virtual void Fire(const void* pShot);
  virtual void OnSkippedUpdate() {}
  virtual void UpdateActionTimers(float /*fDelta*/) {}
  virtual void StartActionTimer(float /*fValue*/) {}
  // A received dogfight circle record (its payload read, with its sent time); false when this
  // object does not take it.
  virtual bool OnRemoteInput(const SDfmCircleData* /*pRecord*/, const float* /*pfTime*/) { return false; }
  virtual void OnRemoteDfmPacket(const void* /*pPacket*/) {}
  virtual void OnRemoteManeuverPacket(const void* /*pPacket*/) {}
  virtual void MarkSyncFlag() { m_effect.m_uFlags |= COrv7Obj_Effect::kSync; }
  virtual void ApplyPendingRemotePacket() {}
  virtual void SetRemoteState(int32_t /*nValue*/) {}
  virtual void ForgetObject(COrv7ObjBase* /*pObj*/) {}
  virtual bool UpdateState(float fDelta);
  virtual void PreUpdate(float /*fDelta*/, int32_t /*nWord*/) {}
  virtual void UpdateBody(float fDelta, int32_t nWord);
  virtual void PostUpdate(float fDelta);
  virtual void OnTargetChanged() {}  // slot 101
  // Told after every spawn attempt of the object's weapon (null when the spawn was refused).
  virtual void OnArmsFired(COrv7Arms* /*pWeapon*/, const ::COrv7ArmsSpawnInfo& /*spawn*/) {}

  // The optional components, made by the game's world (IOrv7ObjWorld; none without one).
  COrv7Obj_Flight* EnsureFlight();
  COrv7Obj_Gunner* EnsureScriptControl();
  void SetGeneration(int32_t nValue) { m_nGeneration = nValue; }
  void RenewSerial();
  void SaveActiveBits();
  void RestoreActiveBits();
  bool IsPlayerOrBot() const { return IsPlayer() || IsOtherPlayer() || IsBot(); }
  bool IsNpc() const;
  bool IsBotOrAutoPilot() const { return IsBot() || (m_attribute.m_uControl & 0x1u) != 0; }
  bool IsAutoControlled() const { return (m_attribute.m_uControl & 0x1u) != 0 || IsBot() || IsOnlineMirror(); }
  bool IsLocallyControlled() const;
  bool IsLockable() const;
  // Alive, with bit 0 (hittable) of the targetable byte set.
  bool IsHittable() const;
  // The source's current and next poses and the five identity words after them (serial, type
  // id, category, side, kind).
  void CopyPose(const COrv7Obj& source);
  bool IsTargeting(const COrv7ObjBase* pOther) const;
  void ClearTarget();
  float GetSpeed() const;
  zylib::Vector4* GetStepVelocity(float fDelta, zylib::Vector4* pOut) const;
  bool HitsSegment(const zylib::Vector4& a, const zylib::Vector4& b) const;
  bool ContainsPoint(const zylib::Vector4& p, float fRadius) const;
  void StopSounds();
  void OnCreateCompleted();
  void UpdateTransform(bool bResetVelocity);
  // With the listed flag and dt above 0: velocity = (next - current position) / dt, w 0.
  void UpdateVelocity(float fDelta);
  bool FollowParent();
  // Attached (attribute flag 0x800) or in formation (0x2000: its unit's formation leader is its
  // parent), with a parent in play (activated) that is not destroyed (none of the life bits
  // 0x80007F): the object goes where that parent takes it.
  bool FollowsLiveParent() const;
  // The unit's flight path and entry index of the object; false (null, -1) when none is found.
  bool GetUnitFlightPath(const void** ppPath, int32_t* pnEntry) const;
  // The map's collision height under the position; 0 when nothing is hit or above 10000.
  static float GetGroundHeight(const zylib::Vector4& position);
  COrv7SoundObjectBase* GetSecondSound() const;
  void SetSecondSound(COrv7SoundObjectBase* pSound);
  void DestroyWithDelay(float fSeconds);
  bool IsUpAxisTiltedOver(float fDegrees) const;
  COrv7Actor* GetActor() const { return m_model.m_pActor; }
  bool HasState(uint32_t uBits) const { return (m_uState & uBits) != 0; }

  // A weak reference: valid while the id words equal the sound object's own and it is active.
  struct SoundRef {
    uint32_t auId[2];
    COrv7SoundObjectBase* pSound;
  };

  zylib::Vector4 m_vVelocity = {0, 0, 0, 0};
  zylib::Vector4 m_vAttachOffset = {0, 0, 0, 0};
  float m_afAttachExtra[4] = {0, 0, 0, 0};
  uint32_t m_uState = 0;
  int32_t m_nGeneration = 0;
  int32_t m_nObjId = -1;
  int32_t m_nUnitId = 0xFFFF;
  int32_t m_nMemberIndex = 0xFFFF;
  int32_t m_nOptionWord = 255;
  int32_t m_nOnlineKey = 0xFFFF;
  int32_t m_nAircraftClass = 0;
  int32_t m_nObjInfoValue = 0;
  COrv7Obj_TargetDesc m_target;
  COrv7ObjHandle m_lastTarget;
  int32_t m_nPerLife = 0;
  Util::CTimer m_deathTimer;
  Util::CTimer m_lockOnTimer;
  COrv7Obj_Life m_life;
  COrv7Obj_Attribute m_attribute;
  COrv7Obj_Model m_model;
  COrv7Obj_Effect m_effect;
  COrv7Obj_Collision m_collision;
  COrv7Obj_Flight* m_pFlight = nullptr;
  COrv7Obj_Gunner* m_pScriptControl = nullptr;
  COrv7Obj_Online* m_pOnline = nullptr;
  // The name key of the controller that flies the object online ("CONT_PLAYER_%d"), 0 for none.
  uint32_t m_uControllerNameKey = 0;
  void* m_pReserved = nullptr;
  SoundRef m_loopSound = {{0, 0}, nullptr};
  SoundRef m_secondSound = {{0, 0}, nullptr};
  COrv7ObjBase* m_pParent = nullptr;
  int32_t m_nLastHitWeaponClass = 0;
  int32_t m_nCrashState = 0;
  int32_t m_nCrashKind = 0;  // 1 or 2 after a broken pair of parts
  float m_fEffectScale = 0.0f;  // the start-time offset of the effects (seconds; Activate clamps it to 0..10)
  float m_fModelUpdateHold = 0.0f;
  int32_t m_nModeWord = 0;
  // Role word: bit 0 DFM allowed, bit 1 air strike allowed, bit 2 widens the DFM entry cone and
  // range when the object is the target; an aircraft's binding sets bits 0 and 1 from its class.
  enum : uint32_t { kRoleDfm = 0x1, kRoleAsm = 0x2, kRoleWideEntry = 0x4 };
  uint32_t m_uRoleWord = 0;
  // Weapon words: shots fired (64 per shot record, 1 per spawn record), lock marks (0x08 a
  // finishing shot flies at it, 0x10 marked for one, 0x100 MUGB mark), the targetable byte
  // (bit 0) and the hit-mode byte (0x82 not hittable by a predicted shot).
  // What the HUD reads of an object and nothing sets yet: the condition word (1 to 5), the
  // display-name and second-text ids (-1 none) and the three marker flag words.
  int32_t m_nCondition = 0;
  int32_t m_nNameId = -1;
  int32_t m_nSecondNameId = -1;
  uint32_t m_auMarkerFlags[3] = {0, 0, 0};
  int32_t m_nShotCounter = 0;
  uint32_t m_uLockMark = 0;
  // The lock-on state word the mission script clears from 1 (`SetPlayerLockonTarget`); nothing
  // sets it to 1 yet.
  int32_t m_nLockonState = 0;
  uint8_t m_uTargetable = 1;
  uint8_t m_uHitMode = 0;
  // The roll limit of the dogfight poses, degrees; nothing sets it yet.
  float m_fBankLimit = 90.0f;
  // The gunner component's weapon values (null for an object without one).
  const SArmsGunnerValues* m_pGunnerValues = nullptr;
};

// The guarded downcast by kind: the object when its kind is one of K, else null.
template <class T, int32_t... K>
inline T* CastByKind(COrv7ObjBase* p) {
  return p && ((p->GetKind() == K) || ...) ? static_cast<T*>(p) : nullptr;
}
template <class T, int32_t... K>
inline const T* CastByKind(const COrv7ObjBase* p) {
  return p && ((p->GetKind() == K) || ...) ? static_cast<const T*>(p) : nullptr;
}

}  // namespace ORV
