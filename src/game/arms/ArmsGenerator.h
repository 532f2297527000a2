// The launcher kinds and the two factories. The kinds' own firing patterns belong to the weapon
// class family (not built): every kind keeps its shot and, when the shot is this machine's,
// spawns one projectile per target (at least one) at its first update and finishes.
#pragma once
#include <cstdint>

#include "game/arms/ArmsManager.h"

namespace ORV {
class COrv7Arms;
}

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

class COrv7ArmsGeneratorBase : public COrv7ArmsGenerator {
public:
  void Setup(const COrv7ArmsLaunchInfo& shot, void* pEquipment) override;
  void Update(float fDelta) override;
  bool IsFinished() const override { return m_bDone != 0 || (m_uFlags & 0x2u) != 0; }

  COrv7ArmsLaunchInfo m_shot;
  void* m_pEquipment = nullptr;
  uint8_t m_bDone = 0;
};
class COrv7ArmsGenerator_Oneshot : public COrv7ArmsGeneratorBase {};
class COrv7ArmsGenerator_PlayerBullet : public COrv7ArmsGeneratorBase {};
class COrv7ArmsGenerator_RCL : public COrv7ArmsGeneratorBase {};
class COrv7ArmsGenerator_XMA : public COrv7ArmsGeneratorBase {};
class COrv7ArmsGenerator_Bomb : public COrv7ArmsGeneratorBase {};
class COrv7ArmsGenerator_GatlingGun : public COrv7ArmsGeneratorBase {};
class COrv7ArmsGenerator_Flare : public COrv7ArmsGeneratorBase {};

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
// Builds a weapon of the type in the storage (a weapon block); null for a type without a class.
COrv7Arms* ConstructArms(int32_t nType, void* pStorage);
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
// distance and lock factor (0 and 1 until a record is applied).
struct SArmsGeneralTuning {
  float fMinLockDistance = 0.0f;
  float fLockFactor = 1.0f;
};
SArmsGeneralTuning& GetArmsGeneralTuning();
