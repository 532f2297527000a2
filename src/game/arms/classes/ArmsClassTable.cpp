/*
 * Maps each weapon type number to its constant class row and, where the row has a parameter block,
 * to a writable parameter area. Two row lists feed one table, built on first use and indexed
 * directly by type, so lookups need no search. The setters change words in that shared table, and
 * everyone who holds an area pointer sees the change. ResetArmsParamAreas initialises the areas
 * again in place, so script values such as the RPG settings have to be applied after it.
 */
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsOwnKinds.h"

#include <cmath>
#include <initializer_list>

namespace ORV {
namespace {

using B = EArmsBlockKind;
using F = EArmsFactoryKind;
using R = EArmsResetRule;

// Row order has no effect on lookup, because the table is indexed by the first field, the type.
// That field must be unique across both lists and below 76. The label is no key: types 1 and 26
// share "MGP", 71 and 72 share "FLARE", and 46 and 47 share "NPC_MASSIVE_BULLET". The number after
// the block kinds is the block count, followed by the start word of each block: type 72 has three,
// at words 0, 14 and 28, while unused entries stay 0.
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

// The rest of the family, in type order (the VLS and ship-cannon set-ups beyond the copy are
// those kinds' own code).
constexpr SArmsClassRow kOthers[] = {
    {0, "COrv7Arms_PlayerBullet", "MG", 3, 3, B::kBullet, F::kBullet, B::kBullet, 2, {0, 24, 0}, R::kBulletByDfm, false},
    {6, "COrv7Arms_PlayerMissile", "MSL", 1, 1, B::kMissile, F::kMissile, B::kMissile, 2, {0, 34, 0}, R::kMissileByDfm, false},
    {7, "COrv7Arms_QAAM", "QAAM", 1, 1, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {10, "COrv7Arms_SAAM", "SAAM", 1, 1, B::kMissile, F::kMissile, B::kMissile, 2, {0, 38, 0}, R::kPlainCopy, false},
    {15, "COrv7Arms_UGB", "UGB", 2, 5, B::kBomb, F::kBomb, B::kBomb, 2, {0, 18, 0}, R::kBombByCategory, false},
    {18, "COrv7Arms_RCL", "RCL", 1, 20, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {22, "COrv7Arms_RCLHeli", "RCL(Heli)", 1, 2, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {29, "COrv7Arms_NpcMissile", "NPC_MSL", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kNpcMissileMode, false},
    {30, "COrv7Arms_NpcVLS", "NPC_VLS", 1, 21, B::kVlsMissile, F::kMissile, B::kVlsMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {31, "COrv7Arms_NpcRPG", "NPC_RPG", 1, 26, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kNpcMissile, false},
    {32, "COrv7Arms_NpcRPGGunner", "NPC_RPG(Gunner)", 1, 26, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kGunnerMissile, false},
    {33, "COrv7Arms_NpcRifle", "NPC_RIFLE", 3, 22, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kNpcRifle, false},
    {34, "COrv7Arms_NpcRifleGunner", "NPC_RIFLE(Gunner)", 3, 29, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kGunnerRifle, false},
    {38, "COrv7Arms_NpcMissileGround", "NPC_MSL(GR)", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kNpcMissile, false},
    {40, "COrv7Arms_NpcMissileHeli", "NPC_MSL(HELI)", 1, 33, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kNpcMissile, false},
    {43, "COrv7Arms_NpcMissileAsm", "NPC_MSL(ASM)", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kNpcMissileAsm, false},
    {45, "COrv7Arms_NpcTankCannonHeli", "NPC_TANKCANNON(HELI)", 3, 31, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kNpcGunGravity, false},
    {48, "COrv7Arms_NpcShipCannon", "NPC_SHIP_CANNON", 1, 36, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kPlainCopy, false},
    {49, "COrv7Arms_NpcTankCannon", "NPC_TANKCANNON", 4, 31, B::kCannon, F::kCannon, B::kCannon, 1, {0, 0, 0}, R::kNpcCannon, false},
    {54, "COrv7Arms_NpcRCLGunner", "NPC_RCL(Gunner)", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kGunnerMissile, false},
    {55, "COrv7Arms_NpcSAMGunner", "NPC_SAM(Gunner)", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kGunnerSam, false},
    {56, "COrv7Arms_NpcMortarGunner", "NPC_MORTAR(Gunner)", 4, 21, B::kCannon, F::kCannon, B::kCannon, 1, {0, 0, 0}, R::kGunnerMortar, false},
    {57, "COrv7Arms_NpcRCLHeli", "NPC_RCL(Heli)", 1, 32, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kNpcRclHeli, false},
    {60, "COrv7Arms_NpcTwister", "NPC_TWISTER", 0, 0, B::kNone, F::kNone, B::kNone, 1, {0, 0, 0}, R::kNone, false},
    {63, "COrv7Arms_NpcSAMGunship", "NPC_SAM(Gunship)", 1, 21, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kGunnerMissile, false},
    {64, "COrv7Arms_NpcRPGGunship", "NPC_RPG(Gunship)", 1, 26, B::kMissile, F::kMissile, B::kMissile, 1, {0, 0, 0}, R::kGunnerMissile, false},
    {65, "COrv7Arms_NpcRifleGunship", "NPC_RIFLE(Gunship)", 3, 0, B::kBullet, F::kBullet, B::kBullet, 1, {0, 0, 0}, R::kGunshipRifle, false},
};

// The arrays are indexed by type from 0 to 75. The size 76 is repeated in the loop and in the
// range checks of the lookups, so a higher type number means changing all of them together.
struct STable {
  const SArmsClassRow* apRows[76] = {};
  SArmsParamArea aAreas[76];
  bool abArea[76] = {};
  // The rows go in before ResetAreas, which reads them to choose each area's layout. Types 20, 66
  // to 70 and 73 are in neither list and keep a null row. If a type were listed twice, the later
  // row would win without notice, and kOthers is read last.
  STable() {
    for (const SArmsClassRow& r : kFamily) apRows[r.nType] = &r;
    for (const SArmsClassRow& r : kOthers) apRows[r.nType] = &r;
    ResetAreas();
  }
  // Works on the existing areas, so pointers handed out earlier stay valid while the contents
  // change under them. A type with a row but block kind kNone (46, 47, 53 and 60) gets no area and
  // its slot is left alone.
  void ResetAreas() {
    for (int32_t i = 0; i < 76; ++i) {
      const SArmsClassRow* r = apRows[i];
      abArea[i] = r && r->eBlock != B::kNone;
      if (abArea[i]) InitArmsParamArea(&aAreas[i], r->eBlock, r->nBlocks, r->anBlockWord);
    }
    // The two cone records of the SAAM (planes, helicopters) after its main record.
    for (int32_t nWord : {kSaamConeWord, kSaamConeWord + 2}) {
      // Written after the loop, since the loop initialises area 10 as a whole. Each record is two
      // words, an angle of 0.08726646 radians (5 degrees) and then 250, so the two records fill
      // four words in a row.
      SetArmsWordFloat(aAreas[10].auWords, nWord, 0.08726646f);
      SetArmsWordFloat(aAreas[10].auWords, nWord + 1, 250.0f);
    }
  }
};
// The static is constructed on the first call, so code that runs during start-up can use it
// whatever the initialisation order of the files. Later reads and writes of the areas take no
// lock.
STable& Table() {
  static STable s_table;
  return s_table;
}

}  // namespace

// Writes word 18, the missile block's damage, for type 32 only; the other RPG types 31 and 64 keep
// theirs. NaN or infinity returns false and leaves the old value, but zero and negative values are
// accepted.
bool SetRPGPower(float fDamage) {
  if (!std::isfinite(fDamage)) return false;
  SetArmsWordFloat(Table().aAreas[32].auWords, 18, fDamage);
  return true;
}

// Converts both values and checks them before writing either, so a bad one leaves speed and
// acceleration unchanged. They go to words 6 (initial speed) and 8 (acceleration) of type 32; the
// maximum speed in word 7 is not touched.
bool SetRpgParameter(float fSpeedKmh, float fAccelerationKmh) {
  const float fSpeed = fSpeedKmh * kKmhToMs;
  const float fAcceleration = fAccelerationKmh * kKmhToMs;
  if (!std::isfinite(fSpeed) || !std::isfinite(fAcceleration)) return false;
  SetArmsWordFloat(Table().aAreas[32].auWords, 6, fSpeed);
  SetArmsWordFloat(Table().aAreas[32].auWords, 8, fAcceleration);
  return true;
}

// Folds variants of a weapon into one script code: rifle types 33, 34 and 65 all give 1, and RPG
// types 31, 32 and 64 all give 2. Any unlisted type, negative or out of range included, gives 0,
// so 0 cannot serve as a real code.
int32_t GetArmsScriptType(int32_t nType) {
  switch (nType) {
    case 33: case 34: case 65: return 1;
    case 31: case 32: case 64: return 2;
    case 35: case 36: return 3;
    case 55: case 63: return 4;
    case 44: case 61: return 5;
    case 54: return 6;
    case 56: return 7;
    case 62: return 8;
    default: return 0;
  }
}

// Null for a number out of range and for the gaps in the numbering. A row alone does not promise
// parameters: type 53 has a row, yet GetArmsParamArea returns null for it.
const SArmsClassRow* GetArmsClassRow(int32_t nType) {
  return nType >= 0 && nType < 76 ? Table().apRows[nType] : nullptr;
}

// Covers the first list only, 42 rows, so types from kOthers such as 0 or 6 are not among them.
// The array has no end marker; a caller passing a null count must get the length some other way.
const SArmsClassRow* GetArmsFamilyRows(int32_t* pnCount) {
  if (pnCount) *pnCount = static_cast<int32_t>(sizeof kFamily / sizeof kFamily[0]);
  return kFamily;
}

// The range test comes first because abArea is indexed by the same number. The result points into
// the shared table, not to a copy, so a write changes the parameters for every user of that type.
SArmsParamArea* GetArmsParamArea(int32_t nType) {
  if (nType < 0 || nType >= 76 || !Table().abArea[nType]) return nullptr;
  return &Table().aAreas[nType];
}

// The ship cannon burst and the drop value are kept outside the table, so resetting the areas
// alone would leave earlier changes to them in force. The class rows are constant and need no
// reset.
void ResetArmsParamAreas() {
  Table().ResetAreas();
  ResetArmsShipCannonBurst();
  SetArmsDropValue(9.8f);
}

}  // namespace ORV
