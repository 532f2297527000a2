// A cinema package played through the game cinema: its cut binds a camera instance to a curve set
// of the segment and its records reach the cut-scene camera, the camera set, the post-processing
// scene and the motion blur.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CinemaPackages.h"
#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "EffectFileBuilder.h"
#include "cinefile/CinemaWriter.h"
#include "engine/motion/MotionSets.h"
#include "engine/motion/MotionTrack.h"
#include "game/camera/CameraDdDirector.h"
#include "game/camera/CameraManager.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaFrame.h"
#include "game/resource/CinemaInfoManager.h"
#include "game/cinema/CinemaManager.h"
#include "game/hud/Hud.h"
#include "game/hud/HudParameter.h"
#include "game/input/CinemaStickInput.h"
#include "game/map/MapSet.h"
#include "ui/HudTextIds.h"
#include "effector/EffectFiles.h"
#include "render/CinemaShadowControl.h"
#include "render/Light.h"
#include "render/ShadowMap.h"
#include "sound/SoundDirector.h"
#include "core/NameHash.h"
#include "render/CameraSet.h"
#include "render/PostEffects.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"

namespace {

using namespace motiontest;
constexpr float kCinemaPackageChainPi = 3.14159265f;
constexpr uint32_t kCutFrames = 40;

// The root moves along x with the frame at height 5; slot 8, the horizontal angle, is 90 degrees.
std::vector<uint8_t> CurveSet() {
  ClipSpec c;
  c.length = 60;
  c.constants = {{1, ORV::TrackQuaternion, 4, 4, 4}, {2, ORV::TrackPosition, 4, 8, 1}};
  c.constantKeys = {{{}, Floats({0, 0, 0, 1}), {}, 1}, {{}, Floats({kCinemaPackageChainPi / 2.0f, 0, 0, 0}), {}, 1}};
  c.animated = {{0, ORV::TrackPosition, 3, 0, 4}};
  c.segmentStarts = {0};
  c.segmentKeys = {{{{0, 59}, Floats({0, 5, 0, 59, 5, 0}), {}, 2}}};
  return BuildSet({{"cut", c}});
}

void Put(std::vector<uint8_t>& v, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  v.insert(v.end(), b, b + n);
}

// A "TBL" row table whose every set has rows of two entries: row 0 (the camera) names resource
// 0, row 1 (the composite effect) resources 0 and 1, row 2 (the colour curves) resource 2.
std::vector<uint8_t> RowTable() {
  std::vector<uint8_t> v = {'T', 'B', 'L', 0};
  const uint32_t uStride = 2, uOffset = 4 + 256 * 8;
  for (int i = 0; i < 256; ++i) {
    Put(v, &uStride, 4);
    Put(v, &uOffset, 4);
  }
  const uint16_t auRows[6] = {0, 0, 0, 1, 2, 0};
  Put(v, auRows, sizeof auRows);
  return v;
}

// An instance block: "DEMORESOURCE" with the indices, an effect hash and an attribute payload when
// given, then the end.
std::vector<uint8_t> InstanceBlock(std::vector<uint32_t> resources, uint32_t uEffectHash = 0,
                                   const std::vector<float>& attribute = {}) {
  std::vector<uint8_t> v;
  auto tag = [&](const std::string& name, const void* p, size_t n) {
    const uint16_t w = static_cast<uint16_t>(7 + name.size());
    Put(v, &w, 2);
    for (char ch : "ORVTAG_" + name) v.push_back(static_cast<uint8_t>(ch));
    Put(v, p, n);
  };
  tag("DEMORESOURCE", resources.data(), 4 * resources.size());
  if (uEffectHash) tag("EFFECTHASH", &uEffectHash, 4);
  if (!attribute.empty()) tag("OTHERATTRIBUTE", attribute.data(), 4 * attribute.size());
  tag("END", nullptr, 0);
  return v;
}
std::vector<uint8_t> CameraBlock() { return InstanceBlock({0}); }

// The composite the effect instance loads into slot 2.
std::vector<uint8_t> Composite() { return effecttest::BuildBcf({{0xC1, 1.0f, 0, {{0, 0, 0, 0}}, {{0, 0, 0x20, 0}}}}); }
// The segment's colour curves (resource 2), and the two curve sets of the scene the cinema
// begins over.
constexpr uint8_t kOwnCurves = 77, kSceneCurves[2] = {10, 20};
// The map's sky slot 2 and fog words the cut sets.
constexpr float kSky[5] = {0.5f, 0.1f, 0.2f, 0.3f, 1.0f}, kFog[4] = {-0.001f, 0.5f, -0.002f, 2.0f};
constexpr float kDirectional[9] = {0.5f, 0.25f, 1.0f, 1.0f, 30.0f, 45.0f, 2.0f, 0.5f, 0.75f};

std::vector<uint8_t> Payload(uint16_t uId, uint32_t uFrame, std::vector<float> values, uint32_t uAt12 = 0) {
  std::vector<uint8_t> v(8);
  std::memcpy(v.data(), &uId, 2);
  std::memcpy(v.data() + 2, &uFrame, 4);
  v[6] = 1;
  Put(v, values.data(), 4 * values.size());
  if (uAt12 && v.size() >= 16) std::memcpy(v.data() + 12, &uAt12, 4);
  return v;
}

cinefile::Cut MakeCut() {
  cinefile::Cut c;
  c.ID = 11;
  c.Name = "cut11";
  c.Head.VersionA = 2;
  c.Head.VersionB = 27;
  c.Instances.push_back({1, 0x4001, "camera", "camera", CameraBlock()});
  for (uint32_t f = 1; f <= kCutFrames; ++f) c.Frames.push_back(f);
  c.Records.push_back({2, 0x4001, "camera", Payload(1, 1, {})});
  c.Records.push_back({2, 0x4401, "post", Payload(0, 1, {0.25f, -1.0f, 0.5f})});
  c.Records.push_back({2, 0x4406, "post", Payload(0, 1, {80.0f})});
  c.Records.push_back({2, 0x4713, "post", Payload(0, 1, {0.5f, 0.0f}, 1)});
  c.Records.push_back({3, 0x4711, "clip", Payload(0, 1, {5000.0f})});
  c.Instances.push_back({2, 0x4306, "smoke", "smoke", InstanceBlock({0, 1}, 0x5E0C3A11u)});
  c.Records.push_back({2, 0x4306, "smoke", Payload(2, 1, {1.0f})});
  c.Records.push_back({3, 0x4607, "sunlight", Payload(0, 1, std::vector<float>(kDirectional, kDirectional + 9))});
  c.Records.push_back({3, 0x4524, "tips", Payload(0, 1, {})});
  c.Instances.push_back({3, 0x4404, "grade", "grade", InstanceBlock({0})});
  c.Records.push_back({2, 0x4404, "grade", Payload(3, 1, {})});
  std::vector<uint8_t> set = Payload(0, 1, {0.0f});
  const int32_t nSet = 1;
  std::memcpy(set.data() + 8, &nSet, 4);
  c.Records.push_back({5, 0x4407, "grade", set});
  c.Instances.push_back({4, 0x4904, "sky", "sky", InstanceBlock({0}, 0, std::vector<float>(kSky, kSky + 5))});
  c.Records.push_back({3, 0x4904, "sky", Payload(4, 1, {})});
  c.Records.push_back({3, 0x4403, "fog", Payload(0, 1, {0, 0, 0, 0, kFog[0], kFog[1], kFog[2], kFog[3]})});
  c.Parameters.push_back({2, "length", {static_cast<uint8_t>(kCutFrames), 0, 0, 0}});
  return c;
}

class CinemaPackageChainTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCinemaApplyCalls(nullptr);
    COrv7CameraManager::Create();
    COrv7CameraManager::GetInstance()->SelectDirector(2);
    savedCameras = COrv7CameraSet::GetInstance();
    post.Init();
    for (int j = 0; j < 2; ++j) sceneCurves.insert(sceneCurves.end(), 768, kSceneCurves[j]);
    post.m_pColourCurves = sceneCurves.data();
    post.m_uColourCurveSize = static_cast<uint32_t>(sceneCurves.size());
    PostProcessSceneSlot::SetScene(&post);
    CreateMotionBlur();
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    ASSERT_NE(pGroup, nullptr);
    scene = cinematest::TrackScene({{11}});
    cut = cinefile::WriteCut(MakeCut());
    cinematest::ShipCinema(pGroup, "cd_06", scene);
    ASSERT_TRUE(cinematest::ShipSegmentOneHeader(
        pGroup, "cd_06",
        {maptest::Data(RowTable()), maptest::Data({0, 0, 0, 0}), maptest::Data(cut), maptest::Data(CurveSet()),
         maptest::Data(Composite()), maptest::Data(std::vector<uint8_t>(768, kOwnCurves))}));
  }
  void TearDown() override {
    // A cinema left unfinished keeps the shadow map in its cinema mode.
    CinemaShadowControl::GetInstance().End();
    *COrv7ShadowMap::GetInstance() = COrv7ShadowMap();
    maptest::ClearAll();
    DeleteMotionBlur();
    PostProcessSceneSlot::SetScene(nullptr);
    COrv7CameraSet::GetInstance() = savedCameras;
    COrv7CameraManager::Destroy();
  }
  static int32_t Frame(COrv7Cinema& c) {
    c.BeginFrame();
    const int32_t n = c.Update();
    c.EndFrame();
    return n;
  }

  ORV::COrv7ResourceManager* pGroup = nullptr;
  std::vector<uint8_t> scene, cut, sceneCurves;
  PostProcessScene post;
  COrv7CameraSet savedCameras;
};

TEST_F(CinemaPackageChainTest, TheCutsRecordsReachTheCameraTheCameraSetAndThePostProcessingScene) {
  post.m_fFNumber = 5.6f;
  post.m_fFocusDistance = 30.0f;
  const bool bMadeMapSet = COrv7MapSet::GetInstance() == nullptr;
  COrv7MapSet* pMapSet = COrv7MapSet::Create();
  float savedBlock[COrv7MapSet::kBlockFloats];
  std::memcpy(savedBlock, pMapSet->GetParameterBlock(2, 1), sizeof savedBlock);
  COrv7Cutscene c;
  c.SetResourceGroup(pGroup);
  c.SetCinemaId(cinematest::CinemaId("cd_06"));
  ASSERT_EQ(Frame(c), 1);
  // The cinema plays over a scene of its own, a copy of the scene it began over.
  PostProcessScene& own = c.GetCinemaManager()->GetPostScene();
  ASSERT_EQ(PostProcessSceneSlot::GetScene(), &own);
  EXPECT_EQ(own.GetColourCurves(), sceneCurves.data());
  EXPECT_FLOAT_EQ(own.m_fFNumber, 5.6f);
  own.m_fFNumber = 9.0f;  // the cut begin rebuilds it
  for (int i = 0; i < 60 && c.GetState() != COrv7Cinema::kStatePlay; ++i) ASSERT_EQ(Frame(c), 1);
  ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePlay);
  c.m_fFrameTime = 1.0f / 30.0f;
  const COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld();
  ASSERT_NE(pDd, nullptr);
  std::vector<float> xs;
  std::vector<int> curves;  // the active scene's first curve byte, frame by frame
  for (int i = 0; i < 12; ++i) {
    Frame(c);
    xs.push_back(pDd->m_camera.m_locator.m_vPosition.x);
    const uint8_t* p = PostProcessSceneSlot::GetScene()->GetColourCurves();
    curves.push_back(p ? p[767] : -1);
  }
  EXPECT_FLOAT_EQ(own.m_fFNumber, 5.6f) << "rebuilt from the remembered scene at the cut begin";
  // Frame 2 points the scene at the segment's curves, frame 5 at the second set of the scene's.
  const auto own77 = std::find(curves.begin(), curves.end(), int{kOwnCurves});
  ASSERT_NE(own77, curves.end());
  EXPECT_EQ(std::find(own77, curves.end(), int{kSceneCurves[1]}) - own77, 3);
  EXPECT_EQ(own.GetColourCurves(), sceneCurves.data() + 768);
  // The map's sky slot and fog words.
  EXPECT_EQ(std::memcmp(pMapSet->GetSkyColorSlot(2, 2, 1), kSky, sizeof kSky), 0);
  EXPECT_EQ(std::memcmp(pMapSet->GetParameterBlock(2, 1) + 179, kFog, sizeof kFog), 0);
  std::memcpy(pMapSet->GetParameterBlock(2, 1), savedBlock, sizeof savedBlock);
  if (bMadeMapSet) COrv7MapSet::Destroy();
  EXPECT_NEAR(pDd->m_camera.m_locator.m_vPosition.y, 5.0f, 1e-4f) << "the curve's height";
  EXPECT_NEAR(pDd->m_camera.m_fFieldOfView, CinemaVerticalFov(kCinemaPackageChainPi / 2.0f), 1e-5f);
  EXPECT_GT(xs.back(), xs.front()) << "the camera moves frame by frame";
  EXPECT_NEAR(xs.back() - xs[xs.size() - 2], 1.0f, 1e-3f) << "one curve frame a cinema frame at 30 Hz";

  EXPECT_EQ(own.m_uFlags & 1u, 1u);
  EXPECT_FLOAT_EQ(own.m_cinema.afSunVector[1], -1.0f);
  EXPECT_FLOAT_EQ(own.m_cinema.fTone, 0.8f);
  EXPECT_EQ(own.m_cinema.uWord, 0xFFFFFF7Fu);
  EXPECT_FLOAT_EQ(COrv7CameraSet::GetInstance().m_afFar[0], 5000.0f);
  EXPECT_FLOAT_EQ(COrv7CameraSet::GetInstance().m_afFar[3], 5000.0f);
  EXPECT_EQ(COrv7MotionBlur::GetInstance()->m_bSkip, 1) << "past the cut's first frame";

  for (int i = 0; i < 200 && Frame(c); ++i) {
  }
  EXPECT_EQ(c.GetState(), COrv7Cinema::kStateFinish);
  // The scene the cinema began over is active again, untouched; the camera keeps the lens.
  EXPECT_EQ(PostProcessSceneSlot::GetScene(), &post);
  EXPECT_EQ(post.m_uFlags & 1u, 0u);
  EXPECT_FLOAT_EQ(post.m_cinema.fTone, 0.0f);
  EXPECT_EQ(post.GetColourCurves(), sceneCurves.data());
  const LensBlock& lens = pDd->m_camera.m_lens;
  EXPECT_EQ(lens.nEnable, 1);
  EXPECT_EQ(lens.nFlag, 0);
  EXPECT_FLOAT_EQ(lens.afValue[0], 5.6f);
  EXPECT_FLOAT_EQ(lens.afValue[1], 30.0f);
  EXPECT_FLOAT_EQ(lens.afValue[3], 1.6f);
}

// The same cut's composite effect, directional light and the cinema's music: the composite of the
// segment's second resource is loaded into slot 2 and given back with the cinema; the light takes
// the record's nine values; the cut begin plays the music the cinema's name names for the cut;
// a cut-scene does not wait on the tips screen.
TEST_F(CinemaPackageChainTest, TheCutsCompositeLightAndMusicReachTheEffectLibraryTheLightSetAndTheDirector) {
  COrv7SoundDirector::Create();
  std::vector<uint8_t> music(4 + COrv7MusicTable::kEntrySize, 0);
  music[2] = 1;
  const uint32_t uHash = CalcCrc32N("cd_06", 20), uKey = 11;
  std::memcpy(&music[4], &uHash, 4);
  std::memcpy(&music[8], &uKey, 4);
  music[16] = 2;
  std::memcpy(&music[20], "force_continue", 14);
  COrv7SoundDirector::GetInstance().BindTable(music.data(), music.size());
  const std::vector<uint8_t> info = cinematest::InfoTable({{"cd_06"}});
  ASSERT_TRUE(COrv7CinemaInfoManager::GetInstance().LoadInfoTable(info.data(), info.size()));
  COrv7Light::SetCinemaDirectional(nullptr);
  Effector::CBCF::Get().Unload(2);
  {
    COrv7Cutscene c;
    c.SetResourceGroup(pGroup);
    c.SetCinemaId(cinematest::CinemaId("cd_06"));
    for (int i = 0; i < 60 && c.GetState() != COrv7Cinema::kStatePlay; ++i) ASSERT_EQ(Frame(c), 1);
    c.m_fFrameTime = 1.0f / 30.0f;
    for (int i = 0; i < 3; ++i) Frame(c);
    ASSERT_TRUE(Effector::CBCF::Get().IsLoaded(2));
    EXPECT_EQ(Effector::CBCF::Get().FindKey(0xC1), 2 * Effector::kSlotSpan) << "the composite's entry in slot 2";
    EXPECT_EQ(std::memcmp(COrv7Light::GetCinemaDirectional(), kDirectional, sizeof kDirectional), 0);
    bool bMusic = false;
    for (int32_t t = 0; t < COrv7SoundDirector::kMusicTracks; ++t)
      bMusic |= std::strcmp(COrv7SoundDirector::GetInstance().GetMusicTrack(t).szName, "force_continue") == 0;
    EXPECT_TRUE(bMusic) << "the cut's music entry was played";
    EXPECT_EQ(c.GetCinemaManager()->m_nHudWait, 0) << "only a DD cinema waits on the tips screen";
  }
  EXPECT_FALSE(Effector::CBCF::Get().IsLoaded(2)) << "the composite goes with its cinema";
  COrv7Light::SetCinemaDirectional(nullptr);
  COrv7CinemaInfoManager::GetInstance().ResetTable();
  COrv7SoundDirector::Destroy();
}

// A DD cinema's tips record: the HUD shows tip 12004 on its tips screen and the cinema waits; the
// tip shown a second and confirmed closes the screen and the cinema jumps back to its first cut.
TEST_F(CinemaPackageChainTest, ADdCinemaWaitsOnTheTipsScreenUntilTheTipIsConfirmed) {
  COrv7Hud::Create();
  ASSERT_NE(COrv7Hud::GetInstance(), nullptr);
  COrv7HudParameter& hud = COrv7Hud::GetInstance()->GetParameter();
  hud.ClearFlag(COrv7HudParameter::kFlagEventSequence);
  COrv7Cinema c;
  c.SetResourceGroup(pGroup);
  c.SetCinemaId(cinematest::CinemaId("cd_06"));
  for (int i = 0; i < 60 && c.GetState() != COrv7Cinema::kStatePlay; ++i) ASSERT_EQ(Frame(c), 1);
  ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePlay);
  c.m_fFrameTime = 1.0f / 30.0f;
  COrv7CinemaManager& m = *c.GetCinemaManager();
  for (int i = 0; i < 4 && !m.m_nHudWait; ++i) Frame(c);
  ASSERT_EQ(m.m_nHudWait, 1) << "the record of frame 3";
  EXPECT_TRUE(hud.TestFlag(COrv7HudParameter::kFlagEventSequence));
  EXPECT_EQ(COrv7Hud::GetInstance()->GetDisplay().m_uTipsText, HudTipsTextId(12004));
  // Confirmed before the tip was shown a second: the wait goes on.
  ORV::g_cinemaStickInput.uFlags = ORV::CinemaStickInput::kConfirm;
  for (int i = 0; i < 20; ++i) Frame(c);
  EXPECT_EQ(m.m_nHudWait, 1);
  for (int i = 0; i < 20 && m.m_nHudWait; ++i) Frame(c);
  ORV::g_cinemaStickInput.uFlags = 0;
  EXPECT_EQ(m.m_nHudWait, 0);
  EXPECT_FALSE(hud.TestFlag(COrv7HudParameter::kFlagEventSequence));
  EXPECT_EQ(c.GetState(), COrv7Cinema::kStatePlay) << "the jump plays the first cut again";
  COrv7Hud::Destroy();
}

// The cinema's package is still on its way for many frames (a slow disc, a busy machine): the
// cinema stays in its loading state, a frame at a time, for as long as the package's load goes
// on, then plays it once it is there, or ends once its load failed.
TEST_F(CinemaPackageChainTest, APackageInFlightForManyFramesIsWaitedForInTheLoadingState) {
  constexpr int32_t kLoadFrames = 3000;
  const struct {
    const char* pszCase;
    bool bLoads;
    int32_t nEndState;
  } cases[] = {{"it loads", true, COrv7Cinema::kStatePlay}, {"its load fails", false, COrv7Cinema::kStateFinish}};
  for (const auto& k : cases) {
    ORV::COrv7Resource* pPackage = pGroup->FindResource(ORV::MakeDplResourceKey(cinematest::CinemaId("cd_06")), true);
    ASSERT_NE(pPackage, nullptr);
    pPackage->SetLoaded(false);
    pPackage->SetLoadRequested(true);
    int32_t nFrame = 0;
    auto* pLoader = new cinematest::InFlightLoader(kLoadFrames, k.bLoads, &nFrame);
    pLoader->SetTarget(pPackage);
    ASSERT_TRUE(pGroup->QueueLoader(pLoader));
    COrv7Cinema c;
    c.SetResourceGroup(pGroup);
    c.SetCinemaId(cinematest::CinemaId("cd_06"));
    int32_t nLoadingFrames = 0;
    auto ended = [&] { return c.GetState() == COrv7Cinema::kStatePlay || c.GetState() == COrv7Cinema::kStateFinish; };
    for (; nFrame < 2 * kLoadFrames && !ended(); ++nFrame) {
      Frame(c);
      if (c.GetState() == COrv7Cinema::kStateLoading) ++nLoadingFrames;
    }
    EXPECT_EQ(c.GetState(), k.nEndState) << k.pszCase << ", after " << nFrame << " frames";
    EXPECT_GE(nLoadingFrames, kLoadFrames - 2) << k.pszCase << ": loading for as long as the load went on";
    EXPECT_GE(nFrame, kLoadFrames) << k.pszCase;
    EXPECT_EQ(c.m_nFirstLoad, k.bLoads ? 0 : 1) << k.pszCase;
    // The package as shipped for the next case.
    pPackage->SetLoaded(true);
    pPackage->SetLoadRequested(false);
    CinemaShadowControl::GetInstance().End();
  }
}

}  // namespace
