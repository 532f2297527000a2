// The records of the active post-processing scene and the motion blur: what each writes into the
// render pass's scene, and the records too short for their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CinemaTestData.h"
#include "cinefile/CinemaWriter.h"
#include "game/cinema/CinemaManager.h"
#include "game/map/MapSet.h"
#include "render/PostEffects.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"

namespace {

// Builds a record as raw bytes: an 8-byte head with the id's low byte at 0, frame 1 at bytes 2 to
// 5 and the on switch at 6, then the values as floats from byte 8. Bytes 1 and 7 stay zero. One
// value gives 12 bytes, two give 16, which is how the tests below choose a record's length.
std::vector<uint8_t> Record(uint16_t uId, uint16_t uOn, std::vector<float> values = {}) {
  std::vector<uint8_t> v(8);
  v[0] = static_cast<uint8_t>(uId);
  const uint32_t uFrame = 1;
  // The frame number sits at an offset that is not a multiple of four, so it is copied bytewise
  // instead of written through a pointer.
  std::memcpy(v.data() + 2, &uFrame, 4);
  v[6] = static_cast<uint8_t>(uOn);
  for (float f : values) {
    const size_t at = v.size();
    v.resize(at + 4);
    std::memcpy(v.data() + at, &f, 4);
  }
  return v;
}

class CinemaPostRecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    manager = std::make_unique<COrv7CinemaManager>();
    ASSERT_TRUE(cinematest::SetUpOneCut(*manager, sceneBytes));
    scene.Init();
    // The slot keeps a plain pointer to this fixture's member, so TearDown has to empty it before
    // the scene goes away.
    PostProcessSceneSlot::SetScene(&scene);
  }
  void TearDown() override {
    PostProcessSceneSlot::SetScene(nullptr);
    manager.reset();
  }
  // Hands the record straight to the manager's object, with no playback running. The track
  // defaults to 1; another one shows that a record is ignored there.
  void Send(uint16_t uCode, const std::vector<uint8_t>& r, uint32_t uTrack = 1) {
    manager->GetObject()->OnRecord(nullptr, 1, uTrack, 1, 1.0f, uCode, r.data(), static_cast<uint32_t>(r.size()));
  }
  // A running count of refused records. Tests compare it before and after a send, so earlier skips
  // do not matter.
  uint32_t Skipped() const { return manager->GetObject()->m_uSkipped; }

  std::unique_ptr<COrv7CinemaManager> manager;
  std::vector<uint8_t> sceneBytes;
  PostProcessScene scene;
};

TEST_F(CinemaPostRecordTest, SunAndBlurRecordsSetTheirFlagValuesAndKernel) {
  Send(0x4401, Record(0, 1, {0.25f, -1.0f, 0.5f}));
  EXPECT_EQ(scene.m_uFlags & 1u, 1u);
  EXPECT_EQ(scene.m_cinema.nSunSwitch, 1);
  EXPECT_FLOAT_EQ(scene.m_cinema.afSunVector[0], 0.25f);
  EXPECT_FLOAT_EQ(scene.m_cinema.afSunVector[1], -1.0f);
  EXPECT_FLOAT_EQ(scene.m_cinema.afSunVector[2], 0.5f);

  // The sixth and seventh values are the blur's sigma and weight, the last two are distances in
  // hundredths: 250 becomes 2.5 and 40 becomes 0.4.
  Send(0x4402, Record(0, 1, {1, 2, 3, 4, 5, 1.0f, 1.0f, 250.0f, 40.0f}));
  EXPECT_EQ(scene.m_uFlags & 2u, 2u);
  for (int j = 0; j < 5; ++j) EXPECT_FLOAT_EQ(scene.m_cinema.afBlur[j], j + 1.0f);
  // The kernel is a Gaussian: with sigma 1 the centre is 1 / sqrt(2 * pi) = 0.3989, and one step
  // out it is multiplied by exp(-0.5), giving 0.2420.
  EXPECT_NEAR(scene.m_afBlurWeights[0], 0.3989f, 1e-4f) << "sigma 1, weight 1";
  EXPECT_NEAR(scene.m_afBlurWeights[1], 0.2420f, 1e-4f);
  EXPECT_FLOAT_EQ(scene.m_cinema.afBlurDistance[0], 2.5f);
  EXPECT_FLOAT_EQ(scene.m_cinema.afBlurDistance[1], 0.4f);
}

TEST_F(CinemaPostRecordTest, RecordsShorterThanSixteenBytesLeaveTheSceneAlone) {
  const PostProcessScene::SCinemaValues before = scene.m_cinema;
  const uint32_t uSkipped = Skipped();
  // One value makes a 12-byte record, four bytes under the limit, so both codes must be refused
  // before the flag or a value is written.
  for (uint16_t k : {0x4401, 0x4402}) Send(k, Record(0, 1, {9.0f}));
  EXPECT_EQ(scene.m_uFlags & 3u, 0u);
  EXPECT_EQ(scene.m_cinema.afSunVector[0], before.afSunVector[0]);
  EXPECT_EQ(scene.m_cinema.afBlur[0], before.afBlur[0]);
  EXPECT_EQ(Skipped() - uSkipped, 2u);
}

// The curve numbers r0, r1, r3 and r4 as integers, the other values as floats.
std::vector<uint8_t> CurveRecord(uint16_t uOn, const int32_t anCurves[4], std::vector<float> values) {
  // The values first go in as floats, then four of them are overwritten with integer bits. The
  // list therefore needs at least five entries, or the copy to r4 would run past the end.
  std::vector<uint8_t> r = Record(0, uOn, values);
  const uint32_t auAt[4] = {0, 1, 3, 4};
  for (int j = 0; j < 4; ++j) std::memcpy(r.data() + 8 + 4 * auAt[j], &anCurves[j], 4);
  return r;
}

TEST_F(CinemaPostRecordTest, CurveRecordWeighsTwoCurvesPerSetAndStoresItsValuesInOrder) {
  // Set 2: curves 0 and 1 by r2; set 1: curves 3 and 2 by r5; values r6, r8, r7, r9.
  const int32_t anFirst[4] = {0, 1, 3, 2};
  // The blend value goes to the second curve of a pair and the rest to the first. Set 2 has r2 =
  // 0.25, so curve 0 gets 0.75 and curve 1 gets 0.25; set 1 has r5 = 0.75, so curve 3 gets 0.25
  // and curve 2 gets 0.75.
  Send(0x4405, CurveRecord(1, anFirst, {0, 0, 0.25f, 0, 0, 0.75f, 6, 7, 8, 9}));
  EXPECT_EQ(scene.m_uFlags & 8u, 8u);
  const float kSet1[4] = {0, 0, 0.75f, 0.25f}, kSet2[4] = {0.75f, 0.25f, 0, 0};
  for (int j = 0; j < 4; ++j) {
    // Row 0 of the weights is set 1 and row 1 is set 2, the reverse of their order in the record.
    EXPECT_FLOAT_EQ(scene.m_cinema.afCurveWeight[0][j], kSet1[j]) << j;
    EXPECT_FLOAT_EQ(scene.m_cinema.afCurveWeight[1][j], kSet2[j]) << j;
  }
  const float kValues[4] = {6, 8, 7, 9};
  for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(scene.m_cinema.afValue[j], kValues[j]) << j;
  // Off clears the flag; a curve number outside the four names no weight.
  const int32_t anSecond[4] = {0, 7, -1, 2};
  // Each pair has one bad number, 7 in set 2 and -1 in set 1, so only curve 0 and curve 2 receive
  // their 0.5. The weights are written even though the record is off.
  Send(0x4405, CurveRecord(0, anSecond, {0, 0, 0.5f, 0, 0, 0.5f, 0, 0, 0, 0}));
  EXPECT_EQ(scene.m_cinema.afCurveWeight[1][3], 0.0f) << "curve 7 names no weight";
  EXPECT_EQ(scene.m_uFlags & 8u, 0u);
  EXPECT_FLOAT_EQ(scene.m_cinema.afCurveWeight[1][0], 0.5f);
  EXPECT_FLOAT_EQ(scene.m_cinema.afCurveWeight[0][2], 0.5f);
  // The total shows that the dropped halves landed on no other curve and that the weights of the
  // first record are gone: 0.5 + 0.5 = 1, where two full sets would give 2.
  float fSum = 0.0f;
  for (const auto& set : scene.m_cinema.afCurveWeight)
    for (float w : set) fSum += w;
  EXPECT_FLOAT_EQ(fSum, 1.0f);
}

TEST_F(CinemaPostRecordTest, ToneAndCinemaWordRecords) {
  // The tone arrives in hundredths, so 80 is stored as 0.8.
  Send(0x4406, Record(0, 1, {80.0f}));
  EXPECT_FLOAT_EQ(scene.m_cinema.fTone, 0.8f);
  // 0x4713: the word at byte 12 read as an integer; 1 gives 0xFFFFFF00 plus the byte.
  std::vector<uint8_t> r = Record(0, 1, {0.5f, 0.0f});
  const uint32_t f = 1;
  // Puts the integer's bits over the second float. The first value, 0.5, becomes the low byte: 0.5
  // * 255 = 127.5, cut down to 0x7F.
  std::memcpy(r.data() + 12, &f, 4);
  Send(0x4713, r);
  EXPECT_EQ(scene.m_cinema.uWord, 0xFFFFFF7Fu);
  // 0x4712 takes f from the instance's main data; without data the record is skipped.
  const uint32_t uSkipped = Skipped();
  // No entry with id 3 exists yet, so the word must keep the result of the record before.
  Send(0x4712, Record(3, 1, {1.0f}));
  EXPECT_EQ(Skipped() - uSkipped, 1u);
  EXPECT_EQ(scene.m_cinema.uWord, 0xFFFFFF7Fu);
  const uint32_t uMain = 0;
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 3, &uMain, 0, 4), nullptr);
  // The same record now finds its entry. A main data word of 0 leaves the upper bytes clear, and
  // 1.0 gives the low byte 0xFF.
  Send(0x4712, Record(3, 1, {1.0f}));
  EXPECT_EQ(scene.m_cinema.uWord, 0xFFu);
}

TEST_F(CinemaPostRecordTest, SunAndFlareBlockPacksItsColoursAndOrdersItsRange) {
  const float w[14] = {10, 20, 900, 300, 0.4f, 1.0f, 0.5f, 0.0f, 0.7f, 0.0f, 1.0f, 2.0f, 1.0f, 0.0f};
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 4, w, 0, sizeof w), nullptr);
  // The record is a bare head; its id 4 leads to the 14 floats of the entry, where all the values
  // come from.
  Send(0x4906, Record(4, 1));
  const PostProcessScene::SCinemaValues& v = scene.m_cinema;
  EXPECT_FLOAT_EQ(v.fFlareA, 0.7f);
  EXPECT_FLOAT_EQ(v.fFlareB, 0.4f);
  EXPECT_EQ(v.bFlareFlagA, 1);
  EXPECT_EQ(v.bFlareFlagB, 0);
  // Words 5 to 7 are 1.0, 0.5 and 0.0, packed as FF, 7F and 00 with the first channel highest.
  EXPECT_EQ(v.uFlareColour1, 0x00FF7F00u);
  // Words 9 to 11 are 0, 1 and 2. Without the clamp the 2 would give 510, which does not fit in
  // its byte.
  EXPECT_EQ(v.uFlareColour2, 0x0000FFFFu) << "channels clamped to 0..1";
  // The block gives 900 before 300; the smaller one is stored first.
  EXPECT_FLOAT_EQ(v.afFlareRange[0], 300.0f);
  EXPECT_FLOAT_EQ(v.afFlareRange[1], 900.0f);
  // A block shorter than its 14 words is not read.
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 6, w, 0, 52), nullptr);
  const uint32_t uSkipped = Skipped();
  Send(0x4906, Record(6, 1));
  EXPECT_EQ(Skipped() - uSkipped, 1u);
}

// The colour-curve records over the cinema's own scene: the instance's curves are copied whole,
// a curve set of the remembered scene is taken only when the table holds it, a cut begin points
// the scene back at the remembered curves.
TEST_F(CinemaPostRecordTest, ColourCurveRecordsPointTheCinemasSceneAtWholeCurves) {
  // Two sets of 768 bytes, filled with 10 and 20, so a pointer into the table shows which set was
  // chosen.
  std::vector<uint8_t> table(2 * 768, 10);
  std::fill(table.begin() + 768, table.end(), 20);
  scene.m_pColourCurves = table.data();
  scene.m_uColourCurveSize = static_cast<uint32_t>(table.size());
  std::vector<uint8_t> curves(768, 77);
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 3, curves.data(), 0, 768), nullptr);
  // One byte short of a whole set, to test the exact size limit.
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 4, curves.data(), 0, 767), nullptr);
  // Over another scene the cinema changes nothing.
  uint32_t uSkipped = Skipped();
  Send(0x4404, Record(3, 1));
  EXPECT_EQ(Skipped() - uSkipped, 1u);
  EXPECT_EQ(scene.GetColourCurves(), table.data());

  // Remembers the scene in the slot and puts the manager's own scene there, starting with the
  // remembered scene's curves. From here on the curve records have a scene they may change.
  manager->BeginPostScene();
  PostProcessScene& own = manager->GetPostScene();
  ASSERT_EQ(PostProcessSceneSlot::GetScene(), &own);
  EXPECT_EQ(own.GetColourCurves(), table.data());
  Send(0x4404, Record(3, 1));
  ASSERT_NE(own.GetColourCurves(), nullptr);
  EXPECT_NE(own.GetColourCurves(), curves.data()) << "a copy the manager keeps";
  // Checking the last byte shows that the copy reaches the end of the set.
  EXPECT_EQ(own.GetColourCurves()[767], 77);
  uSkipped = Skipped();
  Send(0x4404, Record(4, 1));  // 767 bytes
  Send(0x4404, Record(5, 1));  // no entry
  EXPECT_EQ(Skipped() - uSkipped, 2u);
  EXPECT_EQ(own.GetColourCurves()[0], 77);

  auto set = [](int32_t n) {
    std::vector<uint8_t> r = Record(0, 1, {0.0f});
    // The set number is an integer in the place of the first value, so its bits replace the float.
    std::memcpy(r.data() + 8, &n, 4);
    return r;
  };
  Send(0x4407, set(1));
  EXPECT_EQ(own.GetColourCurves(), table.data() + 768);
  uSkipped = Skipped();
  // The table holds sets 0 and 1. Set 2 would begin right at its end, 0x3F800000 is what a float
  // 1.0 looks like as an integer, and INT32_MAX times 768 overflows 32 bits, so a careless size
  // check could let it through.
  for (int32_t n : {2, -1, 0x3F800000, INT32_MAX}) Send(0x4407, set(n));
  Send(0x4407, Record(0, 1));  // no set number
  EXPECT_EQ(Skipped() - uSkipped, 5u);
  EXPECT_EQ(own.GetColourCurves(), table.data() + 768);

  // Gives the scene a tone of 0.5 first, so that the zero after the cut begin proves a rebuild and
  // not just an untouched value.
  Send(0x4406, Record(0, 1, {50.0f}));
  Send(0x8001, std::vector<uint8_t>(8, 0));
  EXPECT_EQ(own.GetColourCurves(), table.data()) << "the cut begin rebuilds the scene";
  EXPECT_FLOAT_EQ(own.m_cinema.fTone, 0.0f);
  manager->EndPostScene();
  EXPECT_EQ(PostProcessSceneSlot::GetScene(), &scene);
  // A scene cleared meanwhile (the map's release) is not brought back.
  manager->BeginPostScene();
  EXPECT_EQ(manager->GetSavedPostScene(), &scene);
  // The slot no longer holds the manager's scene when the post scene ends, so the remembered
  // pointer must not be written back.
  PostProcessSceneSlot::SetScene(nullptr);
  manager->EndPostScene();
  EXPECT_EQ(PostProcessSceneSlot::GetScene(), nullptr);
  // Without a remembered scene, the set record does nothing.
  manager->BeginPostScene();
  // The slot was empty at the begin, so there is no table to choose from. The record is then
  // ignored without being counted as skipped.
  uSkipped = Skipped();
  Send(0x4407, set(0));
  EXPECT_EQ(Skipped(), uSkipped);
  EXPECT_EQ(manager->GetPostScene().GetColourCurves(), nullptr);
  // Destroys the manager while its own scene is still in the slot; a pointer left there would
  // dangle.
  manager.reset();
  EXPECT_EQ(PostProcessSceneSlot::GetScene(), nullptr) << "a manager gone leaves no scene of its own";
  PostProcessSceneSlot::SetScene(&scene);
}

// The map records: 0x4403's last four values become the fog words 179 to 182 and 0x4903/0x4904
// put five values of their main data into sky slot 1 or 2, both in the committed result block.
TEST_F(CinemaPostRecordTest, MapRecordsWriteTheFogWordsAndTheSkySlotsOfTheResultBlock) {
  // Noted before Create, so that the end of the test destroys the map set only if it did not exist
  // before.
  const bool bMade = COrv7MapSet::GetInstance() == nullptr;
  COrv7MapSet* pSet = COrv7MapSet::Create();
  float saved[6][COrv7MapSet::kBlockFloats];
  // The map set is shared beyond this test, so its blocks are saved here and written back at the
  // end. Zeroing them in between makes a stray write visible.
  std::memcpy(saved, pSet->m_aafBlock, sizeof saved);
  std::memset(pSet->m_aafBlock, 0, sizeof saved);
  float* b = pSet->GetParameterBlock(2, 1);
  Send(0x4403, Record(0, 1, {1, 2, 3, 4, 5, 6, 7, 8}));
  for (int j = 0; j < 4; ++j) EXPECT_FLOAT_EQ(b[179 + j], 5.0f + j) << j;
  // The words on both sides of the four must stay zero, which catches a copy that is shifted or
  // too long.
  EXPECT_EQ(b[178], 0.0f);
  EXPECT_EQ(b[183], 0.0f);
  const float kSky[2][5] = {{0.5f, 0.1f, 0.2f, 0.3f, 1.0f}, {0.25f, 0.9f, 0.8f, 0.7f, 0.6f}};
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 3, kSky[0], 0, 20), nullptr);
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 4, kSky[1], 0, 20), nullptr);
  // 19 bytes, one less than the five floats of a sky slot.
  ASSERT_NE(manager->AddInstanceEntry(1, 1, 5, kSky[1], 0, 19), nullptr);
  Send(0x4903, Record(3, 1));
  Send(0x4904, Record(4, 1));
  for (int n = 1; n <= 2; ++n)
    EXPECT_EQ(std::memcmp(pSet->GetSkyColorSlot(n, 2, 1), kSky[n - 1], 20), 0) << n;
  EXPECT_EQ(pSet->GetSkyColorSlot(0, 2, 1)[0], 0.0f);
  EXPECT_EQ(pSet->GetSkyColorSlot(1, 2, 0)[0], 0.0f) << "the working copy stays";
  // Short records and main data change nothing.
  const uint32_t uSkipped = Skipped();
  // Three ways to fall short: seven values where eight are needed, the 19-byte entry, and id 6,
  // which has no entry.
  Send(0x4403, Record(0, 1, {9, 9, 9, 9, 9, 9, 9}));
  Send(0x4904, Record(5, 1));
  Send(0x4903, Record(6, 1));
  EXPECT_EQ(Skipped() - uSkipped, 3u);
  EXPECT_FLOAT_EQ(b[182], 8.0f);
  EXPECT_EQ(std::memcmp(pSet->GetSkyColorSlot(2, 2, 1), kSky[1], 20), 0);
  std::memcpy(pSet->m_aafBlock, saved, sizeof saved);
  if (bMade) COrv7MapSet::Destroy();
}

TEST_F(CinemaPostRecordTest, TheSceneDefaultsClearTheCinemaValues) {
  Send(0x4406, Record(0, 1, {50.0f}));
  PostProcessScene copy;
  copy.Init();
  // The copy is taken while the tone is still 0.5; the Reset below then clears the source alone.
  copy.CopyFrom(scene);
  EXPECT_FLOAT_EQ(copy.m_cinema.fTone, 0.5f) << "a copy keeps them";
  scene.Reset();
  EXPECT_FLOAT_EQ(scene.m_cinema.fTone, 0.0f);
}

TEST_F(CinemaPostRecordTest, MotionBlurTakesTheExtraValueAndSkipsFramesThatDoNotContinue) {
  CreateMotionBlur();
  COrv7MotionBlur* pBlur = COrv7MotionBlur::GetInstance();
  ASSERT_NE(pBlur, nullptr);
  Send(0x4905, Record(0, 1, {0.3f}));
  EXPECT_FLOAT_EQ(pBlur->m_fExtra, 0.3f);
  struct Case {
    uint32_t w;
    uint8_t skip;
  };
  // The word is the frame number. 1 continues and 7 does not; the second 1 shows that the skip
  // flag is lowered again and does not stick.
  for (const Case& c : {Case{1, 0}, Case{7, 1}, Case{1, 0}}) {
    std::vector<uint8_t> r(8, 0);
    std::memcpy(r.data(), &c.w, 4);
    Send(0x8002, r);
    EXPECT_EQ(pBlur->m_bSkip, c.skip) << c.w;
  }
  // A frame begin of another track changes nothing.
  std::vector<uint8_t> r(8, 0);
  // Frame 5 would not continue either, so the flag staying 0 is due to the track alone.
  r[0] = 5;
  Send(0x8002, r, 2);
  EXPECT_EQ(pBlur->m_bSkip, 0);
  DeleteMotionBlur();
}

TEST_F(CinemaPostRecordTest, AFrameBeginThatDoesNotContinueClearsTheForwardBeginCounter) {
  std::vector<uint8_t> begin(8, 0);
  Send(0x8001, begin);
  Send(0x8001, begin);
  // The counter must be raised before the frame begins are sent, otherwise the check for zero at
  // the end would prove nothing.
  EXPECT_FALSE(manager->IsBeginCounterZero(1));
  std::vector<uint8_t> r(8, 0);
  r[0] = 1;
  Send(0x8002, r);
  EXPECT_FALSE(manager->IsBeginCounterZero(1)) << "frame 1 continues";
  r[0] = 9;
  Send(0x8002, r);
  EXPECT_TRUE(manager->IsBeginCounterZero(1));
}

TEST_F(CinemaPostRecordTest, TheReverseBeginCounterHoldsWhileTheWordNamesTheCutRecordAfterTheCut) {
  // Segment 1 with cuts 1 and 2: the record after cut 1's place is cut 2's.
  cinefile::Scene two;
  two.SegmentCount = 1;
  two.Tracks.push_back({1, "track1", {{{1, "c1"}, {2, "c2"}}}});
  sceneBytes = cinefile::WriteScene(two);
  ASSERT_TRUE(manager->GetSceneInfo().RegisterScene(sceneBytes.data(), sceneBytes.size(), false));
  // A negative speed means reverse playback, the direction in which 0x8006 is the cut begin.
  manager->m_fSpeed = -1.0f;
  const std::vector<uint8_t> begin(8, 0);
  Send(0x8006, begin);
  Send(0x8006, begin);
  ASSERT_FALSE(manager->IsReverseBeginCounterZero(1));
  struct Case {
    uint32_t w;
    bool bCleared;
  };
  // The order matters: word 2 has to leave the counter standing before word 1 clears it, since
  // nothing raises it again in between.
  for (const Case& c : {Case{2, false}, Case{1, true}}) {
    std::vector<uint8_t> r(8, 0);
    std::memcpy(r.data(), &c.w, 4);
    Send(0x8002, r);
    EXPECT_EQ(manager->IsReverseBeginCounterZero(1), c.bCleared) << c.w;
  }
}

// Plays reverse, forward, reverse, with the speed set to match each cut begin. Each begin raises
// its own direction's counter and zeroes the other, so a change of direction does not meet a count
// left from before.
TEST_F(CinemaPostRecordTest, EachDirectionsCutBeginClearsTheOthersCounter) {
  const std::vector<uint8_t> begin(8, 0);
  manager->m_fSpeed = -1.0f;
  Send(0x8006, begin);
  ASSERT_FALSE(manager->IsReverseBeginCounterZero(1));
  manager->m_fSpeed = 1.0f;
  Send(0x8001, begin);
  EXPECT_TRUE(manager->IsReverseBeginCounterZero(1));
  EXPECT_FALSE(manager->IsBeginCounterZero(1));
  manager->m_fSpeed = -1.0f;
  Send(0x8006, begin);
  EXPECT_TRUE(manager->IsBeginCounterZero(1));
}

}  // namespace
