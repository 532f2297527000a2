#include "game/arms/classes/ArmsClassTable.h"

namespace ORV {
namespace {

using B = EArmsBlockKind;
using F = EArmsFactoryKind;
using R = EArmsResetRule;

constexpr SArmsClassRow kFamily[] = {
    {5, "COrv7Arms_120mm", "120mm", 3, 9, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kStraightBullet, false},
    {3, "COrv7Arms_25mm", "25mm", 3, 3, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kStraightMarkedBullet, false},
    {4, "COrv7Arms_40mm", "40mm", 3, 8, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kStraightBullet, false},
    {8, "COrv7Arms_4AAM", "4AAM", 1, 1, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kMissileFromRest, false},
    {13, "COrv7Arms_4AGM", "4AGM", 1, 11, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {23, "COrv7Arms_4AGMHeli", "4AGM(Heli)", 1, 12, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {9, "COrv7Arms_6AAM", "6AAM", 1, 1, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kZeroLaunchSpeed, false},
    {2, "COrv7Arms_7P62mm", "7.62mm", 3, 10, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kStraightMarkedBullet, false},
    {11, "COrv7Arms_AAM", "AAM", 1, 13, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {25, "COrv7Arms_ADMM", "ADMM", 1, 20, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kMissileFromRest, true},
    {75, "COrv7Arms_AreaHit", "AreaHit", 2, 0, B::kExplosion, F::kNone, B::kExplosion, 1, {0, 0, 0}, R::kPlainCopy, false},
    {14, "COrv7Arms_BDM", "BDM", 1, 15, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {27, "COrv7Arms_CompactBomb", "CompactBomb", 2, 16, B::kBomb, F::kBomb, B::kBomb, 1, {0, 0, 0}, R::kPlainCopy, false},
    {19, "COrv7Arms_ECM", "ECM", 0, 17, B::kECM, F::kECM, B::kECM, 1, {0, 0, 0}, R::kPlainCopy, true},
    {26, "COrv7Arms_EML", "MGP", 3, 19, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kGravityBullet, true},
    {24, "COrv7Arms_EW1", "EW1", 1, 27, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {71, "COrv7Arms_Flare", "FLARE", 5, 14, B::kFlare, F::kFlare, B::kFlare, 1, {0, 0, 0}, R::kPlainCopy, false},
    {72, "COrv7Arms_FlareFighter", "FLARE", 5, 14, B::kFlare, F::kFlare, B::kFlare, 3, {0, 14, 28}, R::kFlareByAirframe, false},
    {17, "COrv7Arms_GPB", "GPB", 2, 7, B::kBomb, F::kBomb, B::kBomb, 2, {0, 18, 0}, R::kBombByAirframe, false},
    {12, "COrv7Arms_LAGM", "LAGM", 1, 1, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {21, "COrv7Arms_MGHeli", "MG(Heli)", 3, 4, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kHelicopterGun, false},
    {74, "COrv7Arms_MGms14", "MG(ms14)", 3, 22, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kStraightBullet, false},
    {1, "COrv7Arms_MGP", "MGP", 3, 18, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kGravityBullet, false},
    {16, "COrv7Arms_MUGB", "MUGB", 2, 6, B::kBomb, F::kBomb, B::kBomb, 1, {0, 0, 0}, R::kPlainCopy, false},
    {62, "COrv7Arms_NpcAAGunGunship", "NPC_AAGUN(Gunship)", 3, 22, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kGunnerGun, false},
    {52, "COrv7Arms_NpcBomber", "NPC Bomber", 2, 25, B::kBomb, F::kBomb, B::kBomb, 1, {0, 0, 0}, R::kNpcBomber, false},
    {28, "COrv7Arms_NpcBullet", "NPC_GUN", 3, 23, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kNpcGunGravity, false},
    {41, "COrv7Arms_NpcBulletHeli", "NPC_GUN(HELI)", 3, 24, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kNpcGunGravity, false},
    {39, "COrv7Arms_NpcCannonHeli", "NPC_CANNON(HELI)", 3, 23, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kNpcGunNoDrop, false},
    {59, "COrv7Arms_NpcChaff", "NPC_CHAFF", 5, 0, B::kFlare, F::kFlare, B::kFlare, 1, {0, 0, 0}, R::kNpcCountermeasure, false},
    {47, "COrv7Arms_NpcCIWS", "NPC_MASSIVE_BULLET", 3, 22, B::kNone, F::kNone, B::kNone, 1, {0, 0, 0}, R::kNone, false},
    {58, "COrv7Arms_NpcFlare", "NPC_FLARE", 5, 30, B::kFlare, F::kFlare, B::kFlare, 1, {0, 0, 0}, R::kNpcCountermeasure, false},
    {50, "COrv7Arms_NpcGroundMissile", "NPC_GROUNDMIS", 4, 21, B::kCannon, F::kCannon, B::kCannon, 1, {0, 0, 0}, R::kNpcCannon, false},
    {51, "COrv7Arms_NpcGroundMissileHeli", "NPC_GROUNDMIS(Heli)", 4, 21, B::kCannon, F::kCannon, B::kCannon, 1, {0, 0, 0}, R::kNpcCannon, false},
    {42, "COrv7Arms_NpcGunAsm", "NPC_GUN(ASM)", 3, 23, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kNpcGunGravity, false},
    {37, "COrv7Arms_NpcGunGround", "NPC_GUN(GR)", 3, 23, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kNpcGunGravity, false},
    {44, "COrv7Arms_NpcGunGunner", "NPC_GUN(Gunner)", 3, 23, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kGunnerGun, false},
    {61, "COrv7Arms_NpcGunGunship", "NPC_GUN(Gunship)", 3, 0, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kGunnerGun, false},
    {35, "COrv7Arms_NpcHSAM", "NPC_HSAM", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kGunnerMissile, false},
    {36, "COrv7Arms_NpcHSAMHeli", "NPC_HSAM(Heli)", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kNpcMissile, false},
    {53, "COrv7Arms_NpcICBM", "NPC_ICBM", 0, 0, B::kNone, F::kNone, B::kNone, 1, {0, 0, 0}, R::kNone, false},
    {46, "COrv7Arms_NpcMassiveBullet", "NPC_MASSIVE_BULLET", 3, 35, B::kNone, F::kNone, B::kNone, 1, {0, 0, 0}, R::kNone, false},
};

// The rest of the family, in type order.
constexpr SArmsClassRow kOthers[] = {
    {0, "COrv7Arms_PlayerBullet", "COrv7Arms_PlayerBullet", 3, 3, B::kBullet, F::kBullet, B::kBullet, 2, {0, 24, 0}, R::kPlainCopy, false},
    {6, "COrv7Arms_PlayerMissile", "COrv7Arms_PlayerMissile", 1, 1, B::kMissile, F::kMissile, B::kMissile, 2, {0, 34, 0}, R::kPlainCopy, false},
    {7, "COrv7Arms_QAAM", "COrv7Arms_QAAM", 1, 1, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {10, "COrv7Arms_SAAM", "COrv7Arms_SAAM", 1, 1, B::kMissile, F::kMissile, B::kMissile, 2, {0, 38, 0}, R::kPlainCopy, false},
    {15, "COrv7Arms_UGB", "COrv7Arms_UGB", 2, 5, B::kBomb, F::kBomb, B::kBomb, 2, {0, 18, 0}, R::kPlainCopy, false},
    {18, "COrv7Arms_RCL", "COrv7Arms_RCL", 1, 20, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {22, "COrv7Arms_RCLHeli", "COrv7Arms_RCLHeli", 1, 2, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {29, "COrv7Arms_NpcMissile", "COrv7Arms_NpcMissile", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kNpcMissileMode, false},
    {30, "COrv7Arms_NpcVLS", "COrv7Arms_NpcVLS", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {31, "COrv7Arms_NpcRPG", "COrv7Arms_NpcRPG", 1, 26, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {32, "COrv7Arms_NpcRPGGunner", "COrv7Arms_NpcRPGGunner", 1, 26, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {33, "COrv7Arms_NpcRifle", "COrv7Arms_NpcRifle", 3, 22, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kPlainCopy, false},
    {34, "COrv7Arms_NpcRifleGunner", "COrv7Arms_NpcRifleGunner", 3, 29, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kPlainCopy, false},
    {38, "COrv7Arms_NpcMissileGround", "COrv7Arms_NpcMissileGround", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {40, "COrv7Arms_NpcMissileHeli", "COrv7Arms_NpcMissileHeli", 1, 33, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {43, "COrv7Arms_NpcMissileAsm", "COrv7Arms_NpcMissileAsm", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {45, "COrv7Arms_NpcTankCannonHeli", "COrv7Arms_NpcTankCannonHeli", 3, 31, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kPlainCopy, false},
    {48, "COrv7Arms_NpcShipCannon", "COrv7Arms_NpcShipCannon", 1, 36, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {49, "COrv7Arms_NpcTankCannon", "COrv7Arms_NpcTankCannon", 4, 31, B::kCannon, F::kCannon, B::kCannon, 1, {0, 0, 0}, R::kPlainCopy, false},
    {54, "COrv7Arms_NpcRCLGunner", "COrv7Arms_NpcRCLGunner", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {55, "COrv7Arms_NpcSAMGunner", "COrv7Arms_NpcSAMGunner", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {56, "COrv7Arms_NpcMortarGunner", "COrv7Arms_NpcMortarGunner", 4, 21, B::kCannon, F::kCannon, B::kCannon, 1, {0, 0, 0}, R::kPlainCopy, false},
    {57, "COrv7Arms_NpcRCLHeli", "COrv7Arms_NpcRCLHeli", 1, 32, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {60, "COrv7Arms_NpcTwister", "COrv7Arms_NpcTwister", 0, 0, B::kExplosion, F::kNone, B::kExplosion, 1, {0, 0, 0}, R::kPlainCopy, false},
    {63, "COrv7Arms_NpcSAMGunship", "COrv7Arms_NpcSAMGunship", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {64, "COrv7Arms_NpcRPGGunship", "COrv7Arms_NpcRPGGunship", 1, 26, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {65, "COrv7Arms_NpcRifleGunship", "COrv7Arms_NpcRifleGunship", 3, 0, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kPlainCopy, false},
};

struct STable {
  const SArmsClassRow* apRows[76] = {};
  SArmsParamArea aAreas[76];
  bool abArea[76] = {};
  STable() {
    for (const SArmsClassRow& r : kFamily) apRows[r.nType] = &r;
    for (const SArmsClassRow& r : kOthers) apRows[r.nType] = &r;
    ResetAreas();
  }
  void ResetAreas() {
    for (int32_t i = 0; i < 76; ++i) {
      const SArmsClassRow* r = apRows[i];
      abArea[i] = r && r->eBlock != B::kNone;
      if (abArea[i]) InitArmsParamArea(&aAreas[i], r->eBlock, r->nBlocks, r->anBlockWord);
    }
  }
};
STable& Table() {
  static STable s_table;
  return s_table;
}

}  // namespace

const SArmsClassRow* GetArmsClassRow(int32_t nType) {
  return nType >= 0 && nType < 76 ? Table().apRows[nType] : nullptr;
}

const SArmsClassRow* GetArmsFamilyRows(int32_t* pnCount) {
  if (pnCount) *pnCount = static_cast<int32_t>(sizeof kFamily / sizeof kFamily[0]);
  return kFamily;
}

SArmsParamArea* GetArmsParamArea(int32_t nType) {
  if (nType < 0 || nType >= 76 || !Table().abArea[nType]) return nullptr;
  return &Table().aAreas[nType];
}

void ResetArmsParamAreas() {
  Table().ResetAreas();
  SetArmsDropValue(9.8f);
}

}  // namespace ORV
