// A computer-controlled helicopter: it flies without a flight engine, turning and accelerating
// toward a target point and speed at fixed rates, holding an altitude above the ground, tilting
// with its motion and wobbling while it hovers; in attack mode it circles its target and aims
// its gun at it.
#pragma once
#include <cstdint>

#include "core/Clock.h"
#include "core/math/Locator.h"
#include "game/mission/MissionMemberRecords.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjHeliFlightPath.h"
#include "game/object/ObjHeliMotion.h"

namespace ORV {


// What the helicopter reads of its unit's current main-order entry: the entry's kind (2 move, 3
// engage, -1 none), its speed (km/h), member spacing, flag word (0x8 spaced in a column,
// 0x1000000 the path does not take over the motion), sub-kind and path id (0 none).
struct SHeliOrderEntry {
  int32_t nKind = -1;
  float fSpeed = 0.0f;
  float fSpacing = 0.0f;
  uint32_t uFlags = 0;
  int32_t nSubKind = 0;
  int32_t nPathId = 0;
};

class COrv7ObjHeli : public COrv7ObjBase {
public:
  static COrv7ObjHeli* Cast(COrv7ObjBase* p) { return CastByKind<COrv7ObjHeli, kObjKindHeli>(p); }
  static const COrv7ObjHeli* Cast(const COrv7ObjBase* p) { return CastByKind<COrv7ObjHeli, kObjKindHeli>(p); }
  static constexpr int32_t kActionTimers = 16;
  static constexpr uint32_t kLaunchPointKey = 64;
  static constexpr uint32_t kLaunchPairKeys[2] = {65, 66};
  static constexpr float kClimbRate = 10.0f;
  static constexpr float kDescentMargin = 5.0f;
  static constexpr float kMaxBodyPitch = 0.17453292f;
  static constexpr float kMaxBodyRoll = 0.34906584f;
  static constexpr float kTiltRate = 0.87266463f;
  static constexpr float kTiltPerSpeed = 0.005f;
  static constexpr float kKmh = 0.2777778f;

  COrv7ObjHeli();
  ~COrv7ObjHeli() override;

  void UpdateLogic(float dt, int32_t nWord) override;
  float GetMoveSpeed() override { return m_fSpeed; }
  zylib::CZyLocator* GetFireLocator(zylib::CZyLocator* pOut, int32_t nLauncher) override;
  void ResetMoveCurve() override {}
  bool HasAttackOrder() override { return m_pFlight && (m_pFlight->m_uFlags & 0x4u) != 0; }
  void Reset() override;
  // The base's death; false without one or for a silent death (life bits 0x2, 0x4), else the
  // shot-down effect starts.
  bool Destroy(uint32_t uCause, float fEffectScale) override;
  void BindComponents() override;
  // Forgets the model's launch points with the model.
  void Release() override;
  // While dying: once the dying timer has run out, the camera's wreck snapshot takes this
  // helicopter's transform, the effects end and the helicopter is deactivated.
  void PostMoveCheck(float fDelta) override;
  void Fire(const void* pShot) override;
  float GetActionTimer(int32_t nIndex) override;
  void StartActionTimer(float fIndex) override;
  void UpdateActionTimers(float fDelta) override;

  // The unit's current main-order entry; false without a unit or entry.
  virtual bool ReadOrderEntry(SHeliOrderEntry* pOut) const;
  // The launch kind of a weapon type's template (3 the launch point, 1 the launch pair, else 0).
  virtual int32_t GetLaunchKind(int32_t nWeaponType) const;
  // Starts the path of the unit's order when the flight path has none.
  void UpdatePathFromOrder();
  // Flies to the unit's formation slot of the current order entry.
  void UpdateFormation();

  // The parameter record and the formation offsets of the unit member from the mission data
  // (BindComponents runs it); a record with a non-finite value is refused.
  void BindUnitData();
  // A parameter record handed in directly (no mission data).
  void SetParams(const SHeliNpcParams* pParams) { m_pParams = pParams; }
  // 1 when within 1.5 of the point (horizontally), else 0; sets the target speed, steering
  // heading and target altitude.
  int32_t SteerTo(const zylib::Vector4& point, float fBaseSpeed, float fHeading, const zylib::Vector4* pLead);
  void UpdateAttitude(float dt);
  void UpdateAttack(float dt);

  const SHeliNpcParams* m_pParams = nullptr;
  float m_fSpeed = 0.0f;
  float m_fTargetSpeed = 0.0f;
  float m_fTargetHeading = 0.0f;
  float m_fSteerHeading = 0.0f;
  float m_fTargetAltitude = 0.0f;
  float m_fGunYaw = 0.0f;
  float m_fGunPitch = 0.0f;
  float m_fCircleAltitude = 0.0f;
  float m_fCircleTimer = 0.0f;
  int32_t m_nCircleSide = 0;
  int32_t m_nPathFlag = 0;
  int32_t m_nLastPathId = 0;
  COrv7ObjHeli_FlightPath m_path;
  COrv7ObjHeli_Hovering m_hovering;
  zylib::CZyLocator m_body;
  // Attach-point matrices of the model (null: none): the launch point and the pair fired from in turn.
  const zylib::Matrix44* m_pLaunchPoint = nullptr;
  const zylib::Matrix44* m_apLaunchPair[2] = {nullptr, nullptr};
  int32_t m_nLaunchIndex = 0;
  Util::CTimer m_aActionTimers[kActionTimers];
  // The member record's formation offset and heading offset (0 without mission data).
  zylib::Vector4 m_vFormationOffset = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_fFormationHeading = 0.0f;
  // 6 once a shown model broke into its debris body.
  int32_t m_nDebrisWord = 0;

private:
  float AltitudeFloor() const;
  void StepFlightPath(float dt);
};

}  // namespace ORV
