// Target samplers: rank the lockable objects around a sensor, best first, for the lock-on.
#pragma once
#include <cstdint>

#include "core/math/Locator.h"
#include "core/math/Vector.h"
#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7Obj;
class COrv7ObjBase;
struct SArmsLockParams;

class COrv7Obj_TargetSampler {
public:
  class CCandidate {
  public:
    virtual ~CCandidate() = default;
    void Clear() { *this = CCandidate(); }
    COrv7ObjHandle target;
    float score = 0.0f;
    uint8_t occluded = 0;
    float keepTime = 0.0f;
  };

  struct SProfile {
    float wDist, wAngle, wPriority, distFloor, angleFloor, priorityBase, keepThreshold;
    uint8_t sensorAtGun, coneHard, visibility, pad;
  };
  static constexpr int32_t kProfiles = 9;
  static const SProfile kProfileTable[kProfiles];
  static constexpr float kRejected = -99.0f;
  static constexpr int32_t kMaxCapacity = 6;

  virtual ~COrv7Obj_TargetSampler() = default;
  virtual int32_t Sample(CCandidate* pList, int32_t nCapacity, float fDelta);
  virtual int32_t SelectProfile();
  virtual bool Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner);
  virtual float ScoreGeometry(const zylib::Vector4& dir, const zylib::Vector4& pos, COrv7Obj* pObj);
  virtual float Score(const zylib::Vector4& dir, const zylib::Vector4& pos, COrv7ObjBase* pObj);
  virtual float GetVisibility(COrv7ObjBase* pObj);
  virtual float ComputeVisibility(COrv7ObjBase* pObj, float fAngle, float fDistance);
  virtual void GetSensorDirection(zylib::Vector4* pOut);
  virtual void GetSensorPosition(zylib::Vector4* pOut);

  void SetWeaponKind(int32_t nKind);
  const SProfile& GetProfile() const { return kProfileTable[m_nProfile]; }

  int32_t m_nWeaponKind = 6;
  const SArmsLockParams* m_pParams = nullptr;
  float m_fConeAngle = 0.0f;
  float m_fRange = 0.0f;
  int32_t m_nProfile = 0;
  // Half width of the grid area walked around the sensor (the HUD's target search radius).
  float m_fSearchRadius = 15000.0f;

protected:
  // Category 18, 21 or 22: never a candidate.
  static bool IsExcludedCategory(const COrv7ObjBase* pObj);
  static bool OnOtherSide(const COrv7ObjBase* pObj, const COrv7ObjBase* pOwner);
  // Bits 5 or 6 of the ASM state the player's DFM player component carries.
  static bool IsPlayerInAsm(COrv7ObjBase* pPlayer);
};

class COrv7Obj_TargetSamplerDistanceOnly : public COrv7Obj_TargetSampler {
public:
  int32_t SelectProfile() override { return m_nProfile = 6; }
  bool Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) override;
};

class COrv7Obj_TargetSamplerHeliMissile : public COrv7Obj_TargetSampler {
public:
  int32_t SelectProfile() override { return m_nProfile = 5; }
};

class COrv7Obj_TargetSamplerMUGB : public COrv7Obj_TargetSampler {
public:
  int32_t SelectProfile() override { return m_nProfile = 8; }
  bool Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) override;
};

// Objects with an attack order near the owner; the lock-on never chooses it.
class COrv7Obj_TargetSamplerMilitantNpc : public COrv7Obj_TargetSampler {
public:
  int32_t SelectProfile() override { return m_nProfile = 6; }
  bool Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) override;
};

// Guided bomb: the sensor sits at the predicted impact point, looking along the fall.
class COrv7Obj_TargetSamplerGPB : public COrv7Obj_TargetSampler {
public:
  int32_t Sample(CCandidate* pList, int32_t nCapacity, float fDelta) override;
  int32_t SelectProfile() override { return m_nProfile = 7; }
  float Score(const zylib::Vector4& dir, const zylib::Vector4& pos, COrv7ObjBase* pObj) override;
  float ComputeVisibility(COrv7ObjBase* pObj, float fAngle, float fDistance) override;
  void GetSensorDirection(zylib::Vector4* pOut) override;
  void GetSensorPosition(zylib::Vector4* pOut) override;
  // Places the sensor at the predicted impact point, or at the player without one.
  void PlaceSensor();
  zylib::CZyLocator m_sensor;
};

// The bomber's guided bomb: only ASM containers unless the player is in ASM.
class COrv7Obj_TargetSamplerBomberGPB : public COrv7Obj_TargetSamplerGPB {
public:
  int32_t Sample(CCandidate* pList, int32_t nCapacity, float fDelta) override;
  bool Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) override;
  uint8_t m_bInAsm = 0;
};

// The player helicopter's gun: a narrow cone from the gun, or the area around a held target.
class COrv7Obj_TargetSamplerHeliGun : public COrv7Obj_TargetSampler {
public:
  int32_t Sample(CCandidate* pList, int32_t nCapacity, float fDelta) override;
  int32_t SelectProfile() override { return m_nProfile; }
  bool Accept(COrv7ObjBase* pObj, COrv7ObjBase* pOwner) override;
  void GetSensorDirection(zylib::Vector4* pOut) override { *pOut = m_vAim; }
  void GetSensorPosition(zylib::Vector4* pOut) override { *pOut = m_vSensor; }
  // Range, human limit, an unused value and the aim cone of a helicopter's gun.
  static void SetGunParameters(float fRange, float fHumanLimit, float fUnused, float fCone);

  static float s_fAimCone;
  static float s_fGunRange;
  static float s_fHumanLimit;
  zylib::Vector4 m_vAim = {0.0f, 0.0f, 1.0f, 0.0f};
  zylib::Vector4 m_vSensor = {0.0f, 0.0f, 0.0f, 1.0f};
  COrv7ObjHandle m_held;
  // Set while the helicopter holds a gun target (nothing sets it yet).
  uint8_t m_bHolding = 0;
};

// The one instance of each sampler kind.
struct SGlobalTargetSamplers {
  COrv7Obj_TargetSampler base;
  COrv7Obj_TargetSamplerDistanceOnly distanceOnly;
  COrv7Obj_TargetSamplerHeliMissile heliMissile;
  COrv7Obj_TargetSamplerMilitantNpc militantNpc;
  COrv7Obj_TargetSamplerMUGB mugb;
  COrv7Obj_TargetSamplerGPB gpb;
  COrv7Obj_TargetSamplerBomberGPB bomberGpb;
  COrv7Obj_TargetSamplerHeliGun heliGun;
};
SGlobalTargetSamplers& GetTargetSamplers();

}  // namespace ORV
