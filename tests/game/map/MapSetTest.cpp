// The environment record's reader and the map environment set's blends.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "game/map/Map.h"
#include "game/map/MapSet.h"
#include "render/RenderTexturePool.h"
#include "render/RenderPass.h"

namespace {

// A record whose float at each 4-byte offset o is o.
std::vector<uint8_t> OffsetRecord(uint32_t uSize = COrv7Map::kEnvironmentSize) {
  // When the size is not a multiple of 4, the trailing bytes stay 0 because only whole floats are
  // written.
  std::vector<uint8_t> v(uSize, 0);
  for (uint32_t o = 0; o + 4 <= uSize; o += 4) {
    const float f = static_cast<float>(o);
    std::memcpy(&v[o], &f, 4);
  }
  return v;
}

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Gives each test a new environment set and known camera state. No map is created here: a test
// that wants ApplyEnvironment to write anything must call COrv7Map::Create first.
class MapSetTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7RenderPass::Create();
    // The set is a singleton, so it is destroyed first to keep blocks written by an earlier test
    // out of this one.
    COrv7MapSet::Destroy();
    set = COrv7MapSet::Create();
    COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
    cameras.SetAspect(1.7777778f);
    // Zero clip distances let a test tell a written camera from an untouched one.
    for (int32_t n = 0; n < COrv7CameraSet::kCameraCount; ++n) cameras.m_afNear[n] = cameras.m_afFar[n] = 0.0f;
  }
  void TearDown() override {
    // The map must go too, since the test without a map depends on none being left behind.
    COrv7Map::Destroy();
    COrv7CameraSet::GetInstance().SetAspect(1.7777778f);
    COrv7RenderPass::Destroy();
  }
  COrv7MapSet* set = nullptr;
};

}  // namespace

TEST_F(MapSetTest, EachRecordOffsetLandsAtItsEntries) {
  COrv7Map::Create();
  const std::vector<uint8_t> r = OffsetRecord();
  ASSERT_TRUE(COrv7Map::ApplyEnvironment(r.data(), static_cast<uint32_t>(r.size())));
  const float* p = set->GetParameterBlock(0, 0);
  // Each record float equals its own offset, so fWant names both the source and the scaling: {178,
  // 916 * -0.01f} means entry 178 takes the float at 916 times -0.01. Entries 28 and 30 are also
  // multiplied by the float at 1176, which is stored unscaled in entry 40.
  const struct {
    int32_t nEntry;
    float fWant;
  } kBlock[] = {
      {144, 1232 / 255.0f}, {146, 1224 / 255.0f}, {147, 1236}, {148, 1292 / 255.0f}, {151, 1296},
      {152, 1268 / 255.0f}, {158, 1272 / 255.0f}, {160, 892}, {161, 888 / 255.0f}, {164, 876 / 255.0f},
      {165, 912}, {169, 896 / 255.0f}, {170, 860}, {174, 844 / 255.0f}, {175, 868}, {176, 872}, {177, 864},
      {178, 916 * -0.01f}, {179, 920}, {180, 924 * -0.01f}, {181, 928 * -0.01f}, {182, 932}, {183, 1352},
      {184, 1348}, {185, 1356}, {186, 1328}, {187, 1324}, {188, 1344}, {190, 1252}, {191, 1256}, {192, 1312},
      {193, 1320}, {194, 1240}, {195, 1300}, {196, 1244}, {197, 1248}, {198, 1304}, {199, 1308}, {200, 1316},
      // Altitude set A from 1080.
      {0, 1088 / 255.0f}, {2, 1080 / 255.0f}, {39, 1092}, {20, 1104 / 255.0f}, {22, 1096 / 255.0f}, {43, 1116},
      {24, 1128 / 255.0f}, {44, 1140}, {41, 1160}, {40, 1176}, {28, 1172 / 255.0f * 1176}, {30, 1164 / 255.0f * 1176},
      {16, 1188 / 255.0f}, {18, 1180 / 255.0f}, {42, 1192}, {37, 1220},
      // Altitude set B from 936.
      {48 + 0, 944 / 255.0f}, {48 + 39, 948}, {48 + 37, 1076},
  };
  for (const auto& c : kBlock) EXPECT_FLOAT_EQ(p[c.nEntry], c.fWant) << c.nEntry;
  // Packed colours: bytes of 1340, 1336, 1332; the sun's of 1204, 1200, 1196.
  EXPECT_EQ(MapSetGetPacked(p + 189), 0x3C3834u);
  // The floats become integers and keep their low byte: 1204 is 0x4B4 and gives 0xB4, 1200 gives
  // 0xB0 and 1196 gives 0xAC.
  EXPECT_EQ(MapSetGetPacked(p + 36), 0xB4B0ACu);
  EXPECT_EQ(MapSetGetPacked(p + 38), 0xC0BCB8u);
  // These entries hold directions, two for each altitude set (56 is 48 + 8), so only their unit
  // length is checked.
  for (int32_t n : {8, 12, 56, 60}) EXPECT_NEAR(std::sqrt(p[n] * p[n] + p[n + 1] * p[n + 1] + p[n + 2] * p[n + 2]), 1, 1e-5f);
  const float* o = set->GetOceanBlock(0);
  const struct {
    int32_t nEntry;
    float fWant;
  } kOcean[] = {{0, 840}, {6, 812}, {7, 816}, {8, 760}, {9, 764}, {10, 808}, {12, 804}, {13, 320}, {14, 304},
                {18, 312}, {20, 344}, {23, 296}, {24, 348 * 0.001f}, {28, 332}, {30, 324}, {33, 784}, {35, 792},
                {36, 780}, {37, 768}, {39, 776}};
  for (const auto& c : kOcean) EXPECT_FLOAT_EQ(o[c.nEntry], c.fWant) << c.nEntry;
  // Unlike the packed colours above, these two take the low 16 bits of the record's raw word
  // without converting the float.
  EXPECT_EQ(MapSetGetPacked(o + 32), Bits(788.0f) & 0xFFFF);
  EXPECT_EQ(MapSetGetPacked(o + 34), Bits(796.0f) & 0xFFFF);
  // Committed copies follow.
  EXPECT_EQ(std::memcmp(set->GetOceanBlock(1), o, 40 * sizeof(float)), 0);
  // The value written to set 0 has also reached the second copy of set 2, with no blend call from
  // the test.
  EXPECT_FLOAT_EQ(set->GetParameterBlock(2, 1)[160], 892);
  // Cameras: near 12, far 8; camera 1 (max(12, 4), min(8, 0)).
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  EXPECT_EQ(cameras.m_afNear[0], 12.0f);
  EXPECT_EQ(cameras.m_afFar[0], 8.0f);
  EXPECT_EQ(cameras.m_afNear[3], 12.0f);
  EXPECT_EQ(cameras.m_afNear[1], 12.0f);
  EXPECT_EQ(cameras.m_afFar[1], 0.0f);
  // Post-processing settings.
  const PostProcessScene& s = g_pMap->m_scene;
  // The third and fourth settings are scaled by 0.01, so 2.64 comes from offset 264; the others
  // are taken as they are.
  const float kSettings[7] = {272, 268, 2.64f, 2.60f, 244, 232, 240};
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(s.m_afSettings[i], kSettings[i]) << i;
  EXPECT_FLOAT_EQ(s.m_fFinalSetting, 7.52f);
  // The weights follow a normal distribution with sigma from offset 252, multiplied by the scale
  // from 248. Weight 0 is 248 / (252 * sqrt(2 * pi)), about 0.393.
  const double sigma = 252, scale = 248;
  for (int i = 0; i < 8; ++i)
    EXPECT_NEAR(s.m_afBlurWeights[i], scale * std::exp(-i * i / (2 * sigma * sigma)) / std::sqrt(2 * M_PI * sigma * sigma),
                1e-5)
        << i;
}

TEST_F(MapSetTest, AShortRecordIsRefusedAndChangesNothing) {
  COrv7Map::Create();
  // The record would put 892 here, so a surviving -7 shows that the refusal came before any write.
  set->GetParameterBlock(0, 0)[160] = -7.0f;
  const std::vector<uint8_t> r = OffsetRecord(COrv7Map::kEnvironmentSize - 1);
  EXPECT_FALSE(COrv7Map::ApplyEnvironment(r.data(), static_cast<uint32_t>(r.size())));
  EXPECT_FALSE(COrv7Map::ApplyEnvironment(nullptr, COrv7Map::kEnvironmentSize));
  EXPECT_EQ(set->GetParameterBlock(0, 0)[160], -7.0f);
  EXPECT_EQ(COrv7CameraSet::GetInstance().m_afFar[0], 0.0f);
}

TEST_F(MapSetTest, WithoutAMapApplyEnvironmentIsTrueAndChangesNothing) {
  const std::vector<uint8_t> r = OffsetRecord();
  // Having no map is not a failure: a valid record still returns true, but no block receives it.
  EXPECT_TRUE(COrv7Map::ApplyEnvironment(r.data(), static_cast<uint32_t>(r.size())));
  for (int32_t n = 0; n < 6; ++n)
    for (int32_t e = 0; e < COrv7MapSet::kBlockFloats; ++e) ASSERT_EQ(set->m_aafBlock[n][e], 0.0f);
}

TEST_F(MapSetTest, ANearClipOfATenthFollowsTheDisplayAspect) {
  COrv7Map::Create();
  // Only a near clip of 0.1 on a display wider than 16:9 is replaced: 21:9 gives 0.038 and 32:6
  // gives 0.025. A near clip of 0.11 is kept even at 21:9.
  const struct {
    float fNear, fAspect, fWant;
  } kCases[] = {{0.1f, 21.0f / 9.0f, 0.038f}, {0.1f, 32.0f / 6.0f, 0.025f}, {0.11f, 21.0f / 9.0f, 0.11f},
                {0.1f, 16.0f / 9.0f, 0.1f},   {0.1f, 4.0f / 3.0f, 0.1f}};
  for (const auto& c : kCases) {
    std::vector<uint8_t> r(COrv7Map::kEnvironmentSize, 0);
    std::memcpy(&r[12], &c.fNear, 4);
    // The aspect must be set before the record is applied, because the near clip is chosen during
    // that call.
    COrv7CameraSet::GetInstance().SetAspect(c.fAspect);
    ASSERT_TRUE(COrv7Map::ApplyEnvironment(r.data(), static_cast<uint32_t>(r.size())));
    EXPECT_FLOAT_EQ(COrv7CameraSet::GetInstance().m_afNear[0], c.fWant) << c.fAspect;
    // Camera 3 keeps the record's value at every aspect.
    EXPECT_FLOAT_EQ(COrv7CameraSet::GetInstance().m_afNear[3], c.fNear) << c.fAspect;
  }
}

TEST_F(MapSetTest, AltitudeBlendsBetweenTheSets) {
  float* a = set->GetParameterBlock(0, 0);
  // The first 48 floats are altitude set A and the next 48 are set B; the blend is written from
  // float 96 of set 2.
  for (int32_t n = 0; n < 48; ++n) {
    a[n] = 1.0f;
    a[48 + n] = 3.0f;
  }
  // Entry 36 holds a packed colour, so the float written by the loop is replaced with one that can
  // be blended byte by byte.
  MapSetSetPacked(a + 36, 0x000000);
  MapSetSetPacked(a + 48 + 36, 0x0A0A0A);
  float* w = set->GetParameterBlock(2, 0) + 96;
  // The weight is (h - 100) / (200 - 100), held between 0 and 1. At 150 it is 0.5, giving 1 + 0.5
  // * (3 - 1) = 2, while 50 and 300 give the plain values of A and B.
  const struct {
    float h, fWant;
  } kCases[] = {{50, 1}, {100, 1}, {150, 2}, {200, 3}, {300, 3}};
  for (const auto& c : kCases) {
    w[3] = -1.0f;
    set->BlendByAltitudeBetween(c.h, 100, 200);
    EXPECT_FLOAT_EQ(w[0], c.fWant) << c.h;
    EXPECT_FLOAT_EQ(set->GetParameterBlock(2, 1)[96], c.fWant) << c.h;
    if (c.h == 150) {
      EXPECT_EQ(w[3], -1.0f);  // the fourth of each group is not blended
      EXPECT_EQ(MapSetGetPacked(w + 36), 0x050505u);
    }
  }
}

TEST_F(MapSetTest, BlendSetsBlendsTheSecondSetIn) {
  float* s0 = set->GetParameterBlock(0, 0);
  float* s1 = set->GetParameterBlock(1, 0);
  s0[150] = 2.0f;
  s1[150] = 4.0f;
  MapSetSetPacked(s0 + 189, 0x102030);
  MapSetSetPacked(s1 + 189, 0x304050);
  // The return value is the blended packed colour of entry 189. A weight of 0 gives set 0 alone;
  // at 0.5 each byte meets halfway, so 0x10 and 0x30 give 0x20.
  EXPECT_EQ(set->BlendSets(0.0f), 0x102030u);
  EXPECT_EQ(set->GetParameterBlock(2, 0)[150], 2.0f);
  EXPECT_EQ(set->BlendSets(0.5f), 0x203040u);
  EXPECT_EQ(set->GetParameterBlock(2, 0)[150], 3.0f);
  // A falling byte blends too: 0x20 toward 0x10 at one half is 0x18.
  EXPECT_EQ(BlendPackedColour(0x000020, 0x000010, 0.5f), 0x000018u);
}

TEST_F(MapSetTest, FogFromAPackedColour) {
  // Entry 137 scales the fog colour, so a full byte comes out as 2 rather than 1.
  set->GetParameterBlock(2, 0)[137] = 2.0f;
  // The call returns the top colour byte, 0x33.
  EXPECT_EQ(set->SetFogColorPacked(0x3366FF), 0x33u);
  float out[4];
  set->GetParameterBlock(2, 1)[178] = 0.25f;
  ASSERT_EQ(set->GetFogColor(out), out);
  // The lowest byte comes out first: 0xFF / 255 * 2 is 2, then 0x66 gives 0.8 and 0x33 gives 0.4.
  // The fourth value is entry 178 and is not scaled.
  EXPECT_FLOAT_EQ(out[0], 2.0f);
  EXPECT_FLOAT_EQ(out[1], 0x66 / 255.0f * 2);
  EXPECT_FLOAT_EQ(out[2], 0x33 / 255.0f * 2);
  EXPECT_EQ(out[3], 0.25f);
  EXPECT_EQ(set->GetFogColor(nullptr), nullptr);
}
