// A scripted 300-frame input over a test-built atlas: the chase and cockpit pose tracks are
// checked against recorded values every 50 frames.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "fakes/CameraCorePlayerFake.h"
#include "game/camera/CameraAtlasTestData.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraImplCockpit.h"
#include "game/camera/CameraImplThirdPerson.h"
#include "game/input/GameInputRecord.h"
#include "save/SettingParamList.h"

namespace {

constexpr float kCameraLookGoldenDt = 1.0f / 60.0f;
// Samples are taken every 50 frames, so this gives six rows; the arrays and loops below are sized
// by kFrames / 50.
constexpr int32_t kFrames = 300;

// The ranges overlap, so controls act together: frame 155 has fLookB at -0.8, fLookC at 1 and
// fFreeLookX at 0.8. Moving a bound can change the recorded tracks.
GameInputRecord ScriptedInput(int32_t i) {
  GameInputRecord in;
  if (i < 100) in.fLookB = 1.0f;
  if (i >= 150 && i < 220) in.fLookB = -0.8f;
  if (i >= 40 && i < 160) in.fLookC = 1.0f;
  if (i >= 200) in.fLookC = -1.0f;
  if (i >= 60 && i < 130) in.fViewTurnLeft = 1.0f;
  if (i >= 230) in.fViewTurnRight = 1.0f;
  in.fFreeLookX = i >= 120 && i < 180 ? 0.8f : 0.0f;
  in.fFreeLookY = i >= 240 && i < 270 ? -0.5f : 0.0f;
  in.fLookX = in.fFreeLookX;
  in.fLookY = -in.fFreeLookY;
  return in;
}

// Compare walks these as seven consecutive floats starting at x, so a new or moved field means
// changing its count and the recorded rows too.
struct Pose {
  float x, y, z, r00, r02, r21, fov;
};

// Plays the script against one view type and stores the pose after frames 49, 99 and so on up to
// 299; pOut needs room for six. If Start fails, the assertion returns from here with pOut
// untouched, and the caller still goes on to compare.
template <class View>
void RunTrack(int32_t nCamera, Pose* pOut) {
  // The tracks were taken with camera option 110 absent (the view follows the player's own
  // locator); the settings defaults are put back afterwards.
  COrv7SettingParamList saved;
  GetCurrentSettingParamList().CopyTo(saved);
  GetCurrentSettingParamList().Clear();
  // Restoring in a destructor also covers the early return of the assertion below. It is declared
  // after saved, so it runs while saved still exists.
  struct Restore {
    COrv7SettingParamList* p;
    ~Restore() { p->CopyTo(GetCurrentSettingParamList()); }
  } restore{&saved};
  camerafakes::ObjectScope scope;
  camerafakes::CorePlayerFake player;
  player.m_current.m_vPosition = {100.0f, 200.0f, 300.0f, 1.0f};
  scope.Add(&player);
  atlasdata::Atlas atlas;
  COrv7CameraGame owner(nCamera, nullptr);
  View view(&owner, nullptr);
  view.SetPassData(0, &atlas.record, "atlas");
  CameraView previous;
  ASSERT_TRUE(view.Start(previous, -1, false));
  int32_t n = 0;
  for (int32_t i = 0; i < kFrames; ++i) {
    // The player turns by 0.002 a frame, about 0.6 in all, so the views are tested against a
    // moving heading.
    player.m_current.m_mtxRotation.SetRotationY(0.002f * static_cast<float>(i));
    const GameInputRecord in = ScriptedInput(i);
    view.HandleInput(kCameraLookGoldenDt, &in, true, true);
    EXPECT_EQ(view.Update(kCameraLookGoldenDt), 0);
    if (i % 50 == 49) {
      const zylib::CZyLocator& l = owner.m_locator;
      pOut[n++] = {l.m_vPosition.x, l.m_vPosition.y, l.m_vPosition.z, l.m_mtxRotation.row[0].x,
                   l.m_mtxRotation.row[0].z, l.m_mtxRotation.row[2].y, owner.m_fFieldOfView};
    }
  }
}

void Compare(const Pose* pGot, const Pose* pWant, const char* pszName) {
  for (int32_t i = 0; i < kFrames / 50; ++i) {
    const float* g = &pGot[i].x;
    const float* w = &pWant[i].x;
    for (int32_t k = 0; k < 7; ++k) EXPECT_NEAR(g[k], w[k], 2e-4f) << pszName << " sample " << i << " value " << k;
  }
  // Prints the rows as initialisers in the form of the want tables. HasFailure covers the whole
  // test, so a failure inside RunTrack prints them as well.
  if (::testing::Test::HasFailure()) {
    for (int32_t i = 0; i < kFrames / 50; ++i)
      std::printf("{%.6ff, %.6ff, %.6ff, %.6ff, %.6ff, %.6ff, %.6ff},\n", pGot[i].x, pGot[i].y, pGot[i].z,
                  pGot[i].r00, pGot[i].r02, pGot[i].r21, pGot[i].fov);
  }
}

TEST(CameraLookGolden, ChaseTrack) {
  // The third and fifth rows are frames 149 and 249, where free look is held; they are also the
  // two with a field of view of 0.471239.
  const Pose want[kFrames / 50] = {
      {-0.169239f, 1.208935f, -5.825437f, 0.999677f, 0.025417f, 0.227352f, 0.771064f},
      {-0.802550f, 1.306332f, -6.011298f, 0.999035f, -0.042098f, 0.270267f, 0.805062f},
      {-24.972904f, 1.000000f, -1.163690f, -0.046548f, 0.998916f, 0.000000f, 0.471239f},
      {-2.030392f, 1.154404f, -5.585224f, 0.967747f, -0.251923f, 0.199056f, 0.749157f},
      {-5.669909f, -22.025089f, -10.428211f, -0.878540f, 0.477670f, -0.898558f, 0.471239f},
      {-2.938852f, 1.133338f, -4.825387f, 0.878489f, -0.477756f, 0.186680f, 0.744676f},
  };
  Pose got[kFrames / 50] = {};
  RunTrack<COrv7CameraImpl_ThirdPerson>(0, got);
  Compare(got, want, "chase");
}

TEST(CameraLookGolden, CockpitTrack) {
  const Pose want[kFrames / 50] = {
      {-1.262967f, 1.697226f, -7.849513f, 0.571053f, -0.815857f, -0.055304f, 0.941510f},
      {-1.620303f, 1.736228f, -7.598076f, 0.643594f, -0.760896f, -0.037095f, 0.955124f},
      {-1.425116f, 1.283763f, -5.149526f, 0.840571f, -0.541702f, -0.057897f, 0.797184f},
      {-3.565684f, 1.729351f, -7.067264f, 0.308033f, -0.948166f, -0.065409f, 0.952723f},
      {-3.214478f, 1.426847f, -5.483967f, 0.587577f, -0.808304f, -0.045080f, 0.847129f},
      {-5.089054f, 1.665755f, -6.297710f, -0.025007f, -0.995512f, -0.075981f, 0.930524f},
  };
  Pose got[kFrames / 50] = {};
  RunTrack<COrv7CameraImpl_Cockpit>(1, got);
  Compare(got, want, "cockpit");
}

}  // namespace
