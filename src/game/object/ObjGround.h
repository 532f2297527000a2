// The game object of every unit on the ground or on the water: a hull that drives on the terrain,
// a turret that follows the target, the three weapon entries of its flight component fired with an
// optional line-of-sight test, and destruction by debris, break-up or sinking.
#pragma once
#include <cstdint>

#include "game/mission/MissionMemberRecords.h"
#include "game/object/core/ObjBase.h"

namespace ORV {

class COrv7IntersectRequest;
class COrv7Unit;
struct SOrv7UnitOrderEntry;


class COrv7ObjGround : public COrv7ObjBase {
public:
  static COrv7ObjGround* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjGround, kObjKindGround>(p); }
  static const COrv7ObjGround* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjGround, kObjKindGround>(p); }
  static constexpr float kKmhToMs = 0.2777778f;
  static constexpr int32_t kSteerTravelling = 0;
  static constexpr int32_t kSteerArrived = 1;
  static constexpr int32_t kSteerBraking = 2;
  static constexpr int32_t kStaticBoxType = 647;
  static constexpr uint32_t kSpecialMuzzleType = 828;
  // Joint keys of the model: turret yaw, the first and last gun pitch keys.
  static constexpr int32_t kYawJointKey = 0x801A;
  static constexpr int32_t kPitchJointFirst = 0x8034;
  static constexpr int32_t kPitchJointLast = 0x803C;

  COrv7ObjGround();
  ~COrv7ObjGround() override;

  void UpdateLogic(float fDelta, int32_t nWord) override;
  float GetMoveSpeed() override { return m_fSpeed; }
  void SetMoveSpeed(float fValue) override { m_fSpeed = fValue; }
  float GetGroundParamA() override { return m_fTargetSpeed; }
  void SetGroundParamA(float fValue) override { m_fTargetSpeed = fValue; }
  float* GetForward(float* pOut) override;
  zylib::CZyLocator* GetFireLocator(zylib::CZyLocator* pOut, int32_t nWeaponType) override;
  void SetGroundParamB(float fValue) override { m_fTurretYaw = fValue; }
  float GetGroundParamB() override { return m_fTurretYaw; }
  void SetGroundParamC(float fValue) override { m_fTurretPitch = fValue; }
  float GetGroundParamC() override { return m_fTurretPitch; }
  bool HasAttackOrder() override { return m_pFlight && (m_pFlight->m_uOrderFlags & 0x4u) != 0; }
  void Reset() override;
  void BindComponents() override;
  int32_t UpdateMovement(float fDelta) override;
  void UpdateBonePose(float fDelta) override;
  bool Destroy(uint32_t uCause, float fEffectScale) override;
  void PostMoveCheck(float fDelta) override;
  void ClearGroundFlag() override { m_uGroundFlags &= ~kHolding; }
  void Fire(const void* pShot) override;

  virtual void UpdateHullMove(float fDelta);
  virtual void FollowUnitRoute(float fDelta);
  virtual void UpdateAttack(float fDelta);
  virtual void UpdateFireEntries(float fDelta);
  // 0 travelling, 1 arrived, 2 braking; the heading is not used.
  virtual int32_t SteerToPoint(const zylib::Vector4& goal, float fArrival, float fHeading, float fCruise);
  virtual void SpawnDestroyDebris(float fDelta);
  // The script control's fire offset, turned by the object's rotation, moves the locator (nothing
  // without the component).
  static void AddScriptFireOffset(const COrv7ObjBase& obj, zylib::CZyLocator* pLocator);
  // The member's slot of a move or engage step: the unit's position plus the column place (flag
  // 0x8) or the formation offset, turned by the unit's rotation.
  zylib::Vector4 SlotPoint(const COrv7Unit& unit, const SOrv7UnitOrderEntry& entry) const;

  // 0 none, 1 aiming, 2 aimed (the HUD's threat warning).
  int32_t GetAimWarningState() const;

  // Heading atan2(x, z) of an axis; 0 when x and z are both tiny.
  static float HeadingOf(const zylib::Vector4& axis);
  // Rows of the pure yaw rotation of a heading.
  static zylib::Matrix34 YawRows(float fHeading);
  // Wraps once into [-pi, pi].
  static float WrapOnce(float fAngle);
  // Lead weight of a target speed from a table {s0, s1, s2, wmax} (m/s).
  static float LeadWeight(const float afTable[4], float fSpeed);
  // A sweep offset of sector fire from a random integer: within +-spread in steps of 0.001.
  static float SweepOffset(int32_t nRandom, float fSpread);
  // Velocity (times the frame time) that throws the pieces of a break-up toward the map point
  // (6203, 41, 3219); above its height the vertical speed is 0.
  static zylib::Vector4 ThrowVelocity(const zylib::Vector4& position, float fDelta);
  // Elevation limit of a gun pitch joint key, radians ((key - 0x8033) * 10 degrees).
  static float PitchLimitOfKey(int32_t nKey);
  // Local rotations of the turret joints (x, y, z, w).
  static zylib::Vector4 YawJointRotation(float fYaw);
  static zylib::Vector4 PitchJointRotation(float fPitch, float fLimit);

  // The play type of the current mission (0 without one).
  virtual int32_t GetPlayType() const;
  // The lead table for the current mission: play type 3, the player in DFM, else the default.
  virtual void GetLeadTable(float afOut[4]) const;

  enum : uint32_t { kHolding = 0x1 };

  const SGroundMoveParam* m_pGroundParam = nullptr;
  float m_fSpeed = 0.0f;
  float m_fTargetSpeed = 0.0f;
  float m_fTargetHeading = 0.0f;
  float m_fTurretYaw = 0.0f;
  float m_fTurretPitch = 0.0f;
  float m_fSweepTimer = 0.0f;
  float m_fSweepYaw = 0.0f;
  float m_fSweepPitch = 0.0f;
  int32_t m_nTurretYawNode = 0;
  int32_t m_nGunPitchNode = 0;
  uint32_t m_uGroundFlags = 0;
  float m_fGunPitchLimit = 0.0f;
  float m_fSinkDepth = 0.0f;
  COrv7IntersectRequest* m_pSightRequest = nullptr;
  uint8_t m_bShotPending[3] = {0, 0, 0};
  uint8_t m_bFirstUpdate = 0;
  zylib::Matrix44* m_pMuzzleMain = nullptr;
  zylib::Matrix44* m_pMuzzleSpecial = nullptr;
  zylib::Matrix44* m_pMuzzleAlt[2] = {nullptr, nullptr};
  int32_t m_nAltMuzzle = 0;
  float m_fSinkTime = 0.0f;
  // The base's float and mode pair the aircraft classes also set on Reset.
  float m_fBaseFloat = 2.5f;
  int32_t m_nBaseMode = 2;
  // The destruction-kind word (6: a debris body).
  int32_t m_nDestroyKind = 0;
  // The explosion-variant word: variant 1 gives a category-5 wreck the alternate debris body.
  int32_t m_nExplosionVariant = 0;
  // The debris manager's obstacle box held by an object of type 647 (-1 none).
  int32_t m_nStaticBox = -1;
  void UpdateStaticBox();
  void ReleaseStaticBox();

protected:
  // Turret step toward an aim point (Algorithms of the attack step).
  void StepTurret(const zylib::Vector4& aim, float fDelta);
  bool IsDyingSinker() const { return m_nCategory == 8 && m_fSinkDepth != 0.0f && !m_life.IsAlive(); }
  float ArrivalRadius() const { return m_nCategory == 8 ? 10.0f : 3.0f; }
};

}  // namespace ORV
