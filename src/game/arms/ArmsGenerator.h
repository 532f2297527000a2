// The launcher kinds and the two factories.
#pragma once
#include <cstdint>

#include "game/arms/ArmsManager.h"

namespace ORV {
class COrv7Arms;
class COrv7ObjBase;
}
class COrv7ObjEquipment;

enum EArmsGeneratorKind : int32_t {
  kGeneratorOneshot = 0,
  kGeneratorPlayerBullet = 1,
  kGeneratorRCL = 2,
  kGeneratorXMA = 3,
  kGeneratorBomb = 4,
  kGeneratorGatlingGun = 5,
  kGeneratorFlare = 6,
  kGeneratorKindCount = 7,
};

// The launcher kind for a weapon type (the kind a shot with kind -1 gets).
int32_t GetGeneratorKindForType(int32_t nWeaponType);
// The weapon type of an equipment kind.
int32_t GetArmsTypeForEquipKind(int32_t nKind);

// A launcher: the shot it was made for, its firing equipment (an equipment slot, or null) and
// the timing fields its kind uses. Update ticks it: without a shooter, or once the shooter is
// dead, it deactivates; else the kind's Step runs.
class COrv7ArmsGeneratorBase : public COrv7ArmsGenerator {
public:
  void Setup(const COrv7ArmsLaunchInfo& shot, void* pEquipment) override;
  void Update(float fDelta) override;
  // Called by Setup with the copied shot.
  virtual void Reset() {}
  virtual void Step(float /*fDelta*/, ORV::COrv7ObjBase* /*pShooter*/) {}
  COrv7ObjEquipment* GetEquipment() const { return static_cast<COrv7ObjEquipment*>(m_pEquipment); }

  COrv7ArmsLaunchInfo m_shot;
  void* m_pEquipment = nullptr;
  float m_fElapsed = 0.0f;
  float m_fInterval = 0.0f;
  float m_fTimer = 0.0f;
  int32_t m_nCount = 0;
  float m_fStopTimer = 0.0f;

protected:
  // The salvo count: the shot's target count, at least one.
  int32_t SalvoCount() const;
  bool IsPlayerWithEquipment(const ORV::COrv7ObjBase* pShooter) const;
  // The pose of an equipment launcher (the shot's pose without a slot or when it has none).
  void LauncherPose(int32_t nLauncher, zylib::CZyLocator* pOut) const;
  // Launcher (first + n) of the slot's launchers; 0 when the slot has none.
  int32_t RotatingLauncher(int32_t n) const;
  // Projectile n of the shot from the pose in the launch mode (0: the request's); a launcher of a received record
  // or in replay spawns nothing. bInvert turns the serial bit-inverted (gun shots). Each weapon
  // spawned, tracers aside, is reported to the slot; nLauncher (when not -1) is the slot's
  // launcher it left, carried by the weapon instead of the request's launch index. The launch
  // record's muzzle index is nMuzzle, or that launcher when nMuzzle is -1 (0 without either).
  ORV::COrv7Arms* Spawn(int32_t n, const zylib::CZyLocator& pose, uint8_t uMode, float fDamage = 1.0f,
                        bool bInvert = false, const zylib::Vector4* pVelocity = nullptr, int32_t nLauncher = -1,
                        int32_t nMuzzle = -1);
};

// A single shot after the shot's delay (its launcher value); in DFM the NPC missiles of types 30
// and 43 wait the tuned one-shot value instead.
class COrv7ArmsGenerator_Oneshot : public COrv7ArmsGeneratorBase {
public:
  void Reset() override;
  void Step(float fDelta, ORV::COrv7ObjBase* pShooter) override;
};
// The gun while the trigger is held: a shot (two for the twin gun) each fire interval.
class COrv7ArmsGenerator_PlayerBullet : public COrv7ArmsGeneratorBase {
public:
  void Reset() override;
  void Step(float fDelta, ORV::COrv7ObjBase* pShooter) override;
};
// A rocket ripple: one shot each 0.2 s until the salvo is out.
class COrv7ArmsGenerator_RCL : public COrv7ArmsGeneratorBase {
public:
  void Reset() override;
  bool IsFinished() const override { return m_nCount >= SalvoCount(); }
  void Step(float fDelta, ORV::COrv7ObjBase* pShooter) override;
};
// A missile salvo: one missile each frame until the salvo is out.
class COrv7ArmsGenerator_XMA : public COrv7ArmsGenerator_RCL {
public:
  void Reset() override;
};
// A bomb string: one bomb each string interval; the stop request ends it after half an interval.
class COrv7ArmsGenerator_Bomb : public COrv7ArmsGeneratorBase {
public:
  void Reset() override;
  bool IsFinished() const override { return m_nCount == SalvoCount(); }
  void Step(float fDelta, ORV::COrv7ObjBase* pShooter) override;
};
// The gatling gun: each fire interval a hit-scan shot from the sight and a tracer from the muzzle.
class COrv7ArmsGenerator_GatlingGun : public COrv7ArmsGeneratorBase {
public:
  void Reset() override;
  void Step(float fDelta, ORV::COrv7ObjBase* pShooter) override;
};
// A flare salvo: one flare each 0.2 s, ejected with a small random yaw.
class COrv7ArmsGenerator_Flare : public COrv7ArmsGeneratorBase {
public:
  void Reset() override;
  bool IsFinished() const override { return m_nCount >= SalvoCount(); }
  void Step(float fDelta, ORV::COrv7ObjBase* pShooter) override;
};

// The launchers' tuned values: the bomb string interval of weapon type 16 (0 until set).
struct SArmsGeneratorTuning {
  float fBombInterval = 0.0f;
};
SArmsGeneratorTuning& GetArmsGeneratorTuning();
// The yaw in degrees a flare of the seed is ejected with (within +-15).
float GetFlareEjectYaw(uint32_t uSeed);

class COrv7ArmsFactory {
public:
  virtual ~COrv7ArmsFactory() = default;
  virtual ORV::COrv7Arms* Create(const COrv7ArmsSpawnInfo& spawn) = 0;
};
class COrv7ArmsGeneratorFactory {
public:
  virtual ~COrv7ArmsGeneratorFactory() = default;
  virtual COrv7ArmsGenerator* Create(const COrv7ArmsLaunchInfo& shot) = 0;
};

// A weapon of the record's type in one of the manager's blocks; null without a class or block.
class COrv7ArmsFactory_Sender : public COrv7ArmsFactory {
public:
  explicit COrv7ArmsFactory_Sender(COrv7ArmsManager* pManager) : m_pManager(pManager) {}
  ORV::COrv7Arms* Create(const COrv7ArmsSpawnInfo& spawn) override;
  COrv7ArmsManager* m_pManager;
};
// A launcher of the shot's kind in one of the manager's launcher blocks; null for weapon type
// -1, a kind outside 0..6 or no free block.
class COrv7ArmsGeneratorFactory_Sender : public COrv7ArmsGeneratorFactory {
public:
  explicit COrv7ArmsGeneratorFactory_Sender(COrv7ArmsManager* pManager) : m_pManager(pManager) {}
  COrv7ArmsGenerator* Create(const COrv7ArmsLaunchInfo& shot) override;
  COrv7ArmsManager* m_pManager;
};

namespace ORV {
// Builds a weapon of the type in the storage (a weapon block) around the state block (may be
// null: no state record); null for a type without a class.
COrv7Arms* ConstructArms(int32_t nType, void* pStorage, void* pStateBlock = nullptr);
// The area-hit class's 56-byte parameter block (14 words).
struct SAreaHitParams {
  uint32_t auWords[14];
};
SAreaHitParams& GetAreaHitParams();
// The damage word of a weapon type's default parameter block (0 for the types without one).
float GetArmsBaseDamage(int32_t nType);
void SetArmsBaseDamage(int32_t nType, float fDamage);
}  // namespace ORV

// The general weapon tuning the prediction reads: the player-side tuning's minimum lock
// distance and lock factor (0 and 1 until a record is applied); the radar's tracked-weapon
// circle radius (metres).
struct SArmsGeneralTuning {
  float fMinLockDistance = 0.0f;
  float fLockFactor = 1.0f;
  float fTrackedRadius = 100.0f;
};
SArmsGeneralTuning& GetArmsGeneralTuning();
