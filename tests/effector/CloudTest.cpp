// Cloud placement and shape files, object clouds and their jobs, the in-cloud test and the cloud
// manager's layers, wind and constant block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "CloudFileBuilder.h"
#include "effector/cloud/CloudFiles.h"
#include "effector/cloud/CloudManager.h"
#include "effector/cloud/ObjCloud.h"

namespace {

using namespace Effector;
using cloudtest::MakeBdd;
using cloudtest::MakeBoc;
using cloudtest::SPlacement;
using cloudtest::SPoint;

// Checks the cloud code from file image to finished constant block. The images come from the
// builders, are bound by the file classes directly or handed to a manager, and the clouds then
// write into memory the test owns, where the results are read back. Push and flush functions are
// static on the manager class, so a scope object sets and clears them around each manager. Most
// expected values are small sums that can be followed from the inputs.
std::vector<SPoint> Points(int n, float fStep = 100.0f) {
  std::vector<SPoint> v;
  for (int i = 0; i < n; ++i) v.push_back({fStep * static_cast<float>(i), -fStep * static_cast<float>(i)});
  return v;
}

// x is 10 times the index, so a cloud's position tells which placement it came from.
std::vector<SPlacement> Placements(int n, int32_t nShape = 0) {
  std::vector<SPlacement> v;
  for (int i = 0; i < n; ++i) v.push_back({nShape, 10.0f * static_cast<float>(i), 5.0f});
  return v;
}

// Jobs pushed by the manager run at once on the test thread; the flush does nothing more.
int32_t RunAtOnce(CX360Job* p) {
  p->Run();
  return 0;
}
// A negative result stands for a job that was not taken; the pusher is then expected to run it
// itself.
int32_t Refuse(CX360Job*) { return -1; }
void NoFlush() {}

// The functions are set before the manager is created. On the way out the destructor's body clears
// them first and the member manager is destroyed after that.
struct ManagerScope {
  ManagerScope() {
    CCloudManager::SetPushFunction(&RunAtOnce);
    CCloudManager::SetFlushFunction(&NoFlush);
    m = std::make_unique<CCloudManager>();
  }
  ~ManagerScope() {
    CCloudManager::SetPushFunction(nullptr);
    CCloudManager::SetFlushFunction(nullptr);
  }
  std::unique_ptr<CCloudManager> m;
};

TEST(CloudFiles, AllCountsZeroBindAtHeaderEnd) {
  const std::vector<SPoint> s[4];
  std::vector<uint8_t> b = MakeBdd(s, {});
  CBDD bdd;
  ASSERT_TRUE(bdd.Bind(b.data(), b.size()));
  for (int32_t i = 0; i < CBDD::kSections; ++i) EXPECT_EQ(bdd.GetSectionOffset(i), 156u) << i;
  ManagerScope scope;
  ASSERT_TRUE(scope.m->SetPlacementData(b.data(), b.size()));
  EXPECT_TRUE(scope.m->Build());
  EXPECT_EQ(scope.m->GetObjectCloudCount(), 0);
  EXPECT_EQ(scope.m->GetFlatCloudCount(), 0);
  EXPECT_EQ(scope.m->GetBackgroundCount(), 0);
  EXPECT_EQ(scope.m->GetHighFlatCount(), 0);
  EXPECT_EQ(scope.m->GetBackgroundFlatCount(), 0);
}

TEST(CloudFiles, SectionsArePacked) {
  const std::vector<SPoint> s[4] = {Points(2), Points(1), {}, Points(3)};
  std::vector<uint8_t> b = MakeBdd(s, Placements(2, 4));
  CBDD bdd;
  ASSERT_TRUE(bdd.Bind(b.data(), b.size()));
  // Section A holds 2 points, so the next starts at 156 + 16 = 172 and, after one point, the third
  // at 180. That one is empty, so the fourth shares its offset; three points later the placements
  // start at 204.
  EXPECT_EQ(bdd.GetSectionOffset(CBDD::kFlat), 172u);
  EXPECT_EQ(bdd.GetSectionOffset(CBDD::kBackground), 180u);
  EXPECT_EQ(bdd.GetSectionOffset(CBDD::kBackgroundFlat), 180u);
  EXPECT_EQ(bdd.GetSectionOffset(CBDD::kObject), 204u);
  float x = 0, z = 0;
  int32_t shape = -1;
  ASSERT_TRUE(bdd.GetPoint(CBDD::kBackgroundFlat, 2, &x, &z));
  EXPECT_FLOAT_EQ(x, 200.0f);
  // Three points have indices 0 to 2; an index equal to the count is refused.
  EXPECT_FALSE(bdd.GetPoint(CBDD::kBackgroundFlat, 3, &x, &z));
  ASSERT_TRUE(bdd.GetPlacement(1, &shape, &x, &z));
  EXPECT_EQ(shape, 4);
  EXPECT_FLOAT_EQ(x, 10.0f);
  EXPECT_FALSE(bdd.GetPlacement(2, &shape, &x, &z));
  // The image is read, never written.
  EXPECT_EQ(b, MakeBdd(s, Placements(2, 4)));
}

TEST(CloudFiles, BadPlacementFilesAreNotBound) {
  const std::vector<SPoint> s[4] = {Points(2), Points(1), {}, Points(3)};
  const std::vector<uint8_t> good = MakeBdd(s, Placements(2));
  struct Case {
    const char* name;
    size_t at;
    int32_t value;  // written at `at` (or the size cut when at == 0)
  };
  // The good image is 156 + 6 * 8 + 2 * 12 = 228 bytes, so even one placement more than it holds
  // runs past the end. The huge count times 8 does not fit in 32 bits, so a size sum that wrapped
  // would let it through.
  const Case cases[] = {{"magic", 0, 0x20444443}, {"version", 4, 0x31303031}, {"count A beyond", 16, 1000},
                        {"count E beyond", 68, 3},   {"negative count", 40, -1}, {"huge count", 28, 0x7fffffff},
                        {"cut", 1, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> b = good;
    size_t n = b.size();
    // Offset 1 is the mark for the cut case, as no header word starts there; offset 0 is the magic
    // itself.
    if (c.at == 1)
      n -= 1;
    else
      cloudtest::PutI(b, c.at, c.value);
    CBDD bdd;
    EXPECT_FALSE(bdd.Bind(b.data(), n)) << c.name;
    EXPECT_FALSE(bdd.IsBound()) << c.name;
    // A refused image must also report no entries, so that loops over its counts do nothing.
    EXPECT_EQ(bdd.GetCount(CBDD::kObject), 0) << c.name;
  }
  CBDD bdd;
  // One byte less than the header.
  EXPECT_FALSE(bdd.Bind(good.data(), 155));
  EXPECT_FALSE(bdd.Bind(nullptr, 0));
  ASSERT_TRUE(bdd.Bind(good.data(), good.size()));
  // A failing second bind leaves nothing bound.
  EXPECT_FALSE(bdd.Bind(good.data(), 100));
  EXPECT_FALSE(bdd.IsBound());
}

TEST(CloudFiles, ShapeBindsCheckTheirPuffSet) {
  std::vector<uint8_t> b = MakeBoc(100.0f, {{1, 2, 3, 4, 0}, {5, 6, 7, 8, 1}});
  CBOC boc;
  // Two puffs need 12 + 2 * 44 = 100 bytes; 99 is too few, and 11 does not even hold the header.
  EXPECT_FALSE(boc.Bind(b.data(), b.size() - 1));
  EXPECT_FALSE(boc.HasData());
  EXPECT_FALSE(boc.Bind(b.data(), 11));
  cloudtest::PutI(b, 0, -1);
  EXPECT_FALSE(boc.Bind(b.data(), b.size()));
  cloudtest::PutI(b, 0, 0x7fffffff);
  EXPECT_FALSE(boc.Bind(b.data(), b.size()));
  cloudtest::PutI(b, 0, 0);
  // A shape without puffs is valid, so whether data is bound cannot be told from the puff count.
  ASSERT_TRUE(boc.Bind(b.data(), 12));
  EXPECT_TRUE(boc.HasData());
  EXPECT_EQ(boc.GetPuffCount(), 0);
}

TEST(CloudFiles, SecondShapeBindStartsFromTheUnscaledImage) {
  const std::vector<uint8_t> b = MakeBoc(100.0f, {{1, 2, 3, 4, 0}, {5, 6, 7, 8, 1}});
  CBOC boc;
  ASSERT_TRUE(boc.Bind(b.data(), b.size()));
  // Scaling reaches the radius, the puff centres and the puff radii: 7 becomes 14 and 8 becomes
  // 16. The integer words and the fade flag keep their values.
  boc.ScaleShape(2.0f);
  EXPECT_FLOAT_EQ(boc.GetRadius(), 200.0f);
  EXPECT_FLOAT_EQ(boc.GetPuffs()[1].afCentre[2], 14.0f);
  EXPECT_FLOAT_EQ(boc.GetPuffs()[1].fRadius, 16.0f);
  EXPECT_EQ(boc.GetPuffs()[1].auTriple2[2], 105u);
  EXPECT_EQ(boc.GetPuffs()[1].nFadeFlag, 1);
  ASSERT_TRUE(boc.Bind(b.data(), b.size()));
  EXPECT_FLOAT_EQ(boc.GetRadius(), 100.0f);
  EXPECT_FLOAT_EQ(boc.GetPuffs()[1].afCentre[2], 7.0f);
  boc.ScaleShape(3.0f);
  // Rebuild takes its factor from the unscaled shape: the radius 4 was 12 after the scaling by 3
  // and is 4 again, not 12 times 1.
  boc.Rebuild(1.0f);
  EXPECT_FLOAT_EQ(boc.GetPuffs()[0].fRadius, 4.0f);
  boc.Release();
  EXPECT_FALSE(boc.HasData());
}

TEST(ObjCloud, JobRangesSplitOver31) {
  struct Case {
    int32_t n, nPushed, nPer, nRestFirst, nRest;
  };
  // 31 jobs take n / 31 clouds each and entry 31 takes the remainder. For 100 clouds that is 3
  // each, covering 0 to 92, and 7 from 93 on, so 32 jobs. With 30 clouds the share is 0 and only
  // the remainder job is pushed; with 62 nothing remains and 31 are.
  const Case cases[] = {{0, 0, 0, 0, 0}, {30, 1, 0, 0, 30}, {31, 31, 1, 0, 0}, {62, 31, 2, 0, 0}, {100, 32, 3, 93, 7}};
  for (const Case& c : cases) {
    int32_t first[32], count[32];
    EXPECT_EQ(SplitCloudRanges(c.n, first, count), c.nPushed) << c.n;
    for (int32_t j = 0; j < 31; ++j) {
      EXPECT_EQ(count[j], c.nPer) << c.n << " job " << j;
      // The first index is compared only for jobs that have clouds.
      if (c.nPer) EXPECT_EQ(first[j], j * c.nPer) << c.n;
    }
    EXPECT_EQ(count[31], c.nRest) << c.n;
    if (c.nRest) EXPECT_EQ(first[31], c.nRestFirst) << c.n;
  }
}

struct CloudFixture : ::testing::Test {
  void SetUp() override {
    // One puff with the fade flag and one without, in that order, so their instance records can be
    // told apart. The cloud's scale of 2 doubles their sizes in the output.
    shape = MakeBoc(900.0f, {{10, 20, 30, 40, 1}, {1, 2, 3, 4, 0}});
    ASSERT_TRUE(boc.Bind(shape.data(), shape.size()));
    for (int i = 0; i < 56; ++i) params[i] = 0.0f;
    params[14] = 2500.0f;
    cloud = CObjCloud(3, &boc, params, 100.0f, 200.0f, 2.0f);
    cloud.SetFrameMemory(block, instances);
    cloud.m_bEnabled = 1;
  }
  std::vector<uint8_t> shape;
  CBOC boc;
  float params[56];
  CObjCloud cloud;
  alignas(16) float block[48] = {};
  // Room for two records of 12 floats, one for each puff.
  alignas(16) float instances[24] = {};
};

// The count is an integer at byte 40 of a float block, the same place as block[10], so its bytes
// are copied out instead of converting a float.
int32_t BlockCount(const float* pBlock) {
  int32_t n;
  std::memcpy(&n, reinterpret_cast<const uint8_t*>(pBlock) + 40, 4);
  return n;
}

TEST_F(CloudFixture, FarFlaggedPuffIsLeftOut) {
  // Depth 7000 is past the far limit of 6000, so the flagged puff is dropped and the unflagged one
  // moves up into the first record.
  cloud.m_fSortDepth = 7000.0f;
  cloud.BuildPuffs(4000.0f, 6000.0f, 0.5f);
  ASSERT_EQ(BlockCount(block), 1);
  EXPECT_FLOAT_EQ(instances[0], 2.0f);  // the unflagged puff, scaled
  EXPECT_FLOAT_EQ(instances[3], 8.0f);
  EXPECT_FLOAT_EQ(instances[7], 0.5f);  // alpha = fade
  EXPECT_FLOAT_EQ(block[0], 100.0f);
  EXPECT_FLOAT_EQ(block[1], 2500.0f);
  EXPECT_FLOAT_EQ(block[2], 200.0f);

  // Depth 5000 is halfway between 4000 and 6000, so t is 0.5 and the flagged puff's alpha is 0.5 *
  // 0.5 = 0.25. The unflagged puff ignores depth and keeps the plain fade, at 12 + 7 = 19.
  cloud.m_fSortDepth = 5000.0f;
  cloud.BuildPuffs(4000.0f, 6000.0f, 0.5f);
  ASSERT_EQ(BlockCount(block), 2);
  EXPECT_FLOAT_EQ(instances[7], 0.25f);  // t x fade
  EXPECT_FLOAT_EQ(instances[19], 0.5f);
  uint32_t u;
  // The word is carried over as bits; reading it as a float would not give 103.
  std::memcpy(&u, &instances[8], 4);
  EXPECT_EQ(u, 103u);
}

TEST_F(CloudFixture, NoInstanceSpaceClearsThePointer) {
  cloud.SetFrameMemory(block, nullptr);
  // Puts non-zero bits in the count word, so the 0 expected below has to be written by BuildPuffs.
  block[10] = 1.0f;
  cloud.BuildPuffs(4000.0f, 6000.0f, 1.0f);
  EXPECT_EQ(BlockCount(block), 0);
  uintptr_t u = 1;
  std::memcpy(&u, reinterpret_cast<const uint8_t*>(block) + 32, sizeof(u));
  EXPECT_EQ(u, 0u);
}

TEST_F(CloudFixture, NearFadeByDistanceFromTheCentre) {
  for (const auto& [fDistance, fAlpha] : {std::pair{2000.0f, 0.0f}, {4500.0f, 1.0f}, {3500.0f, 0.5f}}) {
    SCloudJobRecord rec{};
    // The centre is moved along x only, so its distance from the cloud at (100, 2500, 200) is
    // exactly fDistance.
    rec.afFadeCentre[0] = 100.0f - fDistance;
    rec.afFadeCentre[1] = 2500.0f;
    rec.afFadeCentre[2] = 200.0f;
    rec.pParameters = params;
    rec.fNear = 4000.0f;
    rec.fFar = 6000.0f;
    rec.bNearFade = 1;
    SCloudJobRange range{&cloud, 1};
    COrv7CloudConstructConstantJob job;
    job.SetInputs(&rec, &range);
    // Nearer than fNear, so the flagged puff is kept as well and the count stays 2 at each
    // distance; only alpha changes.
    cloud.m_fSortDepth = 1000.0f;
    job.Run();
    ASSERT_EQ(BlockCount(block), 2);
    EXPECT_FLOAT_EQ(instances[19], fAlpha) << fDistance;  // the unflagged puff
  }
}

TEST_F(CloudFixture, InCloudTestAndDistanceBuffer) {
  // A plain sort point stands first in the list, so the search has to pass over items that are not
  // clouds.
  CSortPoint other;
  CSortPoint* items[2] = {&other, &cloud};
  // Depths 299 and -300 lie on either side of a limit of 300, which applies behind the camera too.
  // The cloud's scale of 2 must not widen it.
  cloud.m_fSortDepth = 299.0f;  // radius 900 without the placement scale
  EXPECT_EQ(FindCameraCloud(items, 2, 2000.0f, 2000.0f), &cloud);
  // Equal heights still find the cloud above; one unit lower does not.
  EXPECT_EQ(FindCameraCloud(items, 2, 1999.0f, 2000.0f), nullptr);
  cloud.m_fSortDepth = -300.0f;
  EXPECT_EQ(FindCameraCloud(items, 2, 2500.0f, 2000.0f), nullptr);

  CCloudDistanceBuffer buffer;
  // Three frames in a row find a cloud: inside from the second.
  buffer.Record(&cloud);
  EXPECT_FALSE(buffer.IsCameraInCloud());
  buffer.Advance();
  buffer.Record(&cloud);
  EXPECT_TRUE(buffer.IsCameraInCloud());
  buffer.Advance();
  buffer.Record(&cloud);
  EXPECT_TRUE(buffer.IsCameraInCloud());
  // Two empty frames clear it.
  buffer.Advance();
  EXPECT_TRUE(buffer.IsCameraInCloud());
  buffer.Advance();
  EXPECT_FALSE(buffer.IsCameraInCloud());
  // Four advances end at 1, as in a ring of three entries that starts at 0.
  EXPECT_EQ(buffer.GetCurrent(), 1);
}

// Takes a manager through the loading order: shape, placements, Build, then the loaded mark. Only
// shape 0 is supplied, so placements that name another index have nothing to draw. The images are
// members so that their bytes stay in place while a test uses the manager.
struct LoadedManager {
  LoadedManager(const std::vector<SPoint> (&s)[4], const std::vector<SPlacement>& e, float fDir = 0, float fSpeed = 0)
      : placement(MakeBdd(s, e, fDir, fSpeed)), shape(MakeBoc(600.0f, {{1, 1, 1, 1, 0}})) {
    EXPECT_TRUE(scope.m->SetShapeData(shape.data(), shape.size(), 0));
    EXPECT_TRUE(scope.m->SetPlacementData(placement.data(), placement.size()));
    EXPECT_TRUE(scope.m->Build());
    scope.m->SetLoaded();
  }
  ManagerScope scope;
  std::vector<uint8_t> placement, shape;
  CCloudManager& M() { return *scope.m; }
};

TEST(CloudManager, PlacementsWithoutShapeNeverDraw) {
  const std::vector<SPoint> s[4];
  // Index 1 has no shape loaded, and 20 and -1 name none either. All four still get an entry, so
  // cloud numbers keep matching the file, but the last three are blanked.
  LoadedManager l(s, {{0, 100, 200}, {1, 300, 400}, {20, 5, 5}, {-1, 5, 5}});
  ASSERT_EQ(l.M().GetObjectCloudCount(), 4);
  const CObjCloud* c = l.M().GetObjectClouds();
  EXPECT_EQ(c[0].GetShapeIndex(), 0);
  EXPECT_FLOAT_EQ(c[0].GetPosition()[1], 2500.0f);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(c[i].GetShapeIndex(), -1) << i;
    EXPECT_EQ(c[i].GetShape(), nullptr) << i;
    EXPECT_FLOAT_EQ(c[i].GetPosition()[0], 0.0f) << i;
    EXPECT_FLOAT_EQ(c[i].GetScale(), 0.0f) << i;
  }
}

TEST(CloudManager, BuildConstantsRunsEveryRangeAndRefusedJobsOnTheCaller) {
  const std::vector<SPoint> s[4];
  LoadedManager l(s, Placements(100));
  CCloudManager::SetPushFunction(&Refuse);
  // 48 floats of constants for each cloud and 12 for its single puff.
  std::vector<float> blocks(100 * 48), records(100 * 12);
  CObjCloud* c = l.M().GetObjectClouds();
  for (int i = 0; i < 100; ++i) {
    c[i].m_bEnabled = 1;
    c[i].SetFrameMemory(&blocks[48 * i], &records[12 * i]);
  }
  // ReserveInstances finds no geometry stream without the library: hand the memory back after.
  l.M().BuildConstants();
  // Refused jobs count as pushed: 31 equal ones of 3 clouds and one for the 7 left from cloud 93
  // on.
  EXPECT_EQ(l.M().GetPushedJobs(), 32);
  EXPECT_EQ(l.M().GetRange(31).pFirst, c + 93);
  EXPECT_EQ(l.M().GetRange(31).nCount, 7);
  EXPECT_EQ(l.M().GetRange(30).pFirst, c + 90);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(BlockCount(&blocks[48 * i]), 0) << i;
}

TEST(CloudManager, ObjectCloudJobsRunOnTheJobWorkers) {
  const std::vector<SPoint> s[4];
  LoadedManager l(s, Placements(100));
  // With no functions set the manager uses its own job path, so the blocks may be written on other
  // threads. The checks right after RunObjectCloudJobs hold only if it waits for them.
  CCloudManager::SetPushFunction(nullptr);
  CCloudManager::SetFlushFunction(nullptr);
  std::vector<float> blocks(100 * 48), records(100 * 12);
  CObjCloud* c = l.M().GetObjectClouds();
  for (int i = 0; i < 100; ++i) {
    c[i].m_bEnabled = 1;
    c[i].m_fSortDepth = 1000.0f;
    c[i].SetFrameMemory(&blocks[48 * i], &records[12 * i]);
  }
  for (int frame = 0; frame < 3; ++frame) {
    l.M().RunObjectCloudJobs();
    ASSERT_EQ(l.M().GetPushedJobs(), 32);
    for (int i = 0; i < 100; ++i) {
      ASSERT_EQ(BlockCount(&blocks[48 * i]), 1) << i;
      EXPECT_FLOAT_EQ(blocks[48 * i], 10.0f * i);
      EXPECT_FLOAT_EQ(records[12 * i + 7], 1.0f);
    }
    // Wipes the results, so the next frame cannot pass on values left from this one.
    std::fill(blocks.begin(), blocks.end(), 0.0f);
  }
}

TEST(CloudManager, WindDriftWrapsAndSwitchesOff) {
  const std::vector<SPoint> s[4] = {{}, {{60000.0f, 10.0f}}, {}, {}};
  LoadedManager l(s, {{0, 60000.0f, 10.0f}}, 180.0f, 10.0f);
  // Direction 180 drifts towards -x: 10 * 20000 = 200000, and 60000 - 200000 = -140000. Adding the
  // world's width of 131072 gives -8928.
  l.M().UpdateWind(20000.0f);
  EXPECT_NEAR(l.M().GetObjectClouds()[0].GetPosition()[0], -8928.0f, 0.5f);
  EXPECT_NEAR(l.M().GetObjectClouds()[0].GetPosition()[2], 10.0f, 0.5f);
  EXPECT_NEAR(l.M().GetFlatClouds()[0].GetPosition()[0], -8928.0f, 0.5f);
  // Switching the wind off puts clouds back at their placement on the next update; the drift is
  // not just frozen.
  l.M().SetWindEnabled(false);
  l.M().UpdateWind(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(l.M().GetObjectClouds()[0].GetPosition()[0], 60000.0f);
  EXPECT_FLOAT_EQ(l.M().GetFlatClouds()[0].GetPosition()[0], 60000.0f);

  LoadedManager still(s, {{0, 60000.0f, 10.0f}}, 180.0f, 0.0f);
  still.M().UpdateWind(20000.0f);
  EXPECT_FLOAT_EQ(still.M().GetObjectClouds()[0].GetPosition()[0], 60000.0f);
  // The range includes -65536 but not 65536: -65537 + 131072 = 65535, while 65536 itself becomes
  // -65536.
  EXPECT_FLOAT_EQ(WrapWorld(-65537.0f), 65535.0f);
  EXPECT_FLOAT_EQ(WrapWorld(65536.0f), -65536.0f);
}

// The drift belongs to the map its clouds were built for: a map loaded after another (a mission
// after the menu background's cinema) starts its clouds where its placement puts them, however
// long the one before drifted.
TEST(CloudManager, ABuildStartsTheWindDriftAfresh) {
  const std::vector<SPoint> s[4] = {{}, {{1000.0f, 10.0f}}, {}, {}};
  LoadedManager l(s, {{0, 1000.0f, 10.0f}}, 0.0f, 10.0f);
  l.M().UpdateWind(300.0f);  // five minutes of the earlier map
  EXPECT_NEAR(l.M().GetObjectClouds()[0].GetPosition()[0], 4000.0f, 0.5f);
  // The second build reuses the placement and shape data already set; only the clouds are
  // released. The loaded mark is taken off before that and set again after the build.
  l.M().ClearLoaded();
  l.M().ReleaseClouds();
  ASSERT_TRUE(l.M().Build());
  l.M().SetLoaded();
  l.M().UpdateWind(1.0f);
  // 1000 + 10 * 1 = 1010. Had the earlier 300 s been kept, it would be 4010.
  EXPECT_NEAR(l.M().GetObjectClouds()[0].GetPosition()[0], 1010.0f, 0.01f);
  EXPECT_NEAR(l.M().GetFlatClouds()[0].GetPosition()[0], 1010.0f, 0.01f);
}

TEST(CloudManager, CameraAtTheFlatLayerCountsAsBelow) {
  const std::vector<SPoint> s[4];
  LoadedManager l(s, {});
  const float* w = l.M().GetParameters();
  SCloudSceneView view;
  // Exactly at the layer's height, the edge between the two cases.
  view.fEyeHeight = w[12];
  view.fViewB = 2.0f;
  l.M().UpdateSceneConstants(0.7f, view);
  const float* c = l.M().GetConstantBlock(0);
  EXPECT_FLOAT_EQ(c[50], w[33]);
  EXPECT_FLOAT_EQ(c[51], w[34]);
  EXPECT_FLOAT_EQ(c[27], 1.0f);
  EXPECT_FLOAT_EQ(c[24], 0.0f);
  EXPECT_FLOAT_EQ(c[7], 0.7f);
  EXPECT_FLOAT_EQ(c[11], -2.0f);
  EXPECT_FLOAT_EQ(c[44], 3.0f);
  EXPECT_FLOAT_EQ(c[49], 6.0f);
  EXPECT_FALSE(l.M().IsCameraAbove());
  // Well above the layer, so the other set of values is written. The pointer c is not fetched
  // again: block 0 must stay at the same address between updates.
  view.fEyeHeight = w[12] + 700.0f;
  l.M().UpdateSceneConstants(0.7f, view);
  EXPECT_FLOAT_EQ(c[50], 1.0f);
  EXPECT_FLOAT_EQ(c[51], 0.0f);
  EXPECT_FLOAT_EQ(c[27], w[38]);
  EXPECT_FLOAT_EQ(c[24], 1.0f);
  EXPECT_TRUE(l.M().IsCameraAbove());
}

TEST(CloudManager, SetParametersSwapsAndScalesColours) {
  ManagerScope scope;
  float block[56];
  // Each entry holds its own index, so a result shows where it was read from.
  for (int i = 0; i < 56; ++i) block[i] = static_cast<float>(i);
  scope.m->SetParameters(block);
  const float* w = scope.m->GetParameters();
  // In these triples the outer two entries trade places and all are divided by 255: w[15] becomes
  // 17 / 255 and w[17] becomes 15 / 255. Entry 48 is only divided and entry 12 is copied as it is.
  for (int t : {15, 19, 30, 41, 44}) {
    EXPECT_FLOAT_EQ(w[t], static_cast<float>(t + 2) / 255.0f) << t;
    EXPECT_FLOAT_EQ(w[t + 1], static_cast<float>(t + 1) / 255.0f) << t;
    EXPECT_FLOAT_EQ(w[t + 2], static_cast<float>(t) / 255.0f) << t;
  }
  EXPECT_FLOAT_EQ(w[48], 48.0f / 255.0f);
  EXPECT_FLOAT_EQ(w[12], 12.0f);
  scope.m->SetDefaultParameters();
  // w was fetched before the defaults were set, so the parameters must be changed in place.
  EXPECT_FLOAT_EQ(w[14], 2500.0f);
  EXPECT_FLOAT_EQ(w[15], 140.0f / 255.0f);
}

TEST(CloudManager, PointLayersAreCutAt511) {
  const std::vector<SPoint> s[4] = {Points(600, 1.0f), {}, {}, Points(3)};
  LoadedManager l(s, {});
  EXPECT_EQ(l.M().GetHighFlatCount(), 511);
  EXPECT_EQ(l.M().GetBackgroundFlatCount(), 3);
  // Points take four floats, x first and z second. At a step of 1, index 510 holds x 510: the cut
  // keeps the first 511 points and drops the tail.
  EXPECT_FLOAT_EQ(l.M().GetHighFlatPoints()[4 * 510], 510.0f);
  EXPECT_FLOAT_EQ(l.M().GetBackgroundFlatPoints()[4 * 2 + 1], -200.0f);
}

TEST(CloudManager, BackgroundSortsFarthestFirstKeepingFileOrder) {
  // Four of the points are 100 from the camera at the origin, so only a sort that keeps equal
  // items in order gives the expected list. The point at 500 comes first.
  const std::vector<SPoint> s[4] = {{}, {}, {{100, 0}, {0, 100}, {500, 0}, {-100, 0}, {0, -100}}, {}};
  LoadedManager l(s, {});
  float out[20];
  ASSERT_EQ(l.M().SortBackground(0.0f, 0.0f, out), 5);
  const float expectX[5] = {500, 100, 0, -100, 0};
  const float expectZ[5] = {0, 0, 100, 0, -100};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(out[4 * i], expectX[i]) << i;
    EXPECT_FLOAT_EQ(out[4 * i + 1], expectZ[i]) << i;
    EXPECT_FLOAT_EQ(out[4 * i + 3], 0.0f);
  }
}

TEST(CloudManager, LayerSwitches) {
  ManagerScope scope;
  // Five switches set six layers, so arguments and layer numbers do not line up: the second
  // argument is false, yet layer 1 is on.
  scope.m->SetLayers(true, false, true, false, true);
  EXPECT_TRUE(scope.m->GetLayer(0));
  EXPECT_TRUE(scope.m->GetLayer(1));
  EXPECT_FALSE(scope.m->GetLayer(2));
  EXPECT_FALSE(scope.m->GetLayer(3));
  EXPECT_TRUE(scope.m->GetLayer(4));
  EXPECT_FALSE(scope.m->GetLayer(5));
  scope.m->ResetLayers();
  EXPECT_TRUE(scope.m->GetLayer(2));
}

}  // namespace
