// A cinema package played through the game cinema: its cut binds a camera instance to a curve set
// of the segment and its records reach the cut-scene camera, the camera set, the post-processing
// scene and the motion blur.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "cinefile/CinemaWriter.h"
#include "engine/motion/MotionSets.h"
#include "engine/motion/MotionTrack.h"
#include "game/camera/CameraDdDirector.h"
#include "game/camera/CameraManager.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaFrame.h"
#include "game/cinema/CinemaManager.h"
#include "render/CameraSet.h"
#include "render/PostEffects.h"
#include "render/PostProcessChain.h"
#include "render/PostProcessScene.h"

namespace {

using namespace motiontest;
constexpr float kPi = 3.14159265f;
constexpr uint32_t kCutFrames = 40;

// The root moves along x with the frame at height 5; slot 8, the horizontal angle, is 90 degrees.
std::vector<uint8_t> CurveSet() {
  ClipSpec c;
  c.length = 60;
  c.constants = {{1, ORV::TrackQuaternion, 4, 4, 4}, {2, ORV::TrackPosition, 4, 8, 1}};
  c.constantKeys = {{{}, Floats({0, 0, 0, 1}), {}, 1}, {{}, Floats({kPi / 2.0f, 0, 0, 0}), {}, 1}};
  c.animated = {{0, ORV::TrackPosition, 3, 0, 4}};
  c.segmentStarts = {0};
  c.segmentKeys = {{{{0, 59}, Floats({0, 5, 0, 59, 5, 0}), {}, 2}}};
  return BuildSet({{"cut", c}});
}

void Put(std::vector<uint8_t>& v, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  v.insert(v.end(), b, b + n);
}

// A "TBL" row table whose every set has rows of one entry: row 0 names resource 0.
std::vector<uint8_t> RowTable() {
  std::vector<uint8_t> v = {'T', 'B', 'L', 0};
  const uint32_t uStride = 1, uOffset = 4 + 256 * 8;
  for (int i = 0; i < 256; ++i) {
    Put(v, &uStride, 4);
    Put(v, &uOffset, 4);
  }
  const uint16_t uRow0 = 0;
  Put(v, &uRow0, 2);
  return v;
}

// The instance block: "DEMORESOURCE" with index 0, then the end.
std::vector<uint8_t> CameraBlock() {
  std::vector<uint8_t> v;
  auto tag = [&](const std::string& name, const std::vector<uint8_t>& payload) {
    const uint16_t w = static_cast<uint16_t>(7 + name.size());
    Put(v, &w, 2);
    for (char ch : "ORVTAG_" + name) v.push_back(static_cast<uint8_t>(ch));
    v.insert(v.end(), payload.begin(), payload.end());
  };
  tag("DEMORESOURCE", {0, 0, 0, 0});
  tag("END", {});
  return v;
}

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
  c.Parameters.push_back({2, "length", {static_cast<uint8_t>(kCutFrames), 0, 0, 0}});
  return c;
}

std::vector<uint8_t> MakeScene() {
  cinefile::Scene s;
  s.ID = 7;
  s.SegmentCount = 1;
  cinefile::SceneTrack t{1, "track1", {}};
  t.Segments.emplace_back();
  t.Segments.back().push_back({11, "c11"});
  s.Tracks.push_back(t);
  return cinefile::WriteScene(s);
}

class CinemaPackageChainTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetCinemaApplyCalls(nullptr);
    COrv7CameraManager::Create();
    COrv7CameraManager::GetInstance()->SelectDirector(2);
    savedCameras = COrv7CameraSet::GetInstance();
    post.Init();
    PostProcessSceneSlot::SetScene(&post);
    CreateMotionBlur();
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    ASSERT_NE(pGroup, nullptr);
    scene = MakeScene();
    cut = cinefile::WriteCut(MakeCut());
    maptest::AddPackageTo(pGroup, ORV::MakeDplResourceKey(cinematest::CinemaId("cd_06")),
                          maptest::Package({maptest::Data(scene), maptest::Data({'c', 'd', '_', '0', '6'})}));
    const ORV::ResourceKey uHeaderGroup = pGroup->MakeGroup("DPL_CINEMA_cd_06_S01Hm");
    auto* pHeader = static_cast<ORV::COrv7ResourceManager*>(pGroup->FindResource(uHeaderGroup, true));
    ASSERT_NE(pHeader, nullptr);
    maptest::AddPackageTo(pHeader, ORV::MakeDplResourceKey(CalcCrc32("DPL_CINEMA_cd_06_S01H")),
                          maptest::Package({maptest::Data({}),
                                            maptest::Package({maptest::Data(RowTable()), maptest::Data({0, 0, 0, 0}),
                                                              maptest::Data(cut), maptest::Data(CurveSet())})}));
  }
  void TearDown() override {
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
  std::vector<uint8_t> scene, cut;
  PostProcessScene post;
  COrv7CameraSet savedCameras;
};

TEST_F(CinemaPackageChainTest, TheCutsRecordsReachTheCameraTheCameraSetAndThePostProcessingScene) {
  COrv7Cutscene c;
  c.SetResourceGroup(pGroup);
  c.SetCinemaId(cinematest::CinemaId("cd_06"));
  for (int i = 0; i < 60 && c.GetState() != COrv7Cinema::kStatePlay; ++i) ASSERT_EQ(Frame(c), 1);
  ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePlay);
  c.m_fFrameTime = 1.0f / 30.0f;
  const COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld();
  ASSERT_NE(pDd, nullptr);
  std::vector<float> xs;
  for (int i = 0; i < 12; ++i) {
    Frame(c);
    xs.push_back(pDd->m_camera.m_locator.m_vPosition.x);
  }
  EXPECT_NEAR(pDd->m_camera.m_locator.m_vPosition.y, 5.0f, 1e-4f) << "the curve's height";
  EXPECT_NEAR(pDd->m_camera.m_fFieldOfView, CinemaVerticalFov(kPi / 2.0f), 1e-5f);
  EXPECT_GT(xs.back(), xs.front()) << "the camera moves frame by frame";
  EXPECT_NEAR(xs.back() - xs[xs.size() - 2], 1.0f, 1e-3f) << "one curve frame a cinema frame at 30 Hz";

  EXPECT_EQ(post.m_uFlags & 1u, 1u);
  EXPECT_FLOAT_EQ(post.m_cinema.afSunVector[1], -1.0f);
  EXPECT_FLOAT_EQ(post.m_cinema.fTone, 0.8f);
  EXPECT_EQ(post.m_cinema.uWord, 0xFFFFFF7Fu);
  EXPECT_FLOAT_EQ(COrv7CameraSet::GetInstance().m_afFar[0], 5000.0f);
  EXPECT_FLOAT_EQ(COrv7CameraSet::GetInstance().m_afFar[3], 5000.0f);
  EXPECT_EQ(COrv7MotionBlur::GetInstance()->m_bSkip, 1) << "past the cut's first frame";

  for (int i = 0; i < 200 && Frame(c); ++i) {
  }
  EXPECT_EQ(c.GetState(), COrv7Cinema::kStateFinish);
}

}  // namespace
