// The game cinema over a real package, segment and sequencer: from the cinema id to the finish,
// stepping the sequencer by game time.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CinemaPackages.h"
#include "CinemaTestData.h"
#include "MapTestPackages.h"
#include "cinefile/CinemaWriter.h"
#include "engine/cinematics/Sequencer.h"
#include "game/camera/CameraManager.h"
#include "game/cinema/Cinema.h"
#include "game/cinema/CinemaManager.h"
#include "render/CameraSet.h"
#include "render/CinemaShadowControl.h"
#include "render/RenderPass.h"
#include "render/ShadowMap.h"

namespace {

constexpr uint32_t kCutFrames = 40;
constexpr uint32_t kShadowFrame = 20;

// The light track's shadow-map record (0x4602) of a frame: on, shadows on, depth and slope bias,
// three split distances.
cinefile::Record ShadowRecord(uint32_t uFrame) {
  std::vector<uint8_t> v(48, 0);
  std::memcpy(v.data() + 2, &uFrame, 4);
  v[6] = 1;
  const int32_t nEnable = 1;
  std::memcpy(v.data() + 8, &nEnable, 4);
  const float af[5] = {0.004f, 3.0f, 40.0f, 400.0f, 20000.0f};
  std::memcpy(v.data() + 28, af, sizeof(af));
  return {uFrame, 0x4602, "shadow", v};
}

cinefile::Cut MakeCut(uint32_t id, uint32_t frames, uint32_t uShadowFrame = 0) {
  cinefile::Cut c;
  c.ID = id;
  c.Name = "cut" + std::to_string(id);
  for (uint32_t f = 1; f <= frames; ++f) {
    c.Frames.push_back(f);
    if (f == uShadowFrame) c.Records.push_back(ShadowRecord(f));
  }
  c.Parameters.push_back({2, "length", {static_cast<uint8_t>(frames), 0, 0, 0}});
  return c;
}

class GameCinemaPlayTest : public ::testing::Test {
protected:
  void SetUp() override {
    *COrv7ShadowMap::GetInstance() = COrv7ShadowMap();
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    ASSERT_NE(pGroup, nullptr);
    scene = cinematest::TrackScene({{11}});
    cut = cinefile::WriteCut(MakeCut(11, kCutFrames, kShadowFrame));
    cinematest::ShipCinema(pGroup, "cd_05", scene);
    ASSERT_TRUE(cinematest::ShipSegmentOneHeader(
        pGroup, "cd_05", {maptest::Data({1, 2, 3}), maptest::Data({'c', 'd'}), maptest::Data(cut)}));
  }
  void TearDown() override {
    maptest::ClearAll();
    CinemaShadowControl::GetInstance().End();
    *COrv7ShadowMap::GetInstance() = COrv7ShadowMap();
  }
  // One game frame: begin, update and end; the update's answer.
  static int32_t Frame(COrv7Cinema& c) {
    c.BeginFrame();
    const int32_t n = c.Update();
    c.EndFrame();
    return n;
  }

  ORV::COrv7ResourceManager* pGroup = nullptr;
  std::vector<uint8_t> scene, cut;
};

TEST_F(GameCinemaPlayTest, LoadsStartsStepsByGameTimeAndFinishes) {
  COrv7Cutscene c;
  c.SetResourceGroup(pGroup);
  c.SetCinemaId(cinematest::CinemaId("cd_05"));
  std::vector<int32_t> states;
  for (int i = 0; i < 60 && c.GetState() != COrv7Cinema::kStatePlay; ++i) {
    ASSERT_EQ(Frame(c), 1);
    if (states.empty() || states.back() != c.GetState()) states.push_back(c.GetState());
  }
  ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePlay) << ::testing::PrintToString(states);
  EXPECT_EQ(states, (std::vector<int32_t>{2, 3, 5, 6, 7}));
  EXPECT_EQ(c.m_nFirstLoad, 0);
  EXPECT_STREQ(c.GetCinemaManager()->GetName(), "cd_05");
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 1);
  QX::FW::IngameCinematics::Sequencer* p = c.GetCinemaManager()->GetSequencer();
  ASSERT_NE(p, nullptr);

  // A 1-s game frame runs 15 sequencer frames.
  c.m_fFrameTime = 1.0f;
  c.m_fRemainder = 0.0f;
  const int32_t nUpdates = c.m_nSequencerUpdates;
  c.BeginFrame();
  const uint32_t uBefore = p->GetFrame();
  EXPECT_EQ(c.Update(), 1);
  EXPECT_EQ(c.m_nSequencerUpdates - nUpdates, 15);
  EXPECT_EQ(p->GetFrame() - uBefore, 15u);
  EXPECT_EQ(c.m_fRemainder, 0.0f);
  c.EndFrame();

  // At 60 Hz the rest of the cut plays, never past its end, and the scene's end finishes it.
  c.m_fFrameTime = 1.0f / 60.0f;
  int32_t nResult = 1;
  int nFrames = 0;
  for (; nFrames < 400 && nResult; ++nFrames) nResult = Frame(c);
  EXPECT_EQ(nResult, 0);
  EXPECT_GT(nFrames, 2 * int(kCutFrames - 16) - 4);
  EXPECT_LT(nFrames, 2 * int(kCutFrames - 16) + 8);
  EXPECT_EQ(c.GetState(), COrv7Cinema::kStateFinish);
  EXPECT_EQ(COrv7Cinema::s_nCinemaActive, 0);
}

// From its preparation to its finish the cinema holds the shadow map in its cinema mode: the
// settings in force are saved, the receivers take the cinema's mode, and the cut's shadow-map
// record sets the biases and split distances that the frame's split block then uses; the finish
// gives the saved settings back.
TEST_F(GameCinemaPlayTest, TheShadowMapKeepsTheCinemasModeFromPrepareToFinish) {
  COrv7ShadowMap& shadows = *COrv7ShadowMap::GetInstance();
  shadows.m_settings.nFitMode = 2;
  shadows.m_settings.bEnabled = 0;
  const int32_t nMask = shadows.m_nReceiverMask = -9;
  const ShadowSettings before = shadows.m_settings;
  // The frame's split block: the shadow map's own events in a render pass.
  COrv7RenderPass pass;
  shadows.Install(&pass);
  COrv7Cutscene c;
  c.SetResourceGroup(pGroup);
  c.SetCinemaId(cinematest::CinemaId("cd_05"));
  ASSERT_EQ(Frame(c), 1);
  ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePrepare);
  const CinemaShadowControl& control = CinemaShadowControl::GetInstance();
  EXPECT_TRUE(control.IsActive());
  EXPECT_EQ(shadows.m_nSavedCount, 1u);
  EXPECT_EQ(shadows.m_settings.nReceiverMode, 1);
  EXPECT_EQ(shadows.m_settings.bEnabled, 1);
  EXPECT_EQ(shadows.m_nReceiverMask, nMask | 0x10);

  c.m_fFrameTime = 1.0f / 60.0f;
  int32_t nResult = 1;
  bool bSeen = false;
  for (int n = 0; n < 400 && nResult; ++n) {
    nResult = Frame(c);
    if (nResult && !bSeen && shadows.m_settings.aafRangeSet[0][0] == -40.0f) {
      bSeen = true;
      EXPECT_FLOAT_EQ(shadows.m_settings.fDepthBias, 0.004f);
      // The frame's split ranges take the record's biases (twice the table's at zoom 1).
      pass.Render();
      EXPECT_FLOAT_EQ(shadows.m_afDepthBias[0], 0.008f);
      EXPECT_FLOAT_EQ(shadows.m_afSlopeBias[2], 3.0f);
      EXPECT_FLOAT_EQ(shadows.m_settings.afFar[1], -400.0f);
      EXPECT_FLOAT_EQ(shadows.m_settings.aafRangeSet[0][1], -400.0f);
      EXPECT_FLOAT_EQ(shadows.m_settings.aafRangeSet[0][2], -10000.0f) << "at most 10000";
      EXPECT_FLOAT_EQ(shadows.m_settings.aafDepthBias[1][1], 0.004f);
      EXPECT_FLOAT_EQ(shadows.m_settings.aafSlopeBias[2][1], 3.0f);
      EXPECT_TRUE(control.IsActive());
    }
  }
  EXPECT_TRUE(bSeen) << "the cut's shadow record reached the shadow map";
  ASSERT_EQ(nResult, 0);
  EXPECT_FALSE(control.IsActive());
  EXPECT_EQ(shadows.m_nSavedCount, 0u);
  EXPECT_EQ(shadows.m_settings.nFitMode, 2);
  EXPECT_EQ(shadows.m_settings.bEnabled, 0);
  EXPECT_EQ(shadows.m_settings.nReceiverMode, 0);
  EXPECT_FLOAT_EQ(shadows.m_settings.aafRangeSet[0][0], before.aafRangeSet[0][0]);
  EXPECT_FLOAT_EQ(shadows.m_settings.fDepthBias, before.fDepthBias);
  EXPECT_EQ(shadows.m_nReceiverMask, nMask);
  // Shadows off again: the frame runs no split block, so the biases stay.
  shadows.m_afDepthBias[0] = 0.5f;
  pass.Render();
  EXPECT_FLOAT_EQ(shadows.m_afDepthBias[0], 0.5f);
  shadows.Uninstall(&pass);
}

// The cut's world offset (its parameter 3) is the camera set's origin while the cut plays: none
// from the preparation until the cut begins, and at the finish it goes to the cut-scene director
// and the origin is the world's again.
TEST_F(GameCinemaPlayTest, TheCutsWorldOriginHoldsWhileItPlaysAndGoesToTheCutsceneDirectorAtTheFinish) {
  cinefile::Cut withOffset = MakeCut(11, kCutFrames);
  const float afOffset[3] = {1200.0f, -35.0f, 4.5f};
  std::vector<uint8_t> bytes(sizeof afOffset);
  std::memcpy(bytes.data(), afOffset, sizeof afOffset);
  withOffset.Parameters.push_back({3, "offset", bytes});
  maptest::ClearAll();
  ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
  pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
  ASSERT_NE(pGroup, nullptr);
  cinematest::ShipCinema(pGroup, "cd_05", scene);
  ASSERT_TRUE(cinematest::ShipSegmentOneHeader(
      pGroup, "cd_05",
      {maptest::Data({1, 2, 3}), maptest::Data({'c', 'd'}), maptest::Data(cinefile::WriteCut(withOffset))}));
  COrv7CameraManager::Create();
  COrv7CameraManager::GetInstance()->SelectDirector(2);
  COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
  const zylib::Vector4 saved = cameras.m_vOrigin;
  cameras.m_vOrigin = {7.0f, 8.0f, 9.0f, 1.0f};

  COrv7Cutscene c;
  c.SetResourceGroup(pGroup);
  c.SetCinemaId(cinematest::CinemaId("cd_05"));
  ASSERT_EQ(Frame(c), 1);
  ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePrepare);
  EXPECT_EQ(cameras.m_vOrigin.x, 0.0f) << "the preparation clears the origin";
  EXPECT_EQ(cameras.m_vOrigin.z, 0.0f);
  c.m_fFrameTime = 1.0f / 60.0f;
  int32_t nResult = 1;
  bool bPlayedAtOffset = false;
  for (int n = 0; n < 400 && nResult; ++n) {
    nResult = Frame(c);
    if (nResult && c.GetState() == COrv7Cinema::kStatePlay)
      bPlayedAtOffset = bPlayedAtOffset || (cameras.m_vOrigin.x == 1200.0f && cameras.m_vOrigin.y == -35.0f &&
                                            cameras.m_vOrigin.z == 4.5f);
  }
  ASSERT_EQ(nResult, 0);
  EXPECT_TRUE(bPlayedAtOffset) << "the cut plays about its offset";
  EXPECT_EQ(cameras.m_vOrigin.x, 0.0f);
  EXPECT_EQ(cameras.m_vOrigin.y, 0.0f);
  EXPECT_EQ(cameras.m_vOrigin.z, 0.0f);
  EXPECT_EQ(cameras.m_vOrigin.w, 1.0f);
  const COrv7CameraDdDirector* pDd = COrv7CameraDdDirector::GetHeld();
  ASSERT_NE(pDd, nullptr);
  EXPECT_EQ(pDd->m_vOffset.x, 1200.0f);
  EXPECT_EQ(pDd->m_vOffset.y, -35.0f);
  EXPECT_EQ(pDd->m_vOffset.z, 4.5f);
  COrv7CameraManager::Destroy();
  cameras.m_vOrigin = saved;
}

// A scene of two 40-frame cuts whose first cut asks, from its frame 5 on, for a jump: a target
// inside the segment seeks that cut's first frame (once, and the scene then ends); one past the
// segment's cuts is dropped and the cuts play through.
class GameCinemaJumpTest : public GameCinemaPlayTest {
protected:
  void SetUp() override {
    ORV::COrv7ResourceManager::GetRoot().MakeGroup("CutsceneCommon");
    pGroup = ORV::COrv7ResourceManager::GetCutsceneCommonResourceGroup();
    ASSERT_NE(pGroup, nullptr);
    scene = cinematest::TrackScene({{11, 12}});
    cinematest::ShipCinema(pGroup, "cd_05", scene);
    ASSERT_TRUE(cinematest::ShipSegmentOneHeader(
        pGroup, "cd_05",
        {maptest::Data({1, 2, 3}), maptest::Data({'c', 'd'}), maptest::Data(cinefile::WriteCut(MakeCut(11, kCutFrames))),
         maptest::Data(cinefile::WriteCut(MakeCut(12, kCutFrames)))}));
  }
};

TEST_F(GameCinemaJumpTest, AJumpSeeksTheFirstFrameOfItsCutAndATargetPastTheCutsIsDropped) {
  const struct {
    int32_t nTarget;
    bool bSeeks;
  } cases[] = {{2, true}, {3, false}, {99, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.nTarget);
    COrv7Cutscene c;
    c.SetResourceGroup(pGroup);
    c.SetCinemaId(cinematest::CinemaId("cd_05"));
    for (int i = 0; i < 60 && c.GetState() != COrv7Cinema::kStatePlay; ++i) ASSERT_EQ(Frame(c), 1);
    ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePlay);
    QX::FW::IngameCinematics::Sequencer* p = c.GetCinemaManager()->GetSequencer();
    ASSERT_NE(p, nullptr);
    c.m_fFrameTime = 1.0f / 60.0f;
    int nRequests = 0, nFrames = 0;
    bool bFirstAfter = false;
    uint32_t uCutAfter = 0, uFrameAfter = 0;
    int32_t nResult = 1;
    for (; nFrames < 600 && nResult; ++nFrames) {
      const bool bAsk = p->GetCutID(1) == 11 && p->GetFrame() >= 5;
      if (bAsk) {
        c.RequestJump(k.nTarget);
        ++nRequests;
      }
      nResult = Frame(c);
      if (bAsk && !bFirstAfter) {
        bFirstAfter = true;
        uCutAfter = p->GetCutID(1);
        uFrameAfter = p->GetFrame();
      }
    }
    EXPECT_EQ(nResult, 0) << "the scene ends";
    EXPECT_EQ(c.GetState(), COrv7Cinema::kStateFinish);
    if (k.bSeeks) {
      EXPECT_EQ(nRequests, 1);
      EXPECT_EQ(uCutAfter, 12u);
      EXPECT_GE(uFrameAfter, kCutFrames + 1);
      EXPECT_LE(uFrameAfter, kCutFrames + 3);
    } else {
      EXPECT_EQ(uCutAfter, 11u);
      EXPECT_GE(uFrameAfter, 5u) << "no seek back";
    }
  }
}

// Half a second a game frame is 15 cinema frames, but never past the end of the cut playing: the
// game frame that reaches the end of the first cut stops on the second cut's first frame, and so
// does the one that reaches the end of the scene's second cut.
TEST_F(GameCinemaJumpTest, AGameFrameNeverStepsPastTheEndOfTheCutPlaying) {
  COrv7Cutscene c;
  c.SetResourceGroup(pGroup);
  c.SetCinemaId(cinematest::CinemaId("cd_05"));
  for (int i = 0; i < 60 && c.GetState() != COrv7Cinema::kStatePlay; ++i) ASSERT_EQ(Frame(c), 1);
  ASSERT_EQ(c.GetState(), COrv7Cinema::kStatePlay);
  QX::FW::IngameCinematics::Sequencer* p = c.GetCinemaManager()->GetSequencer();
  ASSERT_NE(p, nullptr);
  c.m_fFrameTime = 0.5f;
  std::vector<uint32_t> frames;
  uint32_t uFirstOf12 = 0;
  for (int i = 0; i < 20 && c.GetState() == COrv7Cinema::kStatePlay; ++i) {
    const uint32_t uBefore = p->GetFrame();
    Frame(c);
    if (c.GetState() != COrv7Cinema::kStatePlay) break;
    frames.push_back(p->GetFrame());
    EXPECT_LE(p->GetFrame(), uBefore + 15) << "at most 15 frames a game frame";
    if (!uFirstOf12 && p->GetCutID(1) == 12) uFirstOf12 = p->GetFrame();
  }
  EXPECT_EQ(uFirstOf12, kCutFrames + 1) << ::testing::PrintToString(frames);
}

}  // namespace
