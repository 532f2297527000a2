// Default parameter blocks of the weapon classes: the seven layouts with their generic
// defaults, the parameter area a class owns (its first block and the further ones), the
// global drop value, and the reset rules a launch applies to a projectile's copy.
#pragma once
#include <cstdint>

#include "game/object/core/ArmsWeaponRecord.h"

namespace ORV {

enum class EArmsBlockKind : uint8_t { kNone, kBullet, kMissile, kBomb, kFlare, kCannon, kECM, kExplosion, kVlsMissile };

inline constexpr int32_t kBulletBlockWords = 23;
inline constexpr int32_t kMissileBlockWords = 33;
inline constexpr int32_t kBombBlockWords = 18;
inline constexpr int32_t kFlareBlockWords = 14;
inline constexpr int32_t kCannonBlockWords = 11;
inline constexpr int32_t kEcmBlockWords = 8;
inline constexpr int32_t kExplosionBlockWords = 14;
// The missile block and two more words (kick decay time, kick turn rate).
inline constexpr int32_t kVlsBlockWords = 35;
// The largest parameter area of any class, and the largest single block.
inline constexpr int32_t kArmsParamAreaWords = 72;
inline constexpr int32_t kArmsMaxBlockWords = kVlsBlockWords;

inline constexpr float kKmhToMs = 0.2777778f;
inline constexpr float kDegToRad = 0.017453292f;

// Words of one block of the kind (0 for none).
int32_t GetArmsBlockWords(EArmsBlockKind eKind);
// Writes the kind's generic defaults over its words.
void FillArmsDefaultBlock(EArmsBlockKind eKind, uint32_t* pWords);

float ArmsWordFloat(const uint32_t* pWords, int32_t nWord);
void SetArmsWordFloat(uint32_t* pWords, int32_t nWord, float f);
uint8_t ArmsByte(const uint32_t* pWords, int32_t nByte);
void SetArmsByte(uint32_t* pWords, int32_t nByte, uint8_t u);

// A class's parameter area: its blocks of one kind at the given word offsets.
struct SArmsParamArea {
  uint32_t auWords[kArmsParamAreaWords];
  EArmsBlockKind eKind;
  int32_t nBlocks;
  int32_t anBlockWord[3];
  int32_t nWords;
  // The block's words (block 0 for an index outside the area).
  uint32_t* Block(int32_t nIndex);
  const uint32_t* Block(int32_t nIndex) const;
  // Every block back to its defaults; the words between blocks to 0.
  void Reset();
};
// An area of one block, or of blocks at the given word offsets (the first at 0).
void InitArmsParamArea(SArmsParamArea* pArea, EArmsBlockKind eKind, int32_t nBlocks = 1,
                       const int32_t* pnBlockWords = nullptr);

// Writes f over the word when it is finite; false (the word kept) when it is not.
bool SetArmsWordFinite(uint32_t* pWords, int32_t nWord, float f);

// The drop value the gravity rules use; 9.8 until the NPC tuning sets it.
float GetArmsDropValue();
void SetArmsDropValue(float f);

enum class EArmsResetRule : uint8_t {
  kNone, kPlainCopy, kStraightBullet, kStraightMarkedBullet, kGravityBullet, kMissileFromRest,
  kZeroLaunchSpeed, kFlareByAirframe, kBombByAirframe, kHelicopterGun, kNpcGunGravity, kNpcGunNoDrop,
  kGunnerGun, kGunnerMissile, kNpcMissile, kNpcMissileMode, kNpcCannon, kNpcCountermeasure, kNpcBomber,
  kBulletByDfm, kMissileByDfm, kBombByCategory, kNpcRifle, kGunnerRifle, kGunshipRifle, kGunnerSam,
  kGunnerMortar, kNpcRclHeli, kNpcMissileAsm
};

// The owner's gunner component values.
struct SArmsGunnerValues {
  float fSpread = 0.0f;
  float fDamage = 0.0f;
  uint8_t uFlagA = 0;
  uint8_t uFlagB = 0;
};

// What the reset rules read of the shooter and the play.
struct SArmsOwnerData {
  bool bHasOwner = false;
  bool bPlayer = false;
  bool bBot = false;
  bool bSupport = false;
  bool bAuthority = true;  // offline, or the host of an online game
  int32_t nAirframeClass = 0;
  int32_t nUnitId = 0;
  int32_t nMemberIndex = 0;
  int32_t nShotSerial = 0;
  const SArmsWeaponRecord* pRecord = nullptr;
  const SArmsGunnerValues* pGunner = nullptr;
  // The mission's two optional values of the helicopter gun (used when above 0).
  float fHeliGunSpread = 0.0f;
  float fHeliGunValue = 0.0f;
  // The shooter's object category (5 helicopter).
  int32_t nCategory = 0;
  // The shooter, or the weapon's target, is the local player in DFM.
  bool bLocalPlayerInDfm = false;
  bool bTargetLocalPlayerInDfm = false;
  // The current mission's information gives kind 5.
  bool bMissionKind5 = false;
};

// What a rule does beyond the copy: a start offset to move the projectile by and object flag
// bits to set or clear.
struct SArmsResetResult {
  bool bMove = false;
  float afOffset[3] = {0.0f, 0.0f, 0.0f};
  // A missile's aim offset relative to its target.
  bool bAimOffset = false;
  float afAimOffset[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t uSetFlags = 0;
  uint32_t uClearFlags = 0;
};

// The block index a rule copies for the owner's airframe class.
int32_t ChooseArmsBlock(EArmsResetRule eRule, int32_t nAirframeClass);
// Copies the chosen block of the area over pCopy (at least kArmsMaxBlockWords words), then
// applies the rule. Answers the words copied.
int32_t ApplyArmsReset(EArmsResetRule eRule, const SArmsParamArea& area, const SArmsOwnerData& owner,
                       uint32_t* pCopy, SArmsResetResult* pResult);

// The missile derivation from an NPC weapon record over a missile block copy. Every word it
// writes stays finite: a value that is not keeps the copy's word; a zero speed or acceleration
// keeps the copy's lifetime.
void DeriveNpcMissileParams(const SArmsWeaponRecord& record, uint32_t* pCopy);
// The bullet derivation from an NPC weapon record over a bullet block copy (word 8 too unless
// bSkipLifetime); a zero speed keeps the copy's range time and lifetime.
void DeriveNpcBulletParams(const SArmsWeaponRecord& record, uint32_t* pCopy, bool bSkipLifetime = false);
// The cannon derivation from an NPC weapon record over a cannon block copy.
void DeriveNpcCannonParams(const SArmsWeaponRecord& record, uint32_t* pCopy);

}  // namespace ORV
