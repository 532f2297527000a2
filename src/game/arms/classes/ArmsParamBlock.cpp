/*
 * Builds the parameter words a projectile is launched with. A class's area holds one to three
 * default blocks of one kind; at launch ApplyArmsReset picks a block by the shooter, copies it and
 * overwrites words from the rule, the NPC weapon record or the gunner values, so the area itself
 * stays as tuned. Words are raw 32-bit cells that hold floats, integers or packed bytes, and from
 * word 6 on a word's meaning depends on the kind: a rule must be paired with an area of the layout
 * it writes. The drop value and the two rifle generators are shared by the whole program.
 */
#include "game/arms/classes/ArmsParamBlock.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/math/Random.h"

namespace ORV {
namespace {

// Read when a gravity rule runs, so a change reaches later resets but not the 9.8 already written
// into default blocks.
float g_fDropValue = 9.8f;

// Copies the bit pattern; a plain conversion would turn 1.0f into the integer 1 instead of
// 0x3F800000.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}
// The first argument lands in the low bits, the order ArmsByte and SetArmsByte count in: Bytes(0,
// 0, 1, 0) in word 22 makes byte 90 (22 * 4 + 2) equal 1.
uint32_t Bytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return uint32_t{a} | (uint32_t{b} << 8) | (uint32_t{c} << 16) | (uint32_t{d} << 24);
}

void FillHead(uint32_t* p) {
  p[0] = Bytes(0, 4, 3, 0);
  p[1] = 0;
  p[2] = Bits(0.5235988f);
  p[3] = Bits(0.2f);
  p[4] = Bits(0.2f);
  p[5] = Bits(0.0f);
}
void FillFloats(uint32_t* p, int32_t nFirst, std::initializer_list<float> values) {
  for (float f : values) p[nFirst++] = Bits(f);
}

// Flight time to a range from start speed S, accelerating by A up to top speed T: the larger
// root of A/2 t^2 + S t - R = 0, or, when top speed comes first, that time plus the rest at T.
// Only a positive A and T give a time, and only a finite one is written.
bool FillMissileFlightTime(uint32_t* p, float fRange) {
  const float fS = ArmsWordFloat(p, 6);
  const float fT = ArmsWordFloat(p, 7);
  const float fA = ArmsWordFloat(p, 8);
  // The negated comparisons also turn away NaN, which would pass a plain "<= 0" test. On failure
  // word 10 keeps the lifetime it had.
  if (!(fA > 0.0f) || !(fT > 0.0f) || !std::isfinite(fA) || !std::isfinite(fT)) return false;
  const float fDisc = fS * fS + 2.0f * fA * fRange;
  if (!(fDisc >= 0.0f)) return false;
  float fTime = (-fS + std::sqrt(fDisc)) / fA;
  const float fP = (fT - fS) / fA;
  // With the default missile (83.3 m/s start, 1250 top, 222.2 acceleration) and a range of 5000,
  // top speed comes after 5.25 s and 3500 m; the other 1500 m take 1.2 s, 6.45 s in total.
  if (fP > 0.0f && fP < fTime) fTime = fP + (fRange - (fA * 0.5f * fP + fS) * fP) / fT;
  return SetArmsWordFinite(p, 10, fTime);
}

}  // namespace

int32_t GetArmsBlockWords(EArmsBlockKind eKind) {
  switch (eKind) {
    case EArmsBlockKind::kBullet: return kBulletBlockWords;
    case EArmsBlockKind::kMissile: return kMissileBlockWords;
    case EArmsBlockKind::kBomb: return kBombBlockWords;
    case EArmsBlockKind::kFlare: return kFlareBlockWords;
    case EArmsBlockKind::kCannon: return kCannonBlockWords;
    case EArmsBlockKind::kECM: return kEcmBlockWords;
    case EArmsBlockKind::kExplosion: return kExplosionBlockWords;
    case EArmsBlockKind::kVlsMissile: return kVlsBlockWords;
    default: return 0;
  }
}

void FillArmsDefaultBlock(EArmsBlockKind eKind, uint32_t* p) {
  const int32_t nWords = GetArmsBlockWords(eKind);
  if (nWords == 0) return;
  // Clears first because the lists below need not reach the end of a block: the last two words of
  // a kVlsMissile block get their 0 from here.
  std::memset(p, 0, sizeof(uint32_t) * static_cast<size_t>(nWords));
  FillHead(p);
  switch (eKind) {
    case EArmsBlockKind::kBullet:
      FillFloats(p, 6, {416.6667f, 3.0f, 6.0f, 50.0f, 16.0f, 0.5f, 0.003490658f, 9.8f, 0.0f, 0.0f,
                        8.0f, 6.0f, 8.0f, 6.0f, 0.0f, 0.5f});
      p[22] = Bytes(0, 0, 1, 0);
      break;
    case EArmsBlockKind::kMissile:
    case EArmsBlockKind::kVlsMissile:
      FillFloats(p, 6, {83.33334f, 1250.0f, 222.2222f, 0.0f, 3.0f, 0.1f, 0.9773844f, 0.9773844f,
                        0.9773844f, 0.6981317f, 0.6981317f, 0.6981317f, 100.0f, 5.0f, -5.0f, 2.0f,
                        0.0f, 0.0f, 0.0f, 9.8f, 1.0f, 0.0f, 0.0f, 300.0f, 1000.0f, 0.0f});
      p[32] = 0;
      break;
    case EArmsBlockKind::kBomb:
      FillFloats(p, 6, {0.0f, 150.0f, 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, -9.8f, 30.0f, 0.0f, 1.0f, 0.0f});
      break;
    case EArmsBlockKind::kFlare:
      FillFloats(p, 6, {1.0f, 0.0f, -9.8f, 0.0f, 0.003490658f, 5.0f, 3000.0f, 0.0f});
      break;
    case EArmsBlockKind::kCannon:
      FillFloats(p, 6, {416.6667f, 50.0f, 9.8f, 0.0f, 1.0f});
      break;
    case EArmsBlockKind::kECM:
      FillFloats(p, 6, {5.0f, 100.0f});
      break;
    case EArmsBlockKind::kExplosion:
      FillFloats(p, 6, {100.0f, 0.3f, 100000.0f, -1.0f, 0.0f, 10000.0f, 200.0f});
      p[13] = 0xFFFFFFFFu;
      break;
    default: break;
  }
}

bool SetArmsWordFinite(uint32_t* p, int32_t nWord, float f) {
  if (!std::isfinite(f)) return false;
  SetArmsWordFloat(p, nWord, f);
  return true;
}

float ArmsWordFloat(const uint32_t* p, int32_t nWord) {
  float f;
  std::memcpy(&f, &p[nWord], sizeof f);
  return f;
}
void SetArmsWordFloat(uint32_t* p, int32_t nWord, float f) { p[nWord] = Bits(f); }
uint8_t ArmsByte(const uint32_t* p, int32_t nByte) {
  return static_cast<uint8_t>(p[nByte / 4] >> (8 * (nByte % 4)));
}
void SetArmsByte(uint32_t* p, int32_t nByte, uint8_t u) {
  const int32_t nShift = 8 * (nByte % 4);
  p[nByte / 4] = (p[nByte / 4] & ~(0xFFu << nShift)) | (uint32_t{u} << nShift);
}

// The fallback to word 0 is block 0, since InitArmsParamArea pins the first block there. A rule
// that asks for block 1 of a one-block area therefore gets the plain defaults.
uint32_t* SArmsParamArea::Block(int32_t nIndex) {
  return &auWords[nIndex >= 0 && nIndex < nBlocks ? anBlockWord[nIndex] : 0];
}
const uint32_t* SArmsParamArea::Block(int32_t nIndex) const {
  return &auWords[nIndex >= 0 && nIndex < nBlocks ? anBlockWord[nIndex] : 0];
}
void SArmsParamArea::Reset() {
  std::memset(auWords, 0, sizeof auWords);
  for (int32_t i = 0; i < nBlocks; ++i) FillArmsDefaultBlock(eKind, &auWords[anBlockWord[i]]);
}

// A block that is out of bounds shares the previous block's offset. Three missile blocks of 33
// words would start at 0, 33 and 66, but the last would end at 99, past 72, so it goes to 33 and
// nWords is 66. Given offsets are not checked for overlap, and pnBlockWords needs an entry for
// each block.
void InitArmsParamArea(SArmsParamArea* pArea, EArmsBlockKind eKind, int32_t nBlocks, const int32_t* pnBlockWords) {
  const int32_t nSize = GetArmsBlockWords(eKind);
  if (nBlocks < 1) nBlocks = 1;
  if (nBlocks > 3) nBlocks = 3;
  pArea->eKind = eKind;
  pArea->nBlocks = nBlocks;
  pArea->nWords = 0;
  for (int32_t i = 0; i < nBlocks; ++i) {
    int32_t nAt = pnBlockWords ? pnBlockWords[i] : i * nSize;
    if (i == 0 || nAt < 0 || nAt + nSize > kArmsParamAreaWords) nAt = i == 0 ? 0 : pArea->anBlockWord[i - 1];
    pArea->anBlockWord[i] = nAt;
    if (nAt + nSize > pArea->nWords) pArea->nWords = nAt + nSize;
  }
  // Comes last because Reset reads the kind, count and offsets set above.
  pArea->Reset();
}

float GetArmsDropValue() { return g_fDropValue; }
void SetArmsDropValue(float f) { g_fDropValue = f; }

int32_t ChooseArmsBlock(EArmsResetRule eRule, int32_t nAirframeClass) {
  if (eRule == EArmsResetRule::kFlareByAirframe) return nAirframeClass == 2 ? 1 : nAirframeClass == 3 ? 2 : 0;
  if (eRule == EArmsResetRule::kBombByAirframe) return nAirframeClass == 4 ? 1 : 0;
  return 0;
}

namespace {
int32_t ChooseBlock(EArmsResetRule eRule, const SArmsOwnerData& owner) {
  switch (eRule) {
    case EArmsResetRule::kBulletByDfm:
    case EArmsResetRule::kMissileByDfm: return owner.bLocalPlayerInDfm ? 1 : 0;
    case EArmsResetRule::kBombByCategory: return owner.nCategory == 5 ? 1 : 0;
    default: return ChooseArmsBlock(eRule, owner.nAirframeClass);
  }
}
}  // namespace

void DeriveNpcMissileParams(const SArmsWeaponRecord& r, uint32_t* p) {
  SetArmsWordFinite(p, 6, r.fLaunchSpeed * kKmhToMs);
  SetArmsWordFinite(p, 7, r.fSpeed * kKmhToMs);
  // A record without a positive acceleration keeps the block's own, and the flight time below is
  // worked out from that. Words 6 to 8 must be in place before that call, which reads them back.
  if (r.fAcceleration > 0.0f) SetArmsWordFinite(p, 8, r.fAcceleration * kKmhToMs);
  FillMissileFlightTime(p, r.fRange);
  SetArmsWordFloat(p, 18, static_cast<float>(r.uDamage));
  SetArmsWordFinite(p, 15, r.fTurnValue);
  const float fTurn = r.fTurnAngle * kDegToRad;
  // Turn angles up to 0.1 rad, about 5.7 degrees, leave the block's value in place.
  if (fTurn > 0.1f) SetArmsWordFinite(p, 12, fTurn);
}

void DeriveNpcBulletParams(const SArmsWeaponRecord& r, uint32_t* p, bool bSkipLifetime) {
  SetArmsWordFinite(p, 6, r.fSpeed * kKmhToMs);
  // Read back rather than recomputed, so a record speed that is not finite falls back to the
  // block's speed. For example 3600 km/h gives 1000 m/s, and a range of 2000 then takes 2 s.
  const float fSpeed = ArmsWordFloat(p, 6);
  if (fSpeed != 0.0f) {
    const float fTime = r.fRange / fSpeed;
    if (std::isfinite(fTime)) {
      SetArmsWordFloat(p, 7, fTime);
      if (!bSkipLifetime) SetArmsWordFloat(p, 8, fTime);
    }
  }
  SetArmsWordFloat(p, 9, static_cast<float>(r.uDamage));
  SetArmsWordFinite(p, 12, r.fSpread);
  SetArmsByte(p, 22 * 4, r.fTurnAngle != 0.0f ? 1 : 0);
}

void DeriveNpcCannonParams(const SArmsWeaponRecord& r, uint32_t* p) {
  SetArmsWordFinite(p, 6, r.fSpeed * kKmhToMs);
  SetArmsWordFinite(p, 8, r.fDrop);
  SetArmsWordFloat(p, 7, static_cast<float>(r.uDamage));
  SetArmsWordFinite(p, 9, r.fRadius);
  SetArmsWordFinite(p, 10, r.fScatter);
}

namespace {
// The class-wide generators of the rifle gunner and the rifle gunship.
uint32_t g_auRifleSeeds[2] = {10953u, 10953u};
// Unsigned arithmetic makes the wrap at 32 bits well defined; the result is bits 16 to 30, 0 to
// 32767. From the start seed the first draw is 11665. The state carries over between launches, so
// results depend on launch order.
int32_t RifleDraw(int32_t nWhich) {
  uint32_t& x = g_auRifleSeeds[nWhich];
  x = x * 1103515245u + 12345u;
  return static_cast<int32_t>((x >> 16) & 0x7FFFu);
}
void ApplyGunnerGun(uint32_t* p, const SArmsGunnerValues* pGun) {
  // Stretches the range time to the lifetime: with the default bullet, word 7 goes from 3 to 6.
  p[7] = p[8];
  SetArmsWordFloat(p, 13, 0.0f);
  if (pGun) {
    SetArmsWordFinite(p, 12, pGun->fSpread);
    SetArmsWordFinite(p, 9, pGun->fDamage);
  }
}
}  // namespace

int32_t ApplyArmsReset(EArmsResetRule eRule, const SArmsParamArea& area, const SArmsOwnerData& owner,
                       uint32_t* p, SArmsResetResult* pResult) {
  SArmsResetResult local;
  SArmsResetResult& res = pResult ? *pResult : local;
  // Cleared before the early return, so a caller sees no move and no flag changes even when
  // nothing is copied.
  res = SArmsResetResult{};
  const int32_t nWords = GetArmsBlockWords(area.eKind);
  if (eRule == EArmsResetRule::kNone || nWords == 0) return 0;
  std::memcpy(p, area.Block(ChooseBlock(eRule, owner)), sizeof(uint32_t) * static_cast<size_t>(nWords));
  const SArmsWeaponRecord* pRec = owner.pRecord;
  const SArmsGunnerValues* pGun = owner.pGunner;
  switch (eRule) {
    case EArmsResetRule::kStraightBullet: SetArmsWordFloat(p, 13, 0.0f); break;
    case EArmsResetRule::kStraightMarkedBullet:
      SetArmsWordFloat(p, 13, 0.0f);
      SetArmsByte(p, 22 * 4 + 1, 1);
      break;
    case EArmsResetRule::kGravityBullet: SetArmsWordFloat(p, 13, g_fDropValue); break;
    case EArmsResetRule::kMissileFromRest:
      SetArmsWordFloat(p, 6, 0.0f);
      // The generic default is 1 already, so this matters for a block whose word was changed to 0.
      if (ArmsWordFloat(p, 26) == 0.0f) SetArmsWordFloat(p, 26, 1.0f);
      break;
    case EArmsResetRule::kZeroLaunchSpeed: SetArmsWordFloat(p, 6, 0.0f); break;
    case EArmsResetRule::kHelicopterGun:
      // A bot's shot gets the mark just where the play has authority; a player's gets it
      // regardless.
      if (owner.bPlayer || (owner.bBot && owner.bAuthority)) SetArmsByte(p, 22 * 4 + 1, 1);
      if (owner.fHeliGunSpread > 0.0f) SetArmsWordFinite(p, 12, owner.fHeliGunSpread * kDegToRad);
      if (owner.fHeliGunValue > 0.0f) SetArmsWordFinite(p, 14, owner.fHeliGunValue);
      SetArmsWordFloat(p, 13, g_fDropValue);
      break;
    case EArmsResetRule::kNpcGunGravity:
    case EArmsResetRule::kNpcGunNoDrop:
      if (!pRec) break;
      DeriveNpcBulletParams(*pRec, p);
      SetArmsWordFloat(p, 13, eRule == EArmsResetRule::kNpcGunGravity ? g_fDropValue : 0.0f);
      break;
    case EArmsResetRule::kNpcRifle:
      if (!pRec) break;
      // Skips word 8 because it is copied from word 7 below, after the scatter case may have
      // zeroed that: a rifle with scatter ends with both at 0.
      DeriveNpcBulletParams(*pRec, p, true);
      if (pRec->fScatter != 0.0f) {
        res.uClearFlags |= 0x4u;
        SetArmsWordFloat(p, 7, 0.0f);
      }
      p[8] = p[7];
      SetArmsWordFloat(p, 13, g_fDropValue);
      break;
    case EArmsResetRule::kGunnerGun: ApplyGunnerGun(p, pGun); break;
    case EArmsResetRule::kGunnerRifle: {
      ApplyGunnerGun(p, pGun);
      SetArmsByte(p, 90, RifleDraw(0) % 3 == 0 ? 1 : 0);
      // Drawn before the mission test, so a launch uses two draws in either case and the sequence
      // stays in step. Outside kind 5, byte 88 is 1 for about nine draws in ten.
      const int32_t nSecond = RifleDraw(0);
      SetArmsByte(p, 88, owner.bMissionKind5 ? 0 : (nSecond % 10 != 0 ? 1 : 0));
      break;
    }
    case EArmsResetRule::kGunshipRifle:
      ApplyGunnerGun(p, pGun);
      SetArmsByte(p, 88, 0);
      SetArmsByte(p, 90, RifleDraw(1) % 3 == 0 ? 1 : 0);
      break;
    case EArmsResetRule::kGunnerSam:
      SetArmsWordFloat(p, 25, 0.0f);
      // Bit 0x80 is cleared even without gunner values; bit 0x200 is left alone then, and
      // otherwise goes into either the set or the clear mask.
      res.uClearFlags |= 0x80u;
      if (pGun) {
        SetArmsWordFinite(p, 27, pGun->fSpread);
        SetArmsWordFinite(p, 18, pGun->fDamage);
        (pGun->uFlagB ? res.uSetFlags : res.uClearFlags) |= 0x200u;
      }
      break;
    case EArmsResetRule::kGunnerMortar:
      if (pGun) SetArmsWordFinite(p, 7, pGun->fDamage);
      break;
    case EArmsResetRule::kNpcRclHeli:
      if (pRec) DeriveNpcMissileParams(*pRec, p);
      // These zeros follow the derivation because it writes words 12 and 15 from the record.
      SetArmsWordFloat(p, 25, 0.0f);
      SetArmsWordFloat(p, 12, 0.0f);
      SetArmsWordFloat(p, 15, 0.0f);
      break;
    case EArmsResetRule::kNpcMissileAsm:
      if (pRec) DeriveNpcMissileParams(*pRec, p);
      if (owner.bTargetLocalPlayerInDfm) {
        SetArmsWordFloat(p, 23, 0.2f);
        SetArmsWordFloat(p, 24, 0.0f);
        res.bAimOffset = true;
        res.afAimOffset[0] = 0.0f;
        res.afAimOffset[1] = 10.0f;
        res.afAimOffset[2] = -200.0f;
        res.afAimOffset[3] = 0.0f;
      }
      break;
    case EArmsResetRule::kBulletByDfm: SetArmsWordFloat(p, 13, g_fDropValue); break;
    case EArmsResetRule::kGunnerMissile:
      SetArmsWordFloat(p, 25, 0.0f);
      if (pGun) {
        SetArmsWordFinite(p, 27, pGun->fSpread);
        SetArmsWordFinite(p, 18, pGun->fDamage);
        (pGun->uFlagA ? res.uSetFlags : res.uClearFlags) |= 0x80u;
        (pGun->uFlagB ? res.uSetFlags : res.uClearFlags) |= 0x200u;
      }
      break;
    case EArmsResetRule::kNpcMissile:
    case EArmsResetRule::kNpcMissileMode:
      if (!pRec) break;
      DeriveNpcMissileParams(*pRec, p);
      if (eRule == EArmsResetRule::kNpcMissileMode) {
        // Written as a plain integer, not float bits; other modes keep the block's word.
        if (pRec->uMode == 23) p[32] = 1;
        else if (pRec->uMode == 24) p[32] = 2;
      }
      break;
    case EArmsResetRule::kNpcCannon:
      if (pRec) DeriveNpcCannonParams(*pRec, p);
      break;
    case EArmsResetRule::kNpcCountermeasure: SetArmsWordFloat(p, 13, 0.1f); break;
    case EArmsResetRule::kNpcBomber: {
      if (!pRec) break;
      SetArmsWordFloat(p, 6, 0.0f);
      SetArmsWordFinite(p, 7, pRec->fRadius);
      SetArmsWordFloat(p, 9, 0.0f);
      SetArmsWordFloat(p, 10, 0.0f);
      SetArmsWordFloat(p, 11, 0.0f);
      SetArmsWordFloat(p, 12, static_cast<float>(pRec->uDamage));
      // The bomb layout holds this value signed, -9.8 by default, so a record drop of 9.8 is
      // negated.
      SetArmsWordFinite(p, 13, -pRec->fDrop);
      SetArmsWordFloat(p, 14, 0.0f);
      // The seed is built from the shot's own numbers, so equal inputs give the same offset:
      // serial 7, unit 12 and member 2 give 21. Unsigned sums may wrap without harm.
      uint32_t uSeed = static_cast<uint32_t>(owner.nShotSerial);
      if (owner.bHasOwner) uSeed += static_cast<uint32_t>(owner.nUnitId) + static_cast<uint32_t>(owner.nMemberIndex);
      RandomGenerator gen;
      gen.SetState(static_cast<int32_t>(uSeed));
      // Feeds the generator its own output three times before drawing; another count would change
      // the offset a given seed yields.
      for (int i = 0; i < 3; ++i) gen.SetState(gen.NextInt());
      const float fU1 = gen.NextUnit();
      const float fU2 = gen.NextUnit();
      const float fAngle = fU1 * 2.0f * 3.1415927f;
      // The square root spreads hits evenly over the disc: a draw of 0.25 gives half the radius,
      // which encloses a quarter of the area.
      const float fRadius = std::sqrt(fU2) * pRec->fScatter;
      // A scatter that is not finite leaves the offset at 0 and the start point unmoved. The
      // middle component stays 0 in both cases.
      res.bMove = std::isfinite(fRadius);
      if (res.bMove) res.afOffset[0] = std::cos(fAngle) * fRadius;
      if (res.bMove) res.afOffset[2] = std::sin(fAngle) * fRadius;
      if (owner.bSupport) SetArmsWordFloat(p, 14, 1.5707964f);
      break;
    }
    default: break;
  }
  return nWords;
}

}  // namespace ORV
