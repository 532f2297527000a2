/*
 * Checks the weapon class family from its static table to the values a fired shot reads. Tuning
 * records pass through a tuner into shared per-type parameter areas and tuned values, and a reset
 * rule then builds each shot's own copy from one block of its area. The tests enter this path at
 * different points: some write an area word directly, some apply a whole record, some construct a
 * live weapon with an owner. The areas and values outlive a test, so the fixture resets them on
 * both sides, and tests that install a mission or object manager remove it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/ArmsLockParams.h"
#include "game/arms/ArmsNpcTuner.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsEffectFactory.h"
#include "game/arms/classes/ArmsOwnerData.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/arms/classes/ArmsTuner.h"
#include "game/mission/PlayMode.h"
#include "game/mission/MissionData.h"
#include "game/object/core/ObjComponents.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayerPlane.h"

using namespace ORV;

namespace {

// Fixture for all tests of the family. It resets before as well as after a test, so a test neither
// depends on what ran earlier nor leaves tuned words behind for code outside this fixture.
class ArmsClassTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetArmsParamAreas();
    ResetArmsTunedValues();
  }
  void TearDown() override {
    ResetArmsParamAreas();
    ResetArmsTunedValues();
    // The mission id is global too. Left at 18 it would still change the minimum lock distance
    // when a later test applies a record.
    COrv7PlayMode::SetCurrentMissionId(-1);
  }
};

// Reads a word as a float. The index counts 4-byte words, whereas ArmsByte below takes a byte
// offset: word 22 starts at byte 88.
float F(const void* p, int32_t nWord) { return ArmsWordFloat(static_cast<const uint32_t*>(p), nWord); }

// Walks the family table and holds each row against the template registered for its type, so a row
// and its class cannot drift apart unnoticed.
TEST_F(ArmsClassTest, TheFamilyTable) {
  int32_t nRows = 0;
  const SArmsClassRow* rows = GetArmsFamilyRows(&nRows);
  ASSERT_EQ(nRows, 42);
  EXPECT_STREQ(rows[0].pszClass, "COrv7Arms_120mm");
  EXPECT_STREQ(rows[41].pszClass, "COrv7Arms_NpcMassiveBullet");
  std::map<std::string, int> names;
  std::set<int32_t> types;
  for (int32_t i = 0; i < nRows; ++i) {
    const SArmsClassRow& r = rows[i];
    ++names[r.pszName];
    // The type number is the key of the table: insert reports false for a number already seen, so
    // a duplicate fails here with the class name.
    EXPECT_TRUE(types.insert(r.nType).second) << r.pszClass;
    COrv7ArmsTemplate* t = GetArmsTemplate(r.nType);
    // This must stop the test on failure, because the checks below dereference the template.
    ASSERT_NE(t, nullptr) << r.pszClass;
    EXPECT_STREQ(t->GetName(), r.pszName);
    EXPECT_EQ(t->GetArmsClass(), r.nArmsClass) << r.pszClass;
    EXPECT_EQ(t->m_nSoundKind, r.nSoundKind) << r.pszClass;
    EXPECT_EQ(t->IsMissile(), r.nArmsClass == 1);
    // Until something overrides them, the current parameters are the very same pointer as the
    // defaults. This holds for rows without a block as well, where both are null.
    EXPECT_EQ(t->GetParams(), t->GetDefaultParams()) << r.pszClass;
    EXPECT_EQ(t->GetParams() != nullptr, r.eBlock != EArmsBlockKind::kNone) << r.pszClass;
  }
  // Names may repeat across types, so they cannot serve as a lookup key; these three each belong
  // to two rows.
  for (const char* psz : {"MGP", "FLARE", "NPC_MASSIVE_BULLET"}) EXPECT_EQ(names[psz], 2) << psz;
  // A few rows in full.
  const SArmsClassRow* p = GetArmsClassRow(23);
  EXPECT_STREQ(p->pszName, "4AGM(Heli)");
  EXPECT_EQ(p->nSoundKind, 12);
  EXPECT_EQ(p->eRule, EArmsResetRule::kPlainCopy);
  p = GetArmsClassRow(72);
  // The block count has to cover the highest block the row's reset rule can choose: the flare rule
  // reaches block 2, so it needs three.
  EXPECT_EQ(p->nBlocks, 3);
  EXPECT_EQ(p->eRule, EArmsResetRule::kFlareByAirframe);
  p = GetArmsClassRow(17);
  EXPECT_EQ(p->nBlocks, 2);
  EXPECT_EQ(GetArmsClassRow(52)->eRule, EArmsResetRule::kNpcBomber);
  EXPECT_EQ(GetArmsClassRow(75)->eFactory, EArmsFactoryKind::kNone);
  EXPECT_EQ(GetArmsClassRow(26)->bNoModel, true);
  EXPECT_EQ(GetArmsTemplate(26)->GetModel(), nullptr);
}

// Counts live weapons through their shared template. The template outlasts this test, so the
// expectations are relative to the count found at the start.
TEST_F(ArmsClassTest, LiveCounterFollowsSpawnsAndTerminations) {
  alignas(64) static unsigned char storage[3][2048];
  COrv7ArmsTemplate* t = GetArmsTemplate(5);
  const int32_t nBefore = t->GetLiveCount();
  COrv7Arms* apLive[3];
  for (int i = 0; i < 3; ++i) {
    // The weapon is built inside the caller's 2048-byte buffer, and the second pointer hands over
    // the upper half of it. Nothing is allocated here, hence the explicit destructor call instead
    // of delete.
    apLive[i] = ConstructArms(5, storage[i], storage[i] + 1024);
    ASSERT_NE(apLive[i], nullptr);
  }
  EXPECT_EQ(t->GetLiveCount(), nBefore + 3);
  for (COrv7Arms* p : apLive) {
    // Terminate comes before the destructor, while the object still exists. The count is read only
    // after both, so the test does not say which of them lowers it.
    p->Terminate();
    p->~COrv7Arms();
  }
  EXPECT_EQ(t->GetLiveCount(), nBefore);
}

// Each factory accepts one closed range of phases, both ends included. The loop runs to 19, past
// the largest upper end of 13, so the rejected side is covered too.
TEST_F(ArmsClassTest, EffectFactoryRanges) {
  struct Case {
    EArmsFactoryKind eKind;
    uint32_t uFirst, uLast;
  } cases[] = {{EArmsFactoryKind::kBullet, 0, 9}, {EArmsFactoryKind::kMissile, 1, 13}, {EArmsFactoryKind::kBomb, 0, 12},
               {EArmsFactoryKind::kCannon, 0, 3}, {EArmsFactoryKind::kFlare, 0, 0},    {EArmsFactoryKind::kECM, 0, 0}};
  for (const Case& c : cases) {
    for (uint32_t u = 0; u < 20; ++u) EXPECT_EQ(ArmsFactoryAccepts(c.eKind, u), u >= c.uFirst && u <= c.uLast) << u;
    // This is -1 as an unsigned number. It must be refused even where the range starts at 0, which
    // a signed comparison with only an upper bound would get wrong.
    EXPECT_FALSE(ArmsFactoryAccepts(c.eKind, 0xFFFFFFFFu));
  }
  for (uint32_t u = 0; u < 20; ++u) {
    EXPECT_FALSE(ArmsFactoryAccepts(EArmsFactoryKind::kDummy, u));
    // The result -1 means that no effect was started. The dummy kind refuses the phase whatever
    // its number, so the null arguments never matter.
    EXPECT_EQ(CreateArmsEffect(EArmsFactoryKind::kDummy, nullptr, u, nullptr), -1);
    EXPECT_EQ(GetArmsTemplate(75)->CreateEffect(u, GetArmsTemplate(75)), -1) << u;
  }
  // Without an effect library a phase in range starts nothing either.
  EXPECT_EQ(GetArmsTemplate(5)->CreateEffect(0, GetArmsTemplate(5)), -1);
}

// Pins chosen words of the default blocks by their exact bits. A default changed on purpose has to
// be changed here as well.
TEST_F(ArmsClassTest, GoldenDefaultBlocks) {
  struct Word {
    EArmsBlockKind eKind;
    int32_t nWord;
    uint32_t uBits;
  };
  // Copies the bits of a float, so that float words and packed words such as 0x00030400 can share
  // one table and be compared without rounding.
  auto B = [](float f) { uint32_t u; std::memcpy(&u, &f, 4); return u; };
  const Word golden[] = {
      {EArmsBlockKind::kBullet, 0, 0x00030400u}, {EArmsBlockKind::kBullet, 2, B(0.5235988f)}, {EArmsBlockKind::kBullet, 3, B(0.2f)},
      {EArmsBlockKind::kBullet, 6, B(416.6667f)}, {EArmsBlockKind::kBullet, 7, B(3.0f)}, {EArmsBlockKind::kBullet, 8, B(6.0f)},
      {EArmsBlockKind::kBullet, 9, B(50.0f)}, {EArmsBlockKind::kBullet, 12, B(0.003490658f)}, {EArmsBlockKind::kBullet, 13, B(9.8f)},
      {EArmsBlockKind::kBullet, 16, B(8.0f)}, {EArmsBlockKind::kBullet, 19, B(6.0f)}, {EArmsBlockKind::kBullet, 21, B(0.5f)},
      {EArmsBlockKind::kBullet, 22, 0x00010000u},
      {EArmsBlockKind::kMissile, 6, B(83.33334f)}, {EArmsBlockKind::kMissile, 7, B(1250.0f)}, {EArmsBlockKind::kMissile, 8, B(222.2222f)},
      {EArmsBlockKind::kMissile, 10, B(3.0f)}, {EArmsBlockKind::kMissile, 11, B(0.1f)}, {EArmsBlockKind::kMissile, 14, B(0.9773844f)},
      {EArmsBlockKind::kMissile, 17, B(0.6981317f)}, {EArmsBlockKind::kMissile, 18, B(100.0f)}, {EArmsBlockKind::kMissile, 20, B(-5.0f)},
      {EArmsBlockKind::kMissile, 25, B(9.8f)}, {EArmsBlockKind::kMissile, 26, B(1.0f)}, {EArmsBlockKind::kMissile, 30, B(1000.0f)},
      {EArmsBlockKind::kMissile, 32, 0u},
      {EArmsBlockKind::kBomb, 6, 0u}, {EArmsBlockKind::kBomb, 7, B(150.0f)}, {EArmsBlockKind::kBomb, 12, B(100.0f)},
      {EArmsBlockKind::kBomb, 13, B(-9.8f)}, {EArmsBlockKind::kBomb, 14, B(30.0f)}, {EArmsBlockKind::kBomb, 16, B(1.0f)},
      {EArmsBlockKind::kFlare, 6, B(1.0f)}, {EArmsBlockKind::kFlare, 8, B(-9.8f)}, {EArmsBlockKind::kFlare, 10, B(0.003490658f)},
      {EArmsBlockKind::kFlare, 11, B(5.0f)}, {EArmsBlockKind::kFlare, 12, B(3000.0f)}, {EArmsBlockKind::kFlare, 13, 0u},
      {EArmsBlockKind::kCannon, 6, B(416.6667f)}, {EArmsBlockKind::kCannon, 7, B(50.0f)}, {EArmsBlockKind::kCannon, 8, B(9.8f)},
      {EArmsBlockKind::kCannon, 10, B(1.0f)},
      {EArmsBlockKind::kECM, 0, 0x00030400u}, {EArmsBlockKind::kECM, 6, B(5.0f)}, {EArmsBlockKind::kECM, 7, B(100.0f)},
      {EArmsBlockKind::kExplosion, 6, B(100.0f)}, {EArmsBlockKind::kExplosion, 7, B(0.3f)}, {EArmsBlockKind::kExplosion, 8, B(100000.0f)},
      {EArmsBlockKind::kExplosion, 9, B(-1.0f)}, {EArmsBlockKind::kExplosion, 11, B(10000.0f)}, {EArmsBlockKind::kExplosion, 12, B(200.0f)},
      {EArmsBlockKind::kExplosion, 13, 0xFFFFFFFFu},
  };
  for (const Word& w : golden) {
    // The block starts uninitialised, so an entry may name only a word inside its kind's size, for
    // example 0 to 7 for the ECM's 8 words.
    uint32_t block[kArmsMaxBlockWords];
    FillArmsDefaultBlock(w.eKind, block);
    EXPECT_EQ(block[w.nWord], w.uBits) << int(w.eKind) << " word " << w.nWord;
  }
  EXPECT_EQ(GetArmsBaseDamage(9), 100.0f);
  EXPECT_EQ(GetArmsBaseDamage(19), 0.0f);
  // Listed by the numeric value of the block kind. Inserting a kind in the middle of the enum
  // shifts this list.
  const int32_t sizes[] = {0, 23, 33, 18, 14, 11, 8, 14};
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(GetArmsBlockWords(static_cast<EArmsBlockKind>(k)), sizes[k]);
  EXPECT_FLOAT_EQ(GetArmsDropValue(), 9.8f);
}

// Each call rebuilds the copy from the area and then lets the rule change it. The last argument
// receives an offset for the weapon and may be null for the rules used here.
TEST_F(ArmsClassTest, ResetRules) {
  SArmsOwnerData owner;
  uint32_t copy[kArmsMaxBlockWords];
  // A tuned drop never reaches the straight bullet.
  SetArmsWordFloat(GetArmsParamArea(5)->auWords, 13, 4.0f);
  ApplyArmsReset(EArmsResetRule::kStraightBullet, *GetArmsParamArea(5), owner, copy, nullptr);
  EXPECT_EQ(F(copy, 13), 0.0f);
  ApplyArmsReset(EArmsResetRule::kStraightMarkedBullet, *GetArmsParamArea(3), owner, copy, nullptr);
  // Byte 89, the second byte of word 22.
  EXPECT_EQ(ArmsByte(copy, 22 * 4 + 1), 1);
  // The gravity rule takes word 13 from the global drop value, so setting that value alone is
  // enough to change the shot.
  SetArmsDropValue(7.0f);
  ApplyArmsReset(EArmsResetRule::kGravityBullet, *GetArmsParamArea(1), owner, copy, nullptr);
  EXPECT_EQ(F(copy, 13), 7.0f);
  // The area's word 26 is zeroed so that the 1 found in the copy can only come from the rule. Word
  // 6 shows the other half of it: the shot starts with no speed.
  SetArmsWordFloat(GetArmsParamArea(8)->auWords, 26, 0.0f);
  ApplyArmsReset(EArmsResetRule::kMissileFromRest, *GetArmsParamArea(8), owner, copy, nullptr);
  EXPECT_EQ(F(copy, 6), 0.0f);
  EXPECT_EQ(F(copy, 26), 1.0f);

  // Airframe classes choose the flare fighter's and the guided bomb's blocks.
  SArmsParamArea& flare = *GetArmsParamArea(72);
  // Each block gets its own mark, 10, 11 and 12 for the flare and 20 and 21 for the bomb, so the
  // copy tells which block it was taken from.
  for (int32_t b = 0; b < 3; ++b) SetArmsWordFloat(flare.Block(b), 7, 10.0f + b);
  SArmsParamArea& gpb = *GetArmsParamArea(17);
  for (int32_t b = 0; b < 2; ++b) SetArmsWordFloat(gpb.Block(b), 8, 20.0f + b);
  // Indexed by airframe class. Class 2 takes flare block 1 and class 3 block 2, while class 4
  // alone takes bomb block 1; the remaining classes, 0 and 5 included, fall back to block 0.
  const int32_t flareBlock[] = {0, 0, 1, 2, 0, 0};
  const int32_t gpbBlock[] = {0, 0, 0, 0, 1, 0};
  for (int32_t c = 0; c <= 5; ++c) {
    owner.nAirframeClass = c;
    ApplyArmsReset(EArmsResetRule::kFlareByAirframe, flare, owner, copy, nullptr);
    EXPECT_EQ(F(copy, 7), 10.0f + flareBlock[c]) << c;
    ApplyArmsReset(EArmsResetRule::kBombByAirframe, gpb, owner, copy, nullptr);
    EXPECT_EQ(F(copy, 8), 20.0f + gpbBlock[c]) << c;
  }
  // The template still points at block 0 after all these resets: the choice by airframe exists
  // only in the shot's copy.
  EXPECT_EQ(GetArmsTemplate(72)->GetParams(), flare.Block(0));
  EXPECT_EQ(GetArmsTemplate(17)->GetDefaultParams(), gpb.Block(0));
}

// Traces a weapon record into an NPC gun's copy, where it replaces speed, flight times, damage and
// spread.
TEST_F(ArmsClassTest, NpcGunRecords) {
  SArmsOwnerData owner;
  uint32_t copy[kArmsMaxBlockWords];
  const SArmsParamArea& area = *GetArmsParamArea(28);
  // Without a record the defaults stay, drop included.
  ApplyArmsReset(EArmsResetRule::kNpcGunGravity, area, owner, copy, nullptr);
  EXPECT_EQ(std::memcmp(copy, area.Block(0), kBulletBlockWords * 4), 0);
  SArmsWeaponRecord rec;
  // Record speeds are in km/h and block speeds in m/s: 3600 / 3.6 = 1000. The flight time is range
  // over speed, 2000 / 1000 = 2 s, and it goes into words 7 and 8 alike.
  rec.fSpeed = 3600.0f;
  rec.fRange = 2000.0f;
  rec.uDamage = 30;
  rec.fSpread = 0.01f;
  rec.fTurnAngle = 1.0f;
  owner.pRecord = &rec;
  ApplyArmsReset(EArmsResetRule::kNpcGunNoDrop, area, owner, copy, nullptr);
  EXPECT_NEAR(F(copy, 6), 1000.0f, 1e-2f);
  EXPECT_NEAR(F(copy, 7), 2.0f, 1e-4f);
  EXPECT_EQ(F(copy, 8), F(copy, 7));
  EXPECT_EQ(F(copy, 9), 30.0f);
  EXPECT_EQ(F(copy, 12), 0.01f);
  EXPECT_EQ(ArmsByte(copy, 88), 1);
  EXPECT_EQ(F(copy, 13), 0.0f);
  // A zero speed keeps the block's flight times.
  rec.fSpeed = 0.0f;
  // Dividing the range by a zero speed would give an infinite flight time, so the defaults 3 and 6
  // stay. Word 13 is back at 9.8 although the previous call left 0 in the same buffer, because the
  // copy is rebuilt on each call.
  ApplyArmsReset(EArmsResetRule::kNpcGunGravity, area, owner, copy, nullptr);
  EXPECT_EQ(F(copy, 7), 3.0f);
  EXPECT_EQ(F(copy, 8), 6.0f);
  EXPECT_EQ(F(copy, 13), 9.8f);
}

// The flight time of an NPC missile is the time needed to cover the range, with the acceleration
// phase counted separately.
TEST_F(ArmsClassTest, NpcMissileFlightTime) {
  SArmsWeaponRecord rec;
  rec.fLaunchSpeed = 360.0f;   // 100 m/s
  rec.fSpeed = 1080.0f;        // 300 m/s
  rec.fAcceleration = 360.0f;  // 100 m/s per s
  rec.fRange = 3000.0f;
  rec.uMode = 24;
  rec.fTurnAngle = 30.0f;
  SArmsOwnerData owner;
  owner.pRecord = &rec;
  uint32_t copy[kArmsMaxBlockWords];
  // The acceleration lasts (300 - 100) / 100 = 2 s at a mean 200 m/s, which makes the 400 m. The
  // remaining 2600 m take 8.67 s, so word 10 ends near 10.67.
  ApplyArmsReset(EArmsResetRule::kNpcMissileMode, *GetArmsParamArea(29), owner, copy, nullptr);
  // 2 s to top speed over 400 m, then 2600 m at 300 m/s.
  EXPECT_NEAR(F(copy, 10), 2.0f + 2600.0f / 300.0f, 1e-3f);
  // The mode is translated rather than copied: 24 in the record becomes 2 in the block.
  EXPECT_EQ(copy[32], 2u);
  EXPECT_NEAR(F(copy, 12), 30.0f * kDegToRad, 1e-6f);
  // A zero acceleration or top speed keeps the block's flight time.
  rec.fAcceleration = 0.0f;
  // Acceleration and top speed both act as divisors in the sum above, so a zero in either has to
  // leave word 10 at the missile default of 3 s.
  SetArmsWordFloat(GetArmsParamArea(36)->auWords, 8, 0.0f);
  ApplyArmsReset(EArmsResetRule::kNpcMissile, *GetArmsParamArea(36), owner, copy, nullptr);
  EXPECT_EQ(F(copy, 10), 3.0f);
  rec.fSpeed = 0.0f;
  rec.fAcceleration = 360.0f;
  ApplyArmsReset(EArmsResetRule::kNpcMissile, *GetArmsParamArea(36), owner, copy, nullptr);
  EXPECT_EQ(F(copy, 10), 3.0f);
}

// The bomber's scatter offset is computed from the shot's serial and its owner's ids, not drawn
// from a running generator. Asking twice with the same inputs must therefore give the same point.
TEST_F(ArmsClassTest, NpcBomberOffsetIsSharedAndInsideTheDisc) {
  SArmsWeaponRecord rec;
  rec.fScatter = 40.0f;
  rec.fRadius = 12.0f;
  rec.fDrop = 9.0f;
  rec.uDamage = 80;
  SArmsOwnerData owner;
  owner.pRecord = &rec;
  owner.bHasOwner = true;
  uint32_t copy[kArmsMaxBlockWords];
  std::set<std::pair<float, float>> seen;
  for (int32_t serial = 0; serial < 50; ++serial) {
    owner.nShotSerial = serial;
    owner.nUnitId = 3;
    owner.nMemberIndex = 1;
    SArmsResetResult a, b;
    ApplyArmsReset(EArmsResetRule::kNpcBomber, *GetArmsParamArea(52), owner, copy, &a);
    ApplyArmsReset(EArmsResetRule::kNpcBomber, *GetArmsParamArea(52), owner, copy, &b);
    // Only with this flag set is the offset meant to be used. It lies in the horizontal plane,
    // within the record's scatter radius; the margin allows for float rounding.
    ASSERT_TRUE(a.bMove);
    EXPECT_EQ(a.afOffset[0], b.afOffset[0]);
    EXPECT_EQ(a.afOffset[2], b.afOffset[2]);
    EXPECT_EQ(a.afOffset[1], 0.0f);
    EXPECT_LE(std::hypot(a.afOffset[0], a.afOffset[2]), 40.0f + 1e-3f);
    seen.insert({a.afOffset[0], a.afOffset[2]});
  }
  // Fifty serials may produce a few equal points, but an offset that ignored the serial would
  // leave a single one.
  EXPECT_GT(seen.size(), 40u);
  EXPECT_EQ(F(copy, 7), 12.0f);
  // The record gives the drop as a positive number, while the bomb block stores it pointing down,
  // like its default of -9.8.
  EXPECT_EQ(F(copy, 13), -9.0f);
  EXPECT_EQ(F(copy, 12), 80.0f);
  // Serial 1 + unit 2 + member 1 seeds like serial 4 + unit 0 + member 0.
  SArmsResetResult c, d;
  // The seed depends on the sum of the three numbers: 1 + 2 + 1 and 4 + 0 + 0 are both 4, so two
  // different shots can share an offset.
  owner.nShotSerial = 1; owner.nUnitId = 2; owner.nMemberIndex = 1;
  ApplyArmsReset(EArmsResetRule::kNpcBomber, *GetArmsParamArea(52), owner, copy, &c);
  owner.nShotSerial = 4; owner.nUnitId = 0; owner.nMemberIndex = 0;
  ApplyArmsReset(EArmsResetRule::kNpcBomber, *GetArmsParamArea(52), owner, copy, &d);
  EXPECT_EQ(c.afOffset[0], d.afOffset[0]);
  // Without a record the copy stays and nothing moves.
  owner.pRecord = nullptr;
  // A fresh result is used, so that a flag left from an earlier call cannot stand in for this one.
  SArmsResetResult e;
  ApplyArmsReset(EArmsResetRule::kNpcBomber, *GetArmsParamArea(52), owner, copy, &e);
  EXPECT_FALSE(e.bMove);
}

// A record with a distinct value at every mapped offset.
std::vector<uint8_t> DistinctRecord(const SArmsTuneEntry* table, int32_t n, uint32_t uSize) {
  // Offsets that the table does not map stay zero. Elsewhere the value is derived from the offset
  // itself, so a wrong value seen in a test shows which byte it was read from.
  std::vector<uint8_t> rec(uSize, 0);
  for (int32_t i = 0; i < n; ++i) {
    const SArmsTuneEntry& e = table[i];
    if (e.eConv == SArmsTuneEntry::kBit0 || e.eConv == SArmsTuneEntry::kBit1) {
      // Bit entries read 16 bits. Offsets divisible by 3 hold 0 and the others a non-zero number,
      // so both states of a flag occur in one record.
      const uint16_t u = static_cast<uint16_t>(e.uOffset % 3 == 0 ? 0 : e.uOffset);
      std::memcpy(&rec[e.uOffset], &u, 2);
    } else if (e.eDest == SArmsTuneEntry::kInt && e.eConv == SArmsTuneEntry::kN) {
      // Plain integers are negative, which keeps them apart from the positive floats.
      const int32_t v = -static_cast<int32_t>(e.uOffset);
      std::memcpy(&rec[e.uOffset], &v, 4);
    } else {
      // Truncated values end up in a byte, so they are kept below 201. The .75 tells truncation
      // from rounding: offset 970 gives 170.75, which must arrive as 170. The .25 of the other
      // floats is exact in binary, so they can be compared for equality.
      const float f = e.eConv == SArmsTuneEntry::kTrunc ? static_cast<float>(e.uOffset % 200) + 0.75f
                                                        : static_cast<float>(e.uOffset) + 0.25f;
      std::memcpy(&rec[e.uOffset], &f, 4);
    }
  }
  return rec;
}

// Applies a player record filled from the table itself, then checks the destinations twice: by
// hand for typical entries, and by a loop over the word entries.
TEST_F(ArmsClassTest, PlayerRecordLandsAtTheTabledDestinations) {
  int32_t n = 0;
  const SArmsTuneEntry* table = GetArmsPlayerTuneTable(&n);
  std::vector<uint8_t> rec = DistinctRecord(table, n, COrv7ArmsNewTuner::kRecordSize);
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), static_cast<uint32_t>(rec.size())));
  const SArmsTunedValues& v = GetArmsTunedValues();
  // Spot checks, one per kind of destination and conversion.
  EXPECT_EQ(v.afValues[SArmsTunedValues::kDfmDamageFactor], 170.25f);
  EXPECT_EQ(v.afValues[SArmsTunedValues::kMinLockDistance], 1906.25f);
  EXPECT_FLOAT_EQ(v.afValues[SArmsTunedValues::kBdmValueC], 1414.25f * kDegToRad);
  EXPECT_EQ(v.anInts[SArmsTunedValues::kBombValue], -2756);
  EXPECT_EQ(v.anInts[SArmsTunedValues::kBdmValueA], 1398);
  EXPECT_EQ(v.afSampler[1][2], 546.25f);  // type 8, pursuit, word 2
  const uint32_t* pb = GetArmsParamArea(0)->auWords;
  EXPECT_FLOAT_EQ(F(pb, 6), 1962.25f * kKmhToMs);
  EXPECT_FLOAT_EQ(F(pb, 36), 2086.25f * kDegToRad);
  // One record value may feed several words; bytes 2106 to 2109 set both 27 and 28.
  EXPECT_EQ(F(pb, 27), 2106.25f);
  EXPECT_EQ(F(pb, 28), 2106.25f);
  const uint32_t* pm = GetArmsParamArea(6)->auWords;
  EXPECT_EQ(ArmsByte(pm, 136), 970 % 200);
  EXPECT_EQ(ArmsByte(pm, 138) & 3, 0x2);  // 990 is a multiple of 3: bit 0 clear, 992 sets bit 1
  // A halved entry: 762.25 in the record becomes 381.125 in the block.
  EXPECT_EQ(F(GetArmsParamArea(24)->auWords, 4), 762.25f * 0.5f);
  EXPECT_EQ(F(GetArmsParamArea(15)->auWords, 13), -2690.25f);
  // Constants written whatever the record holds.
  EXPECT_EQ(F(GetArmsParamArea(15)->auWords, 32), 0.08726646f);
  EXPECT_EQ(ArmsByte(GetArmsParamArea(15)->auWords, 74), 2);
  EXPECT_EQ(ArmsByte(GetArmsParamArea(14)->auWords, 0), 1);
  EXPECT_EQ(ArmsByte(GetArmsParamArea(17)->auWords, 72), 1);
  EXPECT_EQ(ArmsByte(GetArmsParamArea(72)->auWords, 28 * 4 + 2), 0);
  // Every entry: its destination holds the converted value, unless a later entry wrote it.
  std::map<std::pair<int, int>, int32_t> last;
  // Entries are applied in table order, so where two share a destination the later one wins. The
  // key folds type and destination kind into one number, which stays unique as long as the kinds
  // are below 1000.
  for (int32_t i = 0; i < n; ++i) last[{table[i].nType * 1000 + table[i].eDest, table[i].nIndex}] = i;
  int32_t nChecked = 0;
  for (int32_t i = 0; i < n; ++i) {
    const SArmsTuneEntry& e = table[i];
    if (last[{e.nType * 1000 + e.eDest, e.nIndex}] != i || e.eDest != SArmsTuneEntry::kWord) continue;
    // These two words cannot be expected to hold the record's value; word 32 is one of the
    // constants checked above.
    if ((e.nType == 15 && e.nIndex == 14) || (e.nType == 15 && e.nIndex == 32)) continue;
    float f;
    std::memcpy(&f, &rec[e.uOffset], 4);
    // Indexed by the conversion, so the order must follow the enum: plain, km/h, degrees, negated,
    // halved. Word entries have to keep to these five, since the bit and truncating conversions
    // have no slot here.
    const float conv[] = {f, f * kKmhToMs, f * kDegToRad, -f, f * 0.5f};
    EXPECT_EQ(F(GetArmsParamArea(e.nType)->auWords, e.nIndex), conv[e.eConv]) << e.uOffset;
    ++nChecked;
  }
  // Without this the loop would also pass if its filters skipped everything.
  EXPECT_GT(nChecked, 500);
  EXPECT_EQ(GetArmsGeneralTuning().fLockFactor, 1874.25f);
  // The lock-on prediction's base damage is the tuned damage word.
  EXPECT_EQ(GetArmsBaseDamage(7), 874.25f);
}

// The same check for the NPC record. The loop has no rule for later entries winning, so it also
// demands that no two word entries of this table share a destination with different values.
TEST_F(ArmsClassTest, NpcRecordLandsAtTheTabledDestinations) {
  int32_t n = 0;
  const SArmsTuneEntry* table = GetArmsNpcTuneTable(&n);
  std::vector<uint8_t> rec = DistinctRecord(table, n, kArmsNpcRecordSize);
  ASSERT_TRUE(COrv7ArmsNpcTuner::GetInstance().Load(rec.data(), static_cast<uint32_t>(rec.size())));
  const SArmsTunedValues& v = GetArmsTunedValues();
  EXPECT_EQ(v.afValues[SArmsTunedValues::kOneshotValue], 712.25f);
  // Byte 0 is a mapped offset like any other: it holds 0.25 km/h, so the first field of the record
  // is covered.
  EXPECT_FLOAT_EQ(v.afGround[1][0], 0.25f * kKmhToMs);
  EXPECT_EQ(v.afGround[2][3], 44.25f);
  EXPECT_FLOAT_EQ(F(GetArmsParamArea(29)->auWords, 8), 60.25f * kKmhToMs);
  EXPECT_FLOAT_EQ(F(GetArmsParamArea(36)->auWords, 15), 160.25f * kDegToRad);
  EXPECT_EQ(F(GetArmsParamArea(56)->auWords, 9), 624.25f);
  for (int32_t i = 0; i < n; ++i) {
    const SArmsTuneEntry& e = table[i];
    if (e.eDest != SArmsTuneEntry::kWord) continue;
    float f;
    std::memcpy(&f, &rec[e.uOffset], 4);
    const float conv[] = {f, f * kKmhToMs, f * kDegToRad, -f, f * 0.5f};
    EXPECT_EQ(F(GetArmsParamArea(e.nType)->auWords, e.nIndex), conv[e.eConv]) << e.uOffset;
  }
}

// A refused record must leave no trace, not even a partly applied one.
TEST_F(ArmsClassTest, ShortOrMissingRecordsChangeNothing) {
  // The bytes are non-zero so that a partial copy would show up in the comparison with the saved
  // area.
  std::vector<uint8_t> rec(COrv7ArmsNewTuner::kRecordSize, 0x41);
  const SArmsParamArea before = *GetArmsParamArea(0);
  EXPECT_FALSE(COrv7ArmsNewTuner::GetInstance().Apply(nullptr, 2760));
  // One byte short of the record size is already refused, and the NPC tuner below draws the same
  // line at 715 of 716.
  EXPECT_FALSE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), 2759));
  EXPECT_FALSE(COrv7ArmsNpcTuner::GetInstance().Load(nullptr, 716));
  EXPECT_FALSE(COrv7ArmsNpcTuner::GetInstance().Load(rec.data(), 715));
  // The base tuner applies nothing itself, so it refuses even a record of full length.
  EXPECT_FALSE(COrv7GeneralTunerBase().Apply(rec.data(), 2760));
  EXPECT_EQ(std::memcmp(before.auWords, GetArmsParamArea(0)->auWords, sizeof before.auWords), 0);
  EXPECT_EQ(GetArmsTunedValues().afValues[SArmsTunedValues::kLockFactor], 1.0f);
  // Versus play takes item 1; co-op (online under mission rules) and offline play item 0.
  EXPECT_EQ(COrv7ArmsNewTuner::GetItemFor(1), 1u);
  EXPECT_EQ(COrv7ArmsNewTuner::GetItemFor(0), 0u);
  // Without a tuning package nothing loads.
  EXPECT_FALSE(COrv7ArmsNewTuner::GetInstance().Load(1));
  // The play mode is remembered even though the load failed.
  EXPECT_EQ(COrv7ArmsNewTuner::GetInstance().m_nVersus, 1);
}

// One record applied under two missions: 17 keeps the 10 it holds, 18 replaces it with 50. The
// mission id is set before each Apply.
TEST_F(ArmsClassTest, MissionEighteenForcesTheMinimumLockDistance) {
  std::vector<uint8_t> rec(COrv7ArmsNewTuner::kRecordSize, 0);
  const float f = 10.0f;
  // The offset of the minimum lock distance in the player record, the same field that reads
  // 1906.25 in the destination test.
  std::memcpy(&rec[1906], &f, 4);
  COrv7PlayMode::SetCurrentMissionId(17);
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), 2760));
  EXPECT_EQ(GetArmsGeneralTuning().fMinLockDistance, 10.0f);
  COrv7PlayMode::SetCurrentMissionId(18);
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), 2760));
  EXPECT_EQ(GetArmsGeneralTuning().fMinLockDistance, 50.0f);
}

// Follows a tuned value from the record to the shared block and on to the copy of a constructed
// weapon.
TEST_F(ArmsClassTest, TunedValuesReachLaunches) {
  // A tuned speed of 0 km/h gives 0 m/s: nothing clamps.
  std::vector<uint8_t> rec(COrv7ArmsNewTuner::kRecordSize, 0);
  const float fDrop = 3.0f;
  std::memcpy(&rec[2450], &fDrop, 4);
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), 2760));
  EXPECT_EQ(F(GetArmsTemplate(5)->GetParams(), 6), 0.0f);
  EXPECT_EQ(F(GetArmsTemplate(5)->GetParams(), 13), 3.0f);
  alignas(64) static unsigned char storage[2048];
  COrv7ArmsTemplate* p = static_cast<COrv7ArmsTemplate*>(ConstructArms(5, storage, storage + 1024));
  // The shared block now holds a drop of 3, yet the live copy shows 0: a straight bullet's rule
  // clears word 13 after copying. The speed comes through unchanged.
  p->ResetParams();
  EXPECT_EQ(F(p->GetStateParams(), 13), 0.0f);
  EXPECT_EQ(F(p->GetStateParams(), 6), 0.0f);
  p->Terminate();
  p->~COrv7ArmsTemplate();
}

// A live weapon of the type fired by the owner from a weapon slot: its copy after the reset rule.
class LiveWeapon {
public:
  // Owner and slot must be set before ResetParams, because the rule reads them to choose the block
  // or the record. The object must stay where it was built, as the weapon lives in its own
  // storage.
  LiveWeapon(int32_t nType, COrv7ObjBase* pOwner, uint8_t uSlot = 0) {
    m_p = static_cast<COrv7ArmsTemplate*>(ConstructArms(nType, m_storage, m_storage + 1024));
    m_p->m_pOwner = pOwner;
    m_p->m_uSalvoIndex = uSlot;
    m_p->ResetParams();
  }
  // The weapon is ended by hand, since the storage is plain bytes to the compiler and its
  // destructor would otherwise never run.
  ~LiveWeapon() {
    m_p->Terminate();
    m_p->~COrv7ArmsTemplate();
  }
  float W(int32_t n) const { return F(m_p->GetStateParams(), n); }

private:
  alignas(64) unsigned char m_storage[2048];
  COrv7ArmsTemplate* m_p;
};

// Same choice as in the reset rule test, but made from the class number of a real owner object
// instead of a hand-filled owner record.
TEST_F(ArmsClassTest, LaunchesChooseTheBlockOfTheOwnersAirframeClass) {
  // Mark each block by its word 6.
  SArmsParamArea* pFlare = GetArmsParamArea(72);
  SArmsParamArea* pGpb = GetArmsParamArea(17);
  ASSERT_TRUE(pFlare && pGpb);
  for (int32_t i = 0; i < 3; ++i) SetArmsWordFloat(pFlare->Block(i), 6, 100.0f + static_cast<float>(i));
  for (int32_t i = 0; i < 2; ++i) SetArmsWordFloat(pGpb->Block(i), 6, 200.0f + static_cast<float>(i));
  struct Case {
    int32_t nClass;
    float fFlare;
    float fGpb;
  };
  for (const Case& c : {Case{1, 100, 200}, Case{2, 101, 200}, Case{3, 102, 200}, Case{4, 100, 201}, Case{5, 100, 200}}) {
    COrv7ObjBase owner;
    owner.m_nAircraftClass = c.nClass;
    // The temporary weapon is built, read and terminated within this statement, so it never
    // outlives its owner.
    EXPECT_EQ(LiveWeapon(72, &owner).W(6), c.fFlare) << c.nClass;
    EXPECT_EQ(LiveWeapon(17, &owner).W(6), c.fGpb) << c.nClass;
    // The lock value of the flare reads word 3 of the same block.
    SetArmsWordFloat(pFlare->Block(ChooseArmsBlock(EArmsResetRule::kFlareByAirframe, c.nClass)), 3, 7.0f);
    EXPECT_EQ(GetLockValue(72, &owner), 7.0f) << c.nClass;
    // Classes 1, 4 and 5 share block 0. A 7 left there would let a later class pass even if it
    // read the wrong block.
    SetArmsWordFloat(pFlare->Block(ChooseArmsBlock(EArmsResetRule::kFlareByAirframe, c.nClass)), 3, 0.0f);
  }
}

TEST_F(ArmsClassTest, NpcGunTakesTheRecordOfItsSlotFromTheOwnersWeaponList) {
  static const SArmsWeaponRecord kRecords[2] = {
      {}, {1000.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 360.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0, 7}};
  COrv7ObjBase owner;
  owner.m_pFlight = new COrv7Obj_Flight(&owner);
  owner.m_pFlight->m_pWeaponRecords = kRecords;
  owner.m_pFlight->m_nWeaponRecords = 2;
  const float fDefault6 = F(GetArmsParamArea(28)->Block(0), 6);
  {
    LiveWeapon w(28, &owner, 1);
    EXPECT_FLOAT_EQ(w.W(6), 100.0f);
    EXPECT_FLOAT_EQ(w.W(7), 10.0f);
    EXPECT_EQ(w.W(9), 7.0f);
    EXPECT_EQ(w.W(12), 0.25f);
  }
  // A slot outside the list, and an owner without a list: the class block as it is.
  EXPECT_EQ(LiveWeapon(28, &owner, 2).W(6), fDefault6);
  COrv7ObjBase bare;
  EXPECT_EQ(LiveWeapon(28, &bare, 1).W(6), fDefault6);
  // The lookup returns a pointer into the owner's list, not a copy, so the list must stay alive
  // while the record is used.
  EXPECT_EQ(GetOwnerWeaponRecord(&owner, 1), &kRecords[1]);
  EXPECT_EQ(GetOwnerWeaponRecord(&owner, -1), nullptr);
  EXPECT_EQ(GetOwnerWeaponRecord(nullptr, 0), nullptr);
}

TEST_F(ArmsClassTest, GunnerGunTakesTheOwnersGunnerValues) {
  // The first value replaces the spread in word 12 and the second the damage in word 9. The drop
  // in word 13 is cleared as well, without a value of its own here.
  const SArmsGunnerValues gunner{0.5f, 9.0f, 0, 0};
  COrv7ObjBase owner;
  owner.m_pGunnerValues = &gunner;
  LiveWeapon w(44, &owner);
  EXPECT_EQ(w.W(12), 0.5f);
  EXPECT_EQ(w.W(9), 9.0f);
  EXPECT_EQ(w.W(13), 0.0f);
}

// The two values come from the mission header: the value at byte 520, the spread in degrees at 528.
TEST_F(ArmsClassTest, HelicopterGunTakesTheMissionsTwoValues) {
  uint8_t header[kMissionHeaderBytes] = {};
  const float fValue = 4.0f, fSpread = 10.0f;
  std::memcpy(header + 520, &fValue, sizeof(fValue));
  std::memcpy(header + 528, &fSpread, sizeof(fSpread));
  COrv7MissionData mission;
  mission.SetHeader(header, sizeof(header));
  COrv7ObjBase owner;
  // Taken while no mission is set, these are the class's own values. The last two checks need them
  // to prove that the header really changed the words.
  const float f12 = LiveWeapon(21, &owner).W(12);
  const float f14 = LiveWeapon(21, &owner).W(14);
  COrv7MissionData::SetInstance(&mission);
  LiveWeapon w(21, &owner);
  // The values were copied when the weapon was constructed, so the mission can go before they are
  // read. It is a local object and must not stay installed after the test.
  COrv7MissionData::SetInstance(nullptr);
  EXPECT_FLOAT_EQ(w.W(12), 10.0f * kDegToRad);
  EXPECT_EQ(w.W(14), 4.0f);
  EXPECT_NE(f12, w.W(12));
  EXPECT_NE(f14, w.W(14));
}

// The gun value is read from one of two words: 16 while the player's standard control is on, 18
// while it is off. Four distinct marks show both the word and the type it was read from.
TEST_F(ArmsClassTest, GunValuesFollowThePlayersAssistMode) {
  SArmsParamArea* pGun = GetArmsParamArea(0);
  SArmsParamArea* pMs14 = GetArmsParamArea(74);
  ASSERT_TRUE(pGun && pMs14);
  SetArmsWordFloat(pGun->auWords, 16, 1.0f);
  SetArmsWordFloat(pGun->auWords, 18, 2.0f);
  SetArmsWordFloat(pMs14->auWords, 16, 3.0f);
  SetArmsWordFloat(pMs14->auWords, 18, 4.0f);
  COrv7ObjManager objects;
  // The lookup takes only a type number, so it has to find the player through the current object
  // manager; that is why the plane is added and named as player first.
  SetCurrentObjManager(&objects);
  COrv7ObjPlayerPlane plane;
  ASSERT_GE(objects.AddObj(&plane), 0);
  objects.SetPlayer(&plane);
  // The assist mode is the plane's standard control, as the player's control setting switches it.
  plane.SetStandardControl(false);
  EXPECT_EQ(GetGunValueA(0), 2.0f);
  EXPECT_EQ(GetGunValueA(74), 4.0f);
  plane.SetStandardControl(true);
  EXPECT_EQ(GetGunValueA(0), 1.0f);
  EXPECT_EQ(GetGunValueA(74), 3.0f);
  // Manager and plane are locals, so both are unhooked before the test returns, the player pointer
  // first and the global manager last.
  objects.SetPlayer(nullptr);
  objects.UnregisterObj(&plane, plane.m_nObjId);
  SetCurrentObjManager(nullptr);
}

// The written record applies the family defaults back, except where its overrides say: the demo
// data's tuning gives the player's missile (type 6) one lock within 5 km and a 60 degree cone.
TEST_F(ArmsClassTest, TheWrittenRecordAppliesTheDefaultsBackWithItsOverrides) {
  // All words of all types in one flat list. The comparison below must walk types and words in
  // this same order to stay aligned.
  std::vector<uint32_t> before;
  for (int32_t nType = 0; nType < 75; ++nType)
    if (const SArmsParamArea* a = GetArmsParamArea(nType))
      before.insert(before.end(), a->auWords, a->auWords + a->nWords);
  // A copy by value, because Apply overwrites the original.
  const SArmsTunedValues tuned = GetArmsTunedValues();
  std::vector<uint8_t> rec = WriteArmsTuningRecord(nullptr, 0, nullptr);
  ASSERT_EQ(rec.size(), COrv7ArmsNewTuner::kRecordSize);
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), static_cast<uint32_t>(rec.size())));
  // Apply's own fixed values (types 14, 15, 17, 19, 71, 72) aside, every type keeps its words
  // within a rounding of the km/h and degree conversions, but for word 4 of types 24 to 26, which
  // the record gives as half of word 3 (one offset, the first entry's value).
  size_t at = 0;
  for (int32_t nType = 0; nType < 75; ++nType) {
    const SArmsParamArea* a = GetArmsParamArea(nType);
    if (!a) continue;
    // The running index advances in the loop header, so words skipped by continue still count and
    // the next type starts at the right place.
    for (int32_t w = 0; w < a->nWords; ++w, ++at) {
      if (nType == 14 || nType == 15 || nType == 17 || nType == 19 || nType == 71 || nType == 72) continue;
      if (nType >= 24 && nType <= 26 && w == 4) continue;
      float f0, f1;
      std::memcpy(&f0, &before[at], 4);
      std::memcpy(&f1, &a->auWords[w], 4);
      // Equal bits are accepted first, because packed words may read as NaN when taken as floats,
      // and NaN never passes a nearness check.
      if (before[at] == a->auWords[w] || (std::isnan(f0) && std::isnan(f1))) continue;
      // The tolerance is relative, about 0.0002 for a speed of 222.2. A word that was zero gets no
      // tolerance at all and must come back as zero.
      EXPECT_NEAR(f1, f0, std::fabs(f0) * 1e-6f) << "type " << nType << " word " << w;
    }
  }
  for (int32_t i = 0; i < SArmsTunedValues::kValueCount; ++i)
    EXPECT_NEAR(GetArmsTunedValues().afValues[i], tuned.afValues[i], std::fabs(tuned.afValues[i]) * 1e-6f) << i;
  EXPECT_EQ(GetArmsLockParams(6, nullptr)->uMaxLocks, 0);

  // Each entry names destination kind, type, index and value. Values are given in the record's own
  // units, so the cone is written as 60 degrees and comes back as 1.0472 radians.
  const SArmsTuneOverride overrides[] = {{SArmsTuneEntry::kByte, 6, 0, 1.0f},
                                         {SArmsTuneEntry::kByte, 6, 1, 6.0f},
                                         {SArmsTuneEntry::kWord, 6, 1, 5000.0f},
                                         {SArmsTuneEntry::kWord, 6, 2, 60.0f}};
  rec = WriteArmsTuningRecord(overrides, 4, nullptr);
  ASSERT_TRUE(COrv7ArmsNewTuner::GetInstance().Apply(rec.data(), static_cast<uint32_t>(rec.size())));
  const SArmsLockParams* p = GetArmsLockParams(6, nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->uMaxLocks, 1);
  EXPECT_EQ(p->uMaxCandidates, 6);
  EXPECT_FLOAT_EQ(p->fLockRange, 5000.0f);
  EXPECT_NEAR(p->fConeAngle, 1.0471976f, 1e-6f);
  // A destination the table does not hold refuses the whole record.
  const SArmsTuneOverride bad[] = {{SArmsTuneEntry::kWord, 6, 1, 1.0f}, {SArmsTuneEntry::kWord, 6, 1000, 1.0f}};
  // Starts at a value that is no index, so the 1 must have been written by the call. The first
  // override is valid, yet the result is empty: one bad entry rejects them all.
  int32_t nRefused = -1;
  EXPECT_TRUE(WriteArmsTuningRecord(bad, 2, &nRefused).empty());
  EXPECT_EQ(nRefused, 1);
}

}  // namespace
