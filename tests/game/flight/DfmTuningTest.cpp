/*
 * Checks the global flight tuning tables: their default values, which record or block is chosen by
 * level index, path state, play mode or difficulty, and which byte images the loaders accept. The
 * tables, the mission-data instance, the play mode and the difficulty are shared state, so the
 * fixture puts them back after a test. Selection is mostly checked by comparing addresses, because
 * different records can hold equal default values and a value check could not tell them apart. A
 * refused image has to leave the old table in place, which the tests confirm by reading values
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "game/flight/DfmTuning.h"
#include "game/mission/MissionData.h"
#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "game/object/core/ObjBase.h"

namespace {

using namespace ORV;

// The tables are reset before as well as after a test, so it neither inherits values from another
// suite nor leaves its own behind.
class DfmTuningTest : public ::testing::Test {
protected:
  void SetUp() override { ResetDfmTablesForTest(); }
  void TearDown() override {
    ResetDfmTablesForTest();
    // Tests install mission data that is local to their body, so the global pointer has to be
    // cleared here. A leftover instance would also break the check that no mission data exists at
    // the start.
    COrv7MissionData::SetInstance(nullptr);
    COrv7PlayMode::Setup();
    COrv7PlayRecord::SetDifficulty(1);
  }
};

// Mission data that gives every aircraft one level index.
struct FixedLevel : COrv7MissionData {
  int32_t nIndex = 0;
  int32_t GetDfmLevelIndex(const COrv7ObjBase*) const override { return nIndex; }
};

TEST_F(DfmTuningTest, DefaultsAtTheirPositions) {
  // Indices into the table's own arrays count from 0, but positions passed to Get and GetInt of a
  // record count from 1: Get(55) reads af[54].
  const SDfmTuningTable& t = GetDfmTuningTable();
  for (const auto& v : t.aVariant) {
    EXPECT_EQ(v[26], 2.0f);
    EXPECT_EQ(v[31], 5.0f);
    EXPECT_EQ(v[41], 1.0f);
  }
  EXPECT_EQ(t.afTiming[6], 1.5f);
  EXPECT_EQ(t.afGeneral[17], 2.0f);
  // Reads the four bytes of afWords[13] as an integer. The same bits taken as a float would be a
  // tiny number, not 1.0.
  EXPECT_EQ(t.GetWordInt(13), 1);
  EXPECT_EQ(t.GetWordInt(18), 1);
  EXPECT_EQ(t.afWords[24], 0.25f);
  EXPECT_EQ(t.afWords[42], 3000.0f);
  EXPECT_EQ(t.afScreen[0], 600.0f);
  EXPECT_EQ(t.afScreen[36], 1.0f);
  EXPECT_EQ(t.afScreen[37], 75.0f);
  EXPECT_EQ(t.afTail[1], 0.005f);

  const SDfmLevelRecord& l = GetDfmLevelRecord(0);
  EXPECT_EQ(l.Get(55), 400.0f);
  EXPECT_EQ(l.Get(59), 70.0f);
  EXPECT_EQ(l.Get(112), 3000.0f);
  EXPECT_EQ(l.GetInt(104), 10);
  EXPECT_EQ(l.GetInt(107), 10);

  const SDfmBlendLevelRecord& b = GetBlendArrayRecord0();
  EXPECT_EQ(b.Get(13), 500.0f);
  EXPECT_EQ(b.Get(36), 0.5f);
  EXPECT_EQ(b.Get(41), 0.2f);
  EXPECT_EQ(b.Get(61), 5.0f);

  EXPECT_EQ(GetAsmTable()[3], 1.0f);
  EXPECT_EQ(GetAsmTable()[37], -0.5f);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(GetDifficultyTable()[i], 1.0f);
  // 26 records of 452 bytes, each a type word and 112 four-byte values: 26 * 452 = 11752.
  EXPECT_EQ(GetDfmLevelDataSize(), 11752u);
  EXPECT_EQ(GetBlendLevelDataSize(), 4712u);
}

TEST_F(DfmTuningTest, LevelRecordOfAnAircraft) {
  COrv7ObjBase aircraft;
  EXPECT_FALSE(HasMissionData());
  // 26 is one past the last record and stands for having no level. Looking it up gives record 0.
  EXPECT_EQ(GetDfmLevelIndex(&aircraft), 26);

  SDfmLevelRecord r = GetDfmLevelRecord(5);
  // The setter takes the values but leaves the stored type word alone: 77 is not copied, and nType
  // still reads 0 below.
  r.nType = 77;
  r.af[0] = 123.0f;
  SetDfmLevelRecord(r, 5);
  SetDfmLevelRecord(r, 26);  // ignored
  EXPECT_EQ(GetDfmLevelRecord(5).af[0], 123.0f);
  EXPECT_EQ(GetDfmLevelRecord(5).nType, 0);
  EXPECT_EQ(&GetDfmLevelRecord(26), &GetDfmLevelRecord(0));

  FixedLevel data;
  COrv7MissionData::SetInstance(&data);
  EXPECT_TRUE(HasMissionData());
  data.nIndex = 5;
  EXPECT_EQ(&GetDfmTuning(&aircraft), &GetDfmLevelRecord(5));
  EXPECT_EQ(&GetDfmTuning(nullptr), &GetDfmLevelRecord(0));
  EXPECT_EQ(GetDfmLevelIndex(nullptr), 26);
  // One index just past the end and one negative, so the lookup has to check both bounds before it
  // indexes the table.
  for (int32_t index : {26, -1}) {
    data.nIndex = index;
    EXPECT_EQ(&GetDfmTuning(&aircraft), &GetDfmLevelRecord(0)) << index;
  }
}

TEST_F(DfmTuningTest, BlendRecordsOutsideOneToFifteenGiveArrayRecordOne) {
  SDfmBlendLevelRecord r = GetBlendLevelRecord(1);
  r.af[0] = 9.0f;
  SetBlendLevelRecord(r, 1);
  // Indices 0 and 16 return the same object as index 1, so the 9.0 written to record 1 shows
  // through them. 15 is the last index with a record of its own.
  EXPECT_EQ(&GetBlendLevelRecord(0), &GetBlendLevelRecord(1));
  EXPECT_EQ(&GetBlendLevelRecord(16), &GetBlendLevelRecord(1));
  EXPECT_EQ(GetBlendLevelRecord(16).af[0], 9.0f);
  EXPECT_NE(&GetBlendLevelRecord(15), &GetBlendLevelRecord(1));

  r.af[0] = 4.0f;
  // Index 0 does not reach array record 0, which has a setter of its own and keeps its default 1.0
  // until that setter runs.
  SetBlendLevelRecord(r, 0);
  SetBlendLevelRecord(r, 16);
  EXPECT_EQ(GetBlendArrayRecord0().af[0], 1.0f);
  SetBlendArrayRecord0(r);
  SetBlendLevelRecord2(r);
  EXPECT_EQ(GetBlendArrayRecord0().af[0], 4.0f);
  EXPECT_EQ(GetBlendLevelRecord2().af[0], 4.0f);
  EXPECT_EQ(GetBlendLevelRecord0().af[0], 1.0f);
  // GetBlendLevelRecord1() is not GetBlendLevelRecord(1): the indexed one was set to 9.0 above,
  // while this one still holds 1.0.
  EXPECT_EQ(GetBlendLevelRecord1().af[0], 1.0f);
}

// An owner answering the path and player queries as set.
struct PathOwner : COrv7ObjBase {
  bool bScripted = false, bNpcMode = false, bFinal = false, bOther = false;
  bool IsOnScriptedPath() override { return bScripted; }
  bool IsNpcModeOneOrTwo() override { return bNpcMode; }
  bool IsOnPathFinal() override { return bFinal; }
  bool IsOtherPlayer() const override { return bOther; }
};

TEST_F(DfmTuningTest, TheLevelDataOfAnOwnerIsABlendRecordByLevelPathAndPlayer) {
  PathOwner o;
  // No owner and an owner with all answers false end at the same default record.
  EXPECT_EQ(&SelectDfmLevelData(nullptr), &GetBlendLevelRecord0());
  EXPECT_EQ(&SelectDfmLevelData(&o), &GetBlendLevelRecord0());
  // The rows run in order of precedence and leave lower-ranking answers set: in the first row
  // bNpcMode and bOther are true as well, yet the scripted path wins.
  const struct {
    bool bScripted, bNpcMode, bFinal, bOther;
    const SDfmBlendLevelRecord* pWant;
  } rows[] = {
      {true, true, false, true, &GetBlendLevelRecord2()},    // scripted path first
      {false, true, false, true, &GetBlendLevelRecord(1)},   // NPC path mode: its path names none
      {false, false, false, true, &GetBlendLevelRecord1()},  // another player: the player record
      {false, false, true, true, &GetBlendLevelRecord0()},   // ... but not on its path's final part
  };
  for (const auto& r : rows) {
    o.bScripted = r.bScripted;
    o.bNpcMode = r.bNpcMode;
    o.bFinal = r.bFinal;
    o.bOther = r.bOther;
    EXPECT_EQ(&SelectDfmLevelData(&o), r.pWant) << r.bScripted << r.bNpcMode << r.bFinal << r.bOther;
  }
  // Level indices 19 and 11 win over the path: 19 takes record 13 in online co-operative play,
  // else 8; 11 takes record 6.
  FixedLevel data;
  COrv7MissionData::SetInstance(&data);
  // Alone this would select GetBlendLevelRecord2(), so getting record 8 or 13 shows that the level
  // index is asked before the path.
  o.bScripted = true;
  data.nIndex = 19;
  COrv7PlayMode::Set(true, true, false);
  EXPECT_EQ(&SelectDfmLevelData(&o), &GetBlendLevelRecord(8));
  COrv7PlayMode::Set(true, true, true);
  EXPECT_EQ(&SelectDfmLevelData(&o), &GetBlendLevelRecord(13));
  data.nIndex = 11;
  EXPECT_EQ(&SelectDfmLevelData(&o), &GetBlendLevelRecord(6));
  // Level 5 has no record of its own here, so the scripted path decides again.
  data.nIndex = 5;
  EXPECT_EQ(&SelectDfmLevelData(&o), &GetBlendLevelRecord2());
  // The blend record's replay-blend block: the four weight groups, the angle step 10 degrees,
  // the near distance 200 and the angle factors.
  const SDfmBlendLevelRecord& b = SelectDfmLevelData(nullptr);
  const float group[6] = {0.5f, 0.7f, 1.0f, 0.0f, 0.05f, 0.2f};
  // Group g starts at position 18 + 6 * g, so the last group covers 36 to 41 and the block goes on
  // at 42.
  for (int32_t g = 0; g < 4; ++g)
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(b.Get(18 + 6 * g + i), group[i]) << g << i;
  EXPECT_EQ(b.Get(42), 10.0f);
  EXPECT_EQ(b.Get(43), 200.0f);
  EXPECT_EQ(b.Get(44), 0.2f);
  EXPECT_EQ(b.Get(47), 1.5f);
}

TEST_F(DfmTuningTest, SelectorsFollowThePlayAndTheDifficulty) {
  const SDfmTuningTable& t = GetDfmTuningTable();
  struct Case {
    bool bRules, bOnline;
    int32_t nBlock;
  } cases[] = {{true, false, 0}, {false, true, 1}, {false, false, 1}, {true, true, 2}};
  for (const Case& c : cases) {
    // With the rules flag the block is 0 offline and 2 online. Without it the block is 1, online
    // or not.
    COrv7PlayMode::Set(c.bRules, true, c.bOnline);
    // Both sides are addresses, since the array decays to a pointer to its first float.
    EXPECT_EQ(SelectMissionVariant(t), t.aVariant[c.nBlock]);
  }
  const float* d = GetDifficultyTable();
  struct Level {
    // Slots do not follow the difficulty order: 0 takes slot 1, 1 takes slot 0, and 2 and 3 share
    // slot 2. Values outside 0 to 3 fall back to slot 0.
    int32_t nDifficulty, nSlot;
  } levels[] = {{0, 1}, {1, 0}, {2, 2}, {3, 2}, {4, 0}, {-1, 0}};
  for (const Level& l : levels) {
    COrv7PlayRecord::SetDifficulty(l.nDifficulty);
    // The slot picks one of three blocks of ten here and a single entry below: difficulty 2 gives
    // d + 20 and d + 2.
    EXPECT_EQ(SelectDifficultyBlock(d), d + 10 * l.nSlot);
    EXPECT_EQ(SelectDifficultyEntry(d), d + l.nSlot);
  }
}

TEST_F(DfmTuningTest, LoadersTakeOnlyTheirSizes) {
  // One byte more than the table needs, so the attempt with 1249 bytes stays inside the buffer
  // even if the loader reads it.
  std::vector<uint8_t> image(1249);
  SDfmTuningTable t = GetDfmTuningTable();
  t.aVariant[0][26] = 8.0f;
  std::memcpy(image.data(), &t, sizeof(t));
  EXPECT_FALSE(LoadTuningTable(image.data(), 1247));
  EXPECT_FALSE(LoadTuningTable(image.data(), 1249));
  EXPECT_EQ(GetDfmTuningTable().aVariant[0][26], 2.0f);
  EXPECT_TRUE(LoadTuningTable(image.data(), 1248));
  EXPECT_EQ(GetDfmTuningTable().aVariant[0][26], 8.0f);

  std::vector<uint8_t> level(11752, 0);
  EXPECT_FALSE(LoadDfmLevelData(level.data(), 11751));
  // Record 25 is the last one, so it would reveal a load that copied most of the image before
  // refusing it.
  EXPECT_EQ(GetDfmLevelRecord(25).Get(55), 400.0f);
  EXPECT_TRUE(LoadDfmLevelData(level.data(), 11752));
  EXPECT_EQ(GetDfmLevelRecord(25).Get(55), 0.0f);

  std::vector<uint8_t> blend(4713, 0);
  EXPECT_FALSE(LoadBlendLevelData(blend.data(), 4713));
  EXPECT_EQ(GetBlendLevelRecord(15).Get(1), 1.0f);
  EXPECT_TRUE(LoadBlendLevelData(blend.data(), 4712));
  EXPECT_EQ(GetBlendLevelRecord(15).Get(1), 0.0f);

  std::vector<float> asmItem(40, 7.0f);
  EXPECT_FALSE(LoadAsmTable(asmItem.data(), 155));
  EXPECT_EQ(GetAsmTable()[0], 2.0f);
  // 40 floats are accepted although the last entry read here is 38. The 39 floats up to it take
  // 156 bytes, one more than the size refused above.
  EXPECT_TRUE(LoadAsmTable(asmItem.data(), 160));
  EXPECT_EQ(GetAsmTable()[38], 7.0f);

  std::vector<float> difficulty(30, 0.5f);
  EXPECT_FALSE(LoadDifficultyTable(difficulty.data(), 119));
  EXPECT_EQ(GetDifficultyTable()[29], 1.0f);
  EXPECT_TRUE(LoadDifficultyTable(difficulty.data(), 120));
  EXPECT_EQ(GetDifficultyTable()[29], 0.5f);
  EXPECT_FALSE(LoadDifficultyTable(nullptr, 120));
}

TEST_F(DfmTuningTest, LoadersRefuseNonFiniteValuesAndKeepTheirTables) {
  const float kNan = std::numeric_limits<float>::quiet_NaN();
  const float kInf = std::numeric_limits<float>::infinity();
  for (const float fBad : {kNan, kInf, -kInf}) {
    // The request life (B[30] + B[33]) and a grant's duration come from the tuning table.
    SDfmTuningTable t = GetDfmTuningTable();
    t.afWords[30] = fBad;
    EXPECT_FALSE(LoadTuningTable(&t, sizeof(t)));
    // The refused load left the global table alone, so a new copy drops the bad value in
    // afWords[30] and afTiming[2] is tested by itself.
    t = GetDfmTuningTable();
    t.afTiming[2] = fBad;
    EXPECT_FALSE(LoadTuningTable(&t, sizeof(t)));
    EXPECT_TRUE(std::isfinite(GetDfmTuningTable().afWords[30]));
    EXPECT_TRUE(std::isfinite(GetDfmTuningTable().afTiming[2]));

    std::vector<SDfmLevelRecord> level(kDfmLevelRecords, GetDfmLevelRecord(25));
    // This is position 55 of the last record, so the check has to walk the whole image to find it.
    level[25].af[54] = fBad;
    EXPECT_FALSE(LoadDfmLevelData(level.data(), uint32_t(level.size() * sizeof(SDfmLevelRecord))));
    EXPECT_EQ(GetDfmLevelRecord(25).Get(55), 400.0f);

    std::vector<SDfmBlendLevelRecord> blend(kDfmBlendRecords, GetBlendLevelRecord(15));
    blend[7].af[60] = fBad;
    EXPECT_FALSE(LoadBlendLevelData(blend.data(), uint32_t(blend.size() * sizeof(SDfmBlendLevelRecord))));
    EXPECT_EQ(GetBlendLevelRecord(15).Get(1), 1.0f);

    const float fAsm = GetAsmTable()[0];
    std::vector<float> asmItem(39, 7.0f);
    asmItem[38] = fBad;
    EXPECT_FALSE(LoadAsmTable(asmItem.data(), 156));
    EXPECT_EQ(GetAsmTable()[0], fAsm);
    std::vector<float> difficulty(30, 0.5f);
    difficulty[0] = fBad;
    EXPECT_FALSE(LoadDifficultyTable(difficulty.data(), 120));
    EXPECT_EQ(GetDifficultyTable()[0], 1.0f);
  }
  // Type words and the integer positions are not floats: any bits load.
  SDfmTuningTable t = GetDfmTuningTable();
  // All bits set reads as NaN when taken as a float, so a finiteness check that covered these
  // positions would refuse the image.
  const int32_t nAll = -1;
  std::memcpy(&t.afWords[13], &nAll, 4);
  std::memcpy(&t.afWords[18], &nAll, 4);
  EXPECT_TRUE(LoadTuningTable(&t, sizeof(t)));
  EXPECT_EQ(GetDfmTuningTable().GetWordInt(18), -1);
  std::vector<SDfmLevelRecord> level(kDfmLevelRecords, GetDfmLevelRecord(25));
  // These positions count from 1, as in GetInt, hence the minus 1.
  for (int32_t nPosition : {12, 23, 104, 107}) std::memcpy(&level[3].af[nPosition - 1], &nAll, 4);
  std::memcpy(&level[3].nType, &nAll, 4);
  EXPECT_TRUE(LoadDfmLevelData(level.data(), uint32_t(level.size() * sizeof(SDfmLevelRecord))));
  EXPECT_EQ(GetDfmLevelRecord(3).GetInt(107), -1);
}

}  // namespace
