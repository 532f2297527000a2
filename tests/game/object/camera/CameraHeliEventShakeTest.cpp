// The story wind on the real player helicopter: its blast starts the helicopter's wind part and
// the director's one-shot shake, whose weight then follows the wind part's fade.
#include <gtest/gtest.h>

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraModifier.h"
#include "game/camera/Camera.h"
#include "game/object/ObjPlayerHeli.h"
#include "game/object/core/ArmsImpactData.h"
#include "game/object/core/ObjManager.h"

namespace {

using namespace ORV;

// Steps two separately updated parts, the helicopter's behaviour and the director's shake
// modifier, and compares them after each step. The director has to be installed and initialized
// before the blast, because OnDamage is handed no director and yet has to request the shake from
// it.
TEST(CameraHeliEventShakeTest, TheWindShakeOfTheDirectorFadesWithTheHelicoptersBlast) {
  COrv7ObjPlayerHeli heli;
  heli.m_current.m_mtxRotation.SetIdentity();
  heli.m_current.m_vPosition = {0.0f, 200.0f, 0.0f, 1.0f};
  heli.m_next.Assign(heli.m_current);
  heli.Reset();
  SetCurrentObjManager(GetObjManager(0));
  CurrentObjManager()->SetPlayer(&heli);
  COrv7CameraGameDirector director;
  COrv7CameraGameDirector::SetInstance(&director);
  director.Initialize(1);

  float fElapsed = -1.0f, fAmplitude = -1.0f;
  ASSERT_TRUE(director.World()->GetEventShake(&fElapsed, &fAmplitude));
  EXPECT_EQ(fAmplitude, 0.0f) << "no blast yet";

  // A blast 300 away: strength 233.3, amplitude capped at 1.
  SArmsImpactData impact;
  impact.uKind = COrv7ObjPlayerHeli::kWindWeaponKind;
  impact.fDamage = -1.0f;
  impact.fX = 0.0f;
  impact.fY = 200.0f;
  impact.fZ = -300.0f;
  heli.OnDamage(&impact, 0, COrv7Obj_Life::kSenderLocal);

  COrv7CameraModifier* pShake = director.GetModifier(0);
  ASSERT_NE(pShake, nullptr);
  ASSERT_NE(pShake->state, COrv7CameraModifier::kIdle) << "the blast requested the shake";
  ASSERT_EQ(pShake->passNumbers[0], 197);
  CameraView view;
  const float dt = 0.5f;
  float fLast = 2.0f;
  for (int i = 0; i < 24; ++i) {
    // The helicopter goes first so that the modifier reads the fade of the same step. The modifier
    // itself gets a time step of 0, so its weight cannot fall through its own clock. The 24 steps
    // of 0.5 s cover 12 s, past the end of the fade.
    heli.m_behavior.Update(dt);
    pShake->Update(0.0f, &view);
    const float fFade = heli.m_behavior.m_wind.GetFade();
    EXPECT_NEAR(pShake->weight, fFade, 1e-5f) << "step " << i;
    EXPECT_LE(pShake->weight, fLast) << "step " << i;
    fLast = pShake->weight;
  }
  EXPECT_NEAR(pShake->weight, 0.0f, 1e-6f) << "ten seconds after the blast";

  // The globals point at locals of this test. The player is cleared while the manager is still
  // current.
  COrv7CameraGameDirector::SetInstance(nullptr);
  CurrentObjManager()->SetPlayer(nullptr);
  SetCurrentObjManager(nullptr);
}

}  // namespace
