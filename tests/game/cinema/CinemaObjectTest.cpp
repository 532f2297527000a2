// Cinema objects: tagged sections, row tables, the version gates of instance binding, and the
// records that write instance states, the random jump and the blur kernel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CinemaTestData.h"
#include "cinefile/CinemaWriter.h"
#include "engine/frontend/QxTexture.h"
#include "engine/model/Actor.h"
#include "engine/system/QtxrBuilder.h"
#include "engine/vgpu/DeviceFixture.h"
#include "game/cinema/CinemaManager.h"
#include "game/cinema/CinemaTags.h"
#include "game/object/ObjAircraft.h"
#include "render/CinemaShadowControl.h"
#include "render/Light.h"
#include "render/ShadowMap.h"

namespace {

using cinematest::PutU32;

// A section: the 16-bit offset from the 'O' to the payload, "ORVTAG_", the name, the payload.
void AddTag(std::vector<uint8_t>& v, const std::string& name, const std::vector<uint8_t>& payload) {
  const uint16_t w = static_cast<uint16_t>(7 + name.size());
  v.push_back(static_cast<uint8_t>(w));
  v.push_back(static_cast<uint8_t>(w >> 8));
  for (char ch : "ORVTAG_" + name) v.push_back(static_cast<uint8_t>(ch));
  v.insert(v.end(), payload.begin(), payload.end());
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> v;
  for (uint32_t w : words)
    for (int b = 0; b < 4; ++b) v.push_back(static_cast<uint8_t>(w >> (8 * b)));
  return v;
}

// A record payload: instance id, local frame, on flag, then the 32-bit values.
std::vector<uint8_t> Record(uint16_t uId, uint32_t uFrame, uint16_t uOn, std::vector<float> values = {}) {
  std::vector<uint8_t> v(8);
  v[0] = static_cast<uint8_t>(uId);
  v[1] = static_cast<uint8_t>(uId >> 8);
  std::memcpy(v.data() + 2, &uFrame, 4);
  v[6] = static_cast<uint8_t>(uOn);
  for (float f : values) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    PutU32(v, v.size(), u);
  }
  return v;
}

TEST(CinemaTags, SectionsAreFoundInsideTheirBlock) {
  std::vector<uint8_t> v;
  AddTag(v, "DEMORESOURCE", Words({7, 8}));
  AddTag(v, "OTHERATTRIBUTE", Words({0x11}));
  AddTag(v, "END", {});
  AddTag(v, "EFFECTHASH", Words({0xABCD}));
  SCinemaTag t = FindCinemaTag(v.data(), v.size(), "DEMORESOURCE");
  uint32_t w = 0;
  ASSERT_TRUE(ReadTagWord(t, 1, &w));
  EXPECT_EQ(w, 8u);
  EXPECT_TRUE(ReadTagWord(FindCinemaTag(v.data(), v.size(), "OTHERATTRIBUTE"), 0, &w));
  EXPECT_EQ(w, 0x11u);
  EXPECT_EQ(FindCinemaTag(v.data(), v.size(), "EFFECTHASH").pData, nullptr) << "END stops the search";
  EXPECT_EQ(FindCinemaTag(v.data(), 9, "DEMORESOURCE").pData, nullptr);
  // An offset past the block is skipped.
  std::vector<uint8_t> bad;
  AddTag(bad, "GAMERESOURCE", Words({1}));
  bad[0] = 0xFF;
  EXPECT_EQ(FindCinemaTag(bad.data(), bad.size(), "GAMERESOURCE").pData, nullptr);
  EXPECT_FALSE(ReadTagWord(FindCinemaTag(bad.data(), bad.size(), "GAMERESOURCE"), 0, &w));
}

TEST(CinemaTags, RowTablesStayInsideTheTable) {
  // "TBL\0", set 0: stride 2, rows at 12; rows {5, 6}, {7, 8}.
  std::vector<uint8_t> tbl = {'T', 'B', 'L', 0};
  PutU32(tbl, 4, 2);
  PutU32(tbl, 8, 12);
  for (uint16_t x : {5, 6, 7, 8}) {
    tbl.push_back(static_cast<uint8_t>(x));
    tbl.push_back(0);
  }
  uint16_t v = 0;
  ASSERT_TRUE(ReadResourceRow(tbl.data(), tbl.size(), 0, 1, 1, &v));
  EXPECT_EQ(v, 8);
  EXPECT_FALSE(ReadResourceRow(tbl.data(), tbl.size(), 0, 2, 0, &v)) << "past the rows";
  EXPECT_FALSE(ReadResourceRow(tbl.data(), tbl.size(), 0, 0, 2, &v)) << "past the stride";
  EXPECT_FALSE(ReadResourceRow(tbl.data(), tbl.size(), 1, 0, 0, &v)) << "no pair for set 1";
  // Plain: w = 1, so set 1 starts at row 1.
  std::vector<uint8_t> plain(4 + 2 * 256 * 2);
  PutU32(plain, 0, 1);
  plain[4 + 512 + 6] = 42;
  ASSERT_TRUE(ReadResourceRow(plain.data(), plain.size(), 1, 0, 3, &v));
  EXPECT_EQ(v, 42);
  EXPECT_FALSE(ReadResourceRow(plain.data(), plain.size(), 1, 1, 0, &v));
  EXPECT_FALSE(ReadResourceRow(plain.data(), plain.size(), 0, 0, 256, &v));
}

TEST(CinemaObjectKernel, SigmaOneGivesTheNormalDensity) {
  float taps[8];
  IOrv7CinemaObject::GaussianKernel(1.0f, 1.0f, taps);
  EXPECT_NEAR(taps[0], 0.3989f, 1e-4f);
  EXPECT_NEAR(taps[1], 0.2420f, 1e-4f);
  IOrv7CinemaObject::GaussianKernel(0.0f, 1.0f, taps);
  EXPECT_EQ(taps[0], 0.0f);
}

class NamingContext : public QX::FW::IngameCinematics::IObject::Context {
 public:
  const char* GetInstanceName(uint32_t, uint32_t, uint16_t) const override { return "inst"; }
  const char* GetInstanceKindName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetParameterName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
  const char* GetObjectName(uint32_t, uint32_t, uint16_t) const override { return nullptr; }
};

uint32_t g_uDraws = 0;
uint32_t CountingDraw() { return g_uDraws++; }

class CinemaObjectTest : public ::testing::Test {
protected:
  void SetUp() override {
    manager = std::make_unique<COrv7CinemaManager>();
    manager->SetKind(COrv7CinemaManager::kKindCutscene);
    cinefile::Scene s;
    s.SegmentCount = 1;
    s.Tracks.push_back({1, "track1", {{{1, "c1"}, {2, "c2"}, {3, "c3"}}}});
    scene = cinefile::WriteScene(s);
    ASSERT_TRUE(manager->GetSceneInfo().RegisterScene(scene.data(), scene.size(), false));
    manager->ResetSegmentSlot(0, 1);
    for (uint32_t c = 1; c <= 3; ++c) manager->GetSceneInfo().FindEntry(1, c)->instanceNames = {"inst"};
  }
  void TearDown() override {
    IOrv7CinemaObject::SetRandomSource(nullptr);
    manager.reset();
  }
  void SetVersion(uint8_t a, uint8_t b) {
    CCinemaQFICInfo::SCutEntry* e = manager->GetSceneInfo().FindEntry(1, 1);
    e->uVersionA = a;
    e->uVersionB = b;
  }
  IOrv7CinemaObject& Object() { return *manager->GetObject(); }
  void Send(uint16_t uCode, const std::vector<uint8_t>& payload, uint32_t uCut = 1, uint32_t uTrack = 1) {
    Object().OnRecord(nullptr, 1, uTrack, uCut, 1.0f, uCode, payload.data(), static_cast<uint32_t>(payload.size()));
  }

  std::unique_ptr<COrv7CinemaManager> manager;
  std::vector<uint8_t> scene;
  NamingContext context;
};

// Each version gate switches what binding reads at its version.
TEST_F(CinemaObjectTest, VersionGatesSwitchAtTheirVersion) {
  std::vector<uint8_t> data;
  AddTag(data, "OTHERATTRIBUTE", std::vector<uint8_t>(64, 1));
  AddTag(data, "END", {});
  const struct {
    uint16_t uKind;
    uint8_t a, b;
    uint32_t uKey;
    bool bPresent;
  } cases[] = {{0x4202, 2, 19, 0x5FEB7E16u, false}, {0x4202, 2, 20, 0x5FEB7E16u, true},
               {0x4203, 2, 24, 0x5FEB7E16u, false}, {0x4203, 2, 25, 0x5FEB7E16u, true},
               {0x4204, 2, 26, 0x9938DC5Bu, false}, {0x4204, 2, 27, 0x9938DC5Bu, true},
               {0x4101, 2, 26, 0x9938DC5Bu, false}, {0x4101, 3, 0, 0x9938DC5Bu, true}};
  uint16_t uInstance = 10;
  for (const auto& c : cases) {
    SetVersion(c.a, c.b);
    Object().BindInstance(&context, 1, 1, uInstance, c.uKind, data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_NE(manager->FindInstanceEntry(1, uInstance, 0), nullptr) << std::hex << c.uKind;
    EXPECT_EQ(manager->FindInstanceEntry(1, uInstance, c.uKey) != nullptr, c.bPresent)
        << std::hex << c.uKind << " " << std::dec << int(c.a) << "." << int(c.b);
    ++uInstance;
  }
}

TEST_F(CinemaObjectTest, AnObjectRecordOnAnAnimatedModelBecomesAMotionRecord) {
  ORV::COrv7Actor actor;
  ORV::COrv7ObjAircraft plane(1);
  plane.m_model.m_pActor = &actor;
  for (uint32_t uFlags : {0x40u, 0u}) {
    actor.m_uFlags = uFlags;
    ASSERT_NE(manager->BindGameObject(1, 2, 7, 7, &plane), nullptr);
    Send(0x4202, Record(7, 5, 1), 2);
    const COrv7CinemaManager::SInstanceState* st = manager->GetInstanceState(0, 7);
    EXPECT_EQ(st->nKind, uFlags ? 0x4201 : 0x4203);
    EXPECT_EQ(st->nLocalFrame, 4);
    EXPECT_EQ(st->nActive, 1);
    if (uFlags) {
      EXPECT_EQ(st->uValueA, 0x4202u) << "the record's own code";
    }
  }
  plane.m_model.m_pActor = nullptr;
  manager->ReleaseBindings(1, false);
}

// An instance record turning on activates its bound object (and lists it); turning off
// deactivates it; a cinema-owned object is not activated; a cut begin empties the list.
TEST_F(CinemaObjectTest, AnInstanceTurningOnAndOffActivatesAndDeactivatesItsObject) {
  ORV::COrv7ObjAircraft plane(1), owned(1);
  owned.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kOther;
  ASSERT_NE(manager->BindGameObject(1, 1, 4, 4, &plane), nullptr);
  ASSERT_NE(manager->BindGameObject(1, 1, 5, 5, &owned), nullptr);
  ASSERT_FALSE(plane.HasState(ORV::COrv7ObjBase::kActivated));
  Send(0x4001, Record(4, 1, 1));
  Send(0x4001, Record(5, 1, 1));
  EXPECT_TRUE(plane.HasState(ORV::COrv7ObjBase::kActivated));
  EXPECT_FALSE(owned.HasState(ORV::COrv7ObjBase::kActivated)) << "cinema-owned";
  ASSERT_EQ(manager->GetActivatedCount(), 1u);
  EXPECT_EQ(manager->GetActivated(0), &plane);
  Send(0x4001, Record(4, 2, 1));
  EXPECT_EQ(manager->GetActivatedCount(), 1u) << "still on: nothing more";
  Send(0x4001, Record(4, 3, 0));
  EXPECT_FALSE(plane.HasState(ORV::COrv7ObjBase::kActivated));
  Send(0x4001, Record(4, 4, 1));
  EXPECT_TRUE(plane.HasState(ORV::COrv7ObjBase::kActivated));
  ASSERT_EQ(manager->GetActivatedCount(), 2u);
  // The cut begin resets the objects: the list goes; an object that became cinema-owned since
  // it was activated goes with it.
  plane.m_attribute.m_uFlags |= ORV::COrv7Obj_Attribute::kOther;
  const uint32_t uFirst = 1;
  std::vector<uint8_t> begin(8, 0);
  std::memcpy(begin.data(), &uFirst, 4);
  Send(0x8001, begin);
  EXPECT_EQ(manager->GetActivatedCount(), 0u);
  EXPECT_FALSE(plane.HasState(ORV::COrv7ObjBase::kActivated));
  manager->ReleaseBindings(1, false);
}

TEST_F(CinemaObjectTest, ARandomJumpWithEveryCutRecentTakesTheHundredthDraw) {
  IOrv7CinemaObject::SetRandomSource(&CountingDraw);
  g_uDraws = 0;
  // Cuts 1 and 2 were recent; cut 3 plays now. Draws 0, 1, 2 ... give cuts 1, 2, 3, 1 ...
  manager->m_auRecent[0] = 1;
  manager->m_auRecent[1] = 2;
  manager->m_uRecentCount = 2;
  std::vector<uint8_t> r = Record(1, 1, 1);
  PutU32(r, 8, 255);
  Send(0x4A01, r, 3);
  EXPECT_EQ(g_uDraws, 100u);
  EXPECT_EQ(manager->m_nForcedJump, static_cast<int32_t>(1 + 99 % 3));
  // A pending jump is kept; off clears only without one pending.
  Send(0x4A01, Record(1, 1, 0), 3);
  EXPECT_EQ(manager->m_nForcedJump, 1);
  manager->m_nForcedJump = 0;
  g_uDraws = 1;
  manager->m_uRecentCount = 0;
  Send(0x4A01, r, 3);
  EXPECT_EQ(manager->m_nForcedJump, 2) << "a cut not recent is taken at once";
}

TEST_F(CinemaObjectTest, FrameEndsStepLocalFramesBySpeed) {
  Send(0x4001, Record(3, 3, 1));
  ASSERT_EQ(manager->GetInstanceState(0, 3)->nLocalFrame, 2);
  manager->m_fSpeed = -1.0f;
  const std::vector<uint8_t> end = Words({5});
  for (int32_t n = 0; n < 3; ++n) Send(0x8003, end);
  EXPECT_EQ(manager->GetInstanceState(0, 3)->nLocalFrame, 0) << "back to 0 and no further";
  manager->m_fSpeed = 0.5f;
  Send(0x4001, Record(3, 3, 1));
  Send(0x8003, end);
  EXPECT_EQ(manager->GetInstanceState(0, 3)->nLocalFrame, 2) << "truncates to 0";
  manager->m_fSpeed = 1.0f;
  Send(0x8003, end);
  EXPECT_EQ(manager->GetInstanceState(0, 3)->nLocalFrame, 3);
}

TEST_F(CinemaObjectTest, PlayerGroupCodesAreRememberedAsBitPairs) {
  std::vector<uint8_t> r = Record(2, 1, 1);
  r.resize(22, 0);
  r[8] = 1;    // mode
  r[10] = 3;   // state value
  r[12] = 2;   // second value
  const int16_t anCodes[4] = {288, -51, 0, 52};
  std::memcpy(r.data() + 14, anCodes, 8);
  Send(0x4101, r);
  const COrv7CinemaManager::SInstanceState* st = manager->GetInstanceState(0, 2);
  EXPECT_EQ(st->nMode, 1);
  EXPECT_EQ(st->uValueA, 3u);
  EXPECT_EQ(st->nSecond, 2);
  EXPECT_EQ(st->uValueB, 0x1u | 0x8u | 0x10u);
  const int16_t anOff[2] = {-288, 51};
  std::memcpy(r.data() + 14, anOff, 4);
  r.resize(18);
  Send(0x4101, r);
  EXPECT_EQ(st->uValueB, 0x2u | 0x4u | 0x10u) << "each pair replaced, the rest kept";
}

TEST_F(CinemaObjectTest, ShortOrOutOfRangeRecordsAreSkipped) {
  const uint32_t uBefore = Object().m_uSkipped;
  Send(0x4201, {1, 0, 0});
  Send(0x4201, Record(300, 1, 1));
  Send(0x4601, Record(1, 1, 1, {1, 2, 3}));
  EXPECT_EQ(Object().m_uSkipped, uBefore + 3);
  EXPECT_EQ(COrv7CinemaManager::GetCinemaLightSlot(0), nullptr);
  Send(0x4601, Record(1, 1, 1, {1, 2, 3, 4, 5, 6, 7}));
  ASSERT_NE(COrv7CinemaManager::GetCinemaLightSlot(0), nullptr);
  EXPECT_EQ(COrv7CinemaManager::GetCinemaLightSlot(0)[6], 7.0f);
}

TEST_F(CinemaObjectTest, TimedMessagesAreQueuedOncePerId) {
  std::vector<uint8_t> data;
  std::vector<uint8_t> message = Words({150});
  const float fDuration = 1.0f;
  uint32_t u;
  std::memcpy(&u, &fDuration, 4);
  PutU32(message, 4, u);
  AddTag(data, "OTHERATTRIBUTE", message);
  Object().BindInstance(&context, 1, 1, 4, 0x4523, data.data(), static_cast<uint32_t>(data.size()));
  Send(0x4523, Record(4, 1, 1, {0, 3}));
  Send(0x4523, Record(4, 2, 1, {0, 3}));
  EXPECT_EQ(manager->GetTimedMessageCount(), 1u);
  // A message block shorter than its id and duration is not bound, so its record is skipped.
  std::vector<uint8_t> shortData;
  AddTag(shortData, "OTHERATTRIBUTE", Words({151}));
  Object().BindInstance(&context, 1, 1, 5, 0x4523, shortData.data(), static_cast<uint32_t>(shortData.size()));
  EXPECT_EQ(manager->FindInstanceEntry(1, 5, 0), nullptr);
  const uint32_t uSkipped = Object().m_uSkipped;
  Send(0x4523, Record(5, 1, 1, {0, 3}));
  EXPECT_EQ(Object().m_uSkipped, uSkipped + 1);
  EXPECT_EQ(manager->GetTimedMessageCount(), 1u);
  // The gunner scene's hold filter is the only one: the base queues it.
}

// An instance bound first by another kind keeps that entry: a message record on it reads only
// what that binding knew to be there, here one byte, so it is skipped.
TEST_F(CinemaObjectTest, AMessageRecordOnAnEntryOfAnotherKindReadsNoFurtherThanItsBytes) {
  std::vector<uint8_t> flag;
  AddTag(flag, "OTHERATTRIBUTE", {0, 0, 1});
  Object().BindInstance(&context, 1, 1, 6, 0x4501, flag.data(), static_cast<uint32_t>(flag.size()));
  std::vector<uint8_t> message = Words({77, 0});
  std::vector<uint8_t> data;
  AddTag(data, "OTHERATTRIBUTE", message);
  Object().BindInstance(&context, 1, 1, 6, 0x4523, data.data(), static_cast<uint32_t>(data.size()));
  const COrv7CinemaManager::SInstanceEntry* e = manager->FindInstanceEntry(1, 6, 0);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->uBytes, 1u);
  const uint32_t uSkipped = Object().m_uSkipped;
  Send(0x4523, Record(6, 1, 1, {0, 3}));
  EXPECT_EQ(Object().m_uSkipped, uSkipped + 1);
  EXPECT_EQ(manager->GetTimedMessageCount(), 0u);
}

// The shadow-map record while on: its switch always, then the biases and the three split
// distances (at most 10000) as far as the record holds them; a distance that is no positive
// finite number leaves all three; an off record changes nothing.
TEST_F(CinemaObjectTest, TheShadowRecordSetsTheCinemasShadowControl) {
  COrv7ShadowMap& shadows = *COrv7ShadowMap::GetInstance();
  const float kNaN = std::nanf("");
  struct Case {
    const char* pszWhat;
    uint16_t uOn;
    int32_t nEnable;
    std::vector<float> values;  // r1 onwards
    int32_t bEnabled;
    float fDepth, fSlope, fFar0, fFar2;
  };
  const float d0 = 0.01f, f0 = -30.0f, f2 = -2000.0f;  // the defaults
  const Case kCases[] = {
      {"whole", 1, 1, {0, 0, 0, 0, 0.02f, 4.0f, 50.0f, 500.0f, 12000.0f}, 1, 0.02f, 4.0f, -50.0f, -10000.0f},
      {"off", 0, 0, {0, 0, 0, 0, 0.02f, 4.0f, 50.0f, 500.0f, 900.0f}, 1, d0, 1.0f, f0, f2},
      {"switch only", 1, 1, {0, 0}, 1, d0, 1.0f, f0, f2},
      {"shadows off", 1, 0, {0, 0, 0, 0, 0.02f, 4.0f, 50.0f, 500.0f, 900.0f}, 0, d0, 1.0f, f0, f2},
      {"bad distance", 1, 1, {0, 0, 0, 0, kNaN, 4.0f, 50.0f, -5.0f, 900.0f}, 1, d0, 4.0f, f0, f2},
      {"no distances", 1, 1, {0, 0, 0, 0, 0.03f, 2.0f, 50.0f}, 1, 0.03f, 2.0f, f0, f2},
  };
  for (const Case& k : kCases) {
    shadows = COrv7ShadowMap();
    CinemaShadowControl::GetInstance().SetEnabled(1);
    std::vector<float> values{0.0f};
    values.insert(values.end(), k.values.begin(), k.values.end());
    std::vector<uint8_t> r = Record(2, 1, k.uOn, values);
    std::memcpy(r.data() + 8, &k.nEnable, 4);
    Send(0x4602, r);
    const ShadowSettings& st = shadows.m_settings;
    EXPECT_EQ(st.bEnabled, k.bEnabled) << k.pszWhat;
    EXPECT_FLOAT_EQ(st.fDepthBias, k.fDepth) << k.pszWhat;
    EXPECT_FLOAT_EQ(st.aafDepthBias[1][2], k.fDepth) << k.pszWhat;
    EXPECT_FLOAT_EQ(st.aafSlopeBias[2][0], k.fSlope) << k.pszWhat;
    EXPECT_FLOAT_EQ(st.aafRangeSet[0][0], k.fFar0) << k.pszWhat;
    EXPECT_FLOAT_EQ(st.aafRangeSet[0][2], k.fFar2) << k.pszWhat;
  }
  CinemaShadowControl::GetInstance().SetEnabled(1);
  shadows = COrv7ShadowMap();
}

// The light-textures record hands the cut group's two texture ids to the light while on and
// clears them when off; a cut's begin clears them too.
TEST_F(CinemaObjectTest, TheLightTexturesRecordGivesTheLightTheCutGroupsTextures) {
  COrv7CinemaManager::SCutGroup* g = manager->AddCutGroup(0, 2);
  ASSERT_NE(g, nullptr);
  g->uValueA = 0x44E02005u;
  g->uValueB = 0x44E03006u;
  Send(0x4304, Record(1, 1, 1), 2);
  EXPECT_EQ(COrv7Light::GetLightTexture(0), 0x44E02005u);
  EXPECT_EQ(COrv7Light::GetLightTexture(1), 0x44E03006u);
  Send(0x4304, Record(1, 1, 0), 2);
  EXPECT_EQ(COrv7Light::GetLightTexture(0), 0u);
  Send(0x4304, Record(1, 1, 1), 2);
  Send(0x8001, std::vector<uint8_t>(4, 0), 3);
  EXPECT_EQ(COrv7Light::GetLightTexture(0), 0u);
  EXPECT_EQ(COrv7Light::GetLightTexture(1), 0u);
  Send(0x4304, Record(1, 1, 1), 1);  // a cut without a group: none
  EXPECT_EQ(COrv7Light::GetLightTexture(1), 0u);
}

// Light texture packs on the engine: binding 0x4303 makes the pack of the instance's resource in
// the slot's texture group and gives the cut group its id C; its colour record then sets the
// light set's cinema colour with that id; 0x4304 gives values A and B; the slot's reset releases
// the group; a pack the texture store refuses makes no id and is skipped.
class CinemaLightTextureTest : public vgputest::EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(QxTextureInitialize(0, 256), 1);
    ASSERT_TRUE(cinematest::SetUpOneCut(manager, scene));
    manager.GetSceneInfo().FindEntry(1, 1)->instanceNames = {"inst"};
    // Row 0 of every set names resources 0, 1 and 2.
    rows = {'T', 'B', 'L', 0};
    rows.resize(4 + 256 * 8);
    for (uint32_t i = 0; i < 256; ++i) {
      PutU32(rows, 4 + 8 * i, 3);
      PutU32(rows, 8 + 8 * i, 4 + 256 * 8);
    }
    for (uint16_t v : {0, 1, 2}) {
      rows.push_back(static_cast<uint8_t>(v));
      rows.push_back(0);
    }
    ASSERT_TRUE(manager.SetSegmentItem(0, 3, rows.data(), rows.size()));
    std::vector<qtxrtest::Entry> one(1), other(1);
    other[0].nId = 0x10000002;
    packs = {qtxrtest::MakePackKind1(one), qtxrtest::MakePackKind1(other), {1, 2, 3, 4}};
    for (const auto& p : packs) ASSERT_TRUE(manager.AddResourceEntry(1, nullptr, p.data(), p.size()));
  }
  void TearDown() override {
    COrv7Light::ClearCinemaColor();
    COrv7Light::SetLightTextures(0, 0);
    manager.ResetSegmentSlot(0, 1);
    QxTextureFinalize();
    EngineTest::TearDown();
  }
  void Bind(uint16_t uInstance, uint16_t uKind, std::initializer_list<uint32_t> resources) {
    std::vector<uint8_t> data;
    AddTag(data, "DEMORESOURCE", Words(resources));
    AddTag(data, "END", {});
    manager.GetObject()->BindInstance(&context, 1, 1, uInstance, uKind, data.data(), static_cast<uint32_t>(data.size()));
  }
  void Send(uint16_t uCode, const std::vector<uint8_t>& payload) {
    manager.GetObject()->OnRecord(nullptr, 1, 1, 1, 1.0f, uCode, payload.data(), static_cast<uint32_t>(payload.size()));
  }
  static constexpr uint32_t kGroup = COrv7CinemaManager::kTextureGroup;

  COrv7CinemaManager manager;
  std::vector<uint8_t> scene, rows;
  std::vector<std::vector<uint8_t>> packs;
  NamingContext context;
};

TEST_F(CinemaLightTextureTest, TheColourPackMakesTheCutsTextureIdAndTheRecordsColourTakesIt) {
  COrv7CinemaManager::SCutGroup* g = manager.FindCutGroup(1);
  ASSERT_NE(g, nullptr);
  Send(0x4303, Record(1, 1, 1, {1.0f, 0.5f, 0.25f, 1.0f}));
  EXPECT_EQ(COrv7Light::GetCinemaColorTexture(), 0u) << "no texture id yet: the colour is cleared";
  Bind(1, 0x4303, {1});
  EXPECT_EQ(g->uValueC, 0x44E01000u + 1u) << "the id base, slot 0's place and resource 1";
  EXPECT_EQ(QxTextureGetGroupCount(kGroup), 1u);
  EXPECT_EQ(manager.GetResourceEntry(1, 1)->pData, nullptr) << "the entry gave its pack to the textures";
  Send(0x4303, Record(1, 1, 1, {1.0f, 0.5f, 0.25f, 1.0f}));
  EXPECT_EQ(COrv7Light::GetCinemaColorTexture(), g->uValueC);
  EXPECT_FLOAT_EQ(COrv7Light::GetCinemaColor()[1], 0.5f);
  Send(0x4303, Record(1, 1, 0, {1.0f, 0.5f, 0.25f, 1.0f}));
  EXPECT_EQ(COrv7Light::GetCinemaColorTexture(), 0u);
  EXPECT_FLOAT_EQ(COrv7Light::GetCinemaColor()[1], 0.0f);
  // The texture pair of 0x4304 and the light set's two ids while on.
  Bind(2, 0x4304, {0, 1});
  EXPECT_EQ(g->uValueA, 0x44E02000u);
  EXPECT_EQ(g->uValueB, 0u) << "resource 1 gave its pack away already";
  Send(0x4304, Record(2, 1, 1));
  EXPECT_EQ(COrv7Light::GetLightTexture(0), 0x44E02000u);
  EXPECT_EQ(QxTextureGetGroupCount(kGroup), 2u);
  manager.ResetSegmentSlot(0, 1);
  EXPECT_EQ(QxTextureGetGroupCount(kGroup), 0u) << "the slot's textures go with its resources";
}

TEST_F(CinemaLightTextureTest, APackTheStoreRefusesMakesNoIdAndIsSkipped) {
  const uint32_t uSkipped = manager.GetObject()->m_uSkipped;
  Bind(1, 0x4303, {2});
  EXPECT_EQ(manager.FindCutGroup(1)->uValueC, 0u);
  EXPECT_EQ(manager.GetObject()->m_uSkipped, uSkipped + 1);
  EXPECT_EQ(QxTextureGetGroupCount(kGroup), 0u);
  Bind(1, 0x4303, {7});
  EXPECT_EQ(manager.FindCutGroup(1)->uValueC, 0u) << "an index past the row names no pack";
}

}  // namespace
