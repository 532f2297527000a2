#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fakes/CameraObjectScope.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraImplFactory.h"
#include "game/camera/CameraImplCockpitEvent.h"
#include "game/camera/CameraImplOneshotAnimation.h"

namespace {

TEST(CameraImplFactoryTest, CockpitNumbersBuildTheCockpitView) {
  const struct {
    int32_t nNumber;
    const char* pszLabel;
  } cases[] = {{1, "?????"}, {10, "?????"}, {13, "ASM ?????"}, {52, "?????"}};
  for (const auto& c : cases) {
    COrv7CameraGame camera(c.nNumber, nullptr);
    COrv7CameraImplFactory factory(&camera, nullptr);
    COrv7CameraImpl* pView = factory.Create(c.nNumber);
    ASSERT_NE(pView, nullptr) << c.nNumber;
    EXPECT_STREQ(pView->GetName(), "Cockpit");
    EXPECT_STREQ(camera.m_szName, c.pszLabel);
    EXPECT_EQ(pView->GetOwner(), &camera);
    delete pView;
  }
}

TEST(CameraImplFactoryTest, NumbersOutsideTheTableBuildNothingAndKeepTheName) {
  for (int32_t n : {75, -1, 1000}) {
    COrv7CameraGame camera(n, nullptr);
    std::strcpy(camera.m_szName, "kept");
    COrv7CameraImplFactory factory(&camera, nullptr);
    EXPECT_EQ(factory.Create(n), nullptr);
    EXPECT_STREQ(camera.m_szName, "kept");
  }
  EXPECT_EQ(COrv7CameraImplFactory::GetRow(75), nullptr);
  EXPECT_EQ(COrv7CameraImplFactory::GetRow(-1), nullptr);
}

TEST(CameraImplFactoryTest, EveryNumberHasARowWithItsLabel) {
  for (int32_t n = 0; n < COrv7CameraImplFactory::kCameraCount; ++n) {
    const COrv7CameraImplFactory::Row* pRow = COrv7CameraImplFactory::GetRow(n);
    ASSERT_NE(pRow, nullptr) << n;
    EXPECT_NE(pRow->pszLabel[0], '\0') << n;
  }
  // Labels are kept byte for byte, trigraph-like runs included.
  EXPECT_STREQ(COrv7CameraImplFactory::GetRow(45)->pszLabel, "\?\?\?\?\?\?\?\?\?\?(\?\?)");
  EXPECT_STREQ(COrv7CameraImplFactory::GetRow(62)->pszLabel, "OneShotAnimation");
  EXPECT_STREQ(COrv7CameraImplFactory::GetRow(74)->pszLabel, "????? 120mm");
  EXPECT_EQ(COrv7CameraImplFactory::GetRow(57)->eMark, COrv7CameraImplFactory::kMarkStopGameOver);
  EXPECT_EQ(COrv7CameraImplFactory::GetRow(63)->eMark, COrv7CameraImplFactory::kMarkStopGameOver);
}

TEST(CameraImplFactoryTest, DfmAsmAndGunnerNumbersBuildTheirViews) {
  const struct {
    int32_t nNumber;
    const char* pszName;
  } cases[] = {{3, "DfmThirdPerson"}, {4, "DfmCockpit"},      {5, "DfmHud"},       {6, "DfmEntry"},
               {7, "DfmCockpitEntry"}, {8, "DfmHudEntry"},    {12, "ThirdPerson"}, {15, "DfmEntry"},
               {16, "DfmCockpitEntry"}, {17, "DfmHudEntry"},  {18, "DfmEntry"},    {55, "DfmCockpit"},
               {56, "DfmHud"},          {69, "Gunner"},       {71, "GunShip"},     {72, "GunShipGunnerVision"},
               {73, "GunShipGunnerVision"}, {74, "GunShipGunnerVision"}};
  for (const auto& c : cases) {
    COrv7CameraGame camera(c.nNumber, nullptr);
    COrv7CameraImplFactory factory(&camera, nullptr);
    COrv7CameraImpl* pView = factory.Create(c.nNumber);
    ASSERT_NE(pView, nullptr) << c.nNumber;
    EXPECT_STREQ(pView->GetName(), c.pszName) << c.nNumber;
    EXPECT_STREQ(camera.m_szName, COrv7CameraImplFactory::GetRow(c.nNumber)->pszLabel) << c.nNumber;
    delete pView;
  }
}

TEST(CameraImplFactoryTest, NumberFortyOneHoldsOrientationWithHalfASecondLeadOut) {
  COrv7CameraGame camera(41, nullptr);
  COrv7CameraImplFactory factory(&camera, nullptr);
  COrv7CameraImpl* pView = factory.Create(41);
  ASSERT_NE(pView, nullptr);
  auto* pShot = dynamic_cast<COrv7CameraImpl_OneshotAnimation*>(pView);
  ASSERT_NE(pShot, nullptr);
  EXPECT_EQ(pShot->m_fLeadOut, 0.5f);
  EXPECT_FALSE(pShot->m_bHold);
  EXPECT_EQ(pShot->m_nKeepSubject, 0);
  EXPECT_EQ(pShot->m_bHoldOrientation, 1);
  delete pView;
  // 25 holds, 45 keeps its subject.
  pView = factory.Create(25);
  pShot = dynamic_cast<COrv7CameraImpl_OneshotAnimation*>(pView);
  ASSERT_NE(pShot, nullptr);
  EXPECT_TRUE(pShot->m_bHold);
  EXPECT_EQ(pShot->m_bHoldOrientation, 0);
  delete pView;
}

TEST(CameraImplFactoryTest, MarkedRowsFollowTheEventTarget) {
  camerafakes::ObjectScope scope;
  ORV::COrv7ObjBase target;
  scope.Add(&target);
  ORV::COrv7CameraGameDirector director;
  director.m_eventContext.SetTarget(&target, false, false, false);
  COrv7CameraGame camera(45, &director);
  COrv7CameraImplFactory factory(&camera, &director);
  COrv7CameraImpl* pView = factory.Create(45);
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->GetFollowedObject(), &target);
  EXPECT_EQ(pView->GetDirector(), &director);
  EXPECT_EQ(pView->GetPassNumber(0), 57);
  delete pView;
  // An unmarked row leaves the followed object alone.
  pView = factory.Create(40);
  ASSERT_NE(pView, nullptr);
  EXPECT_EQ(pView->GetFollowedObject(), nullptr);
  delete pView;
}

// The name each view class answers with.
const char* ClassName(COrv7CameraImplFactory::ViewClass e) {
  using V = COrv7CameraImplFactory::ViewClass;
  switch (e) {
    case V::kAsmThirdPerson: return "ThirdPerson";
    case V::kBailOut: return "BailOut";
    case V::kBomber: return "Bomber";
    case V::kChangeAircraft: return "ChangeAircraft";
    case V::kCockpit: return "Cockpit";
    case V::kCockpitHeli: return "CockpitHeli";
    case V::kCockpitHeliOneshotAnimation: return "CockpitHeliOneshotAnimation";
    case V::kCockpitImpact: return "CockpitImpact";
    case V::kCockpitOneshotAnimation: return "CockpitOneshotAnimation";
    case V::kCockpitYRound: return "ThirdPersonYRound";
    case V::kDemo: return "Demo";
    case V::kDfmCockpit: return "DfmCockpit";
    case V::kDfmCockpitEntry: return "DfmCockpitEntry";
    case V::kDfmEntry: return "DfmEntry";
    case V::kDfmHud: return "DfmHud";
    case V::kDfmHudEntry: return "DfmHudEntry";
    case V::kDfmThirdPerson: return "DfmThirdPerson";
    case V::kGazeEvent: return "GazeEvent";
    case V::kGun: return "Gun";
    case V::kGunShip: return "GunShip";
    case V::kGunShipGunnerVision: return "GunShipGunnerVision";
    case V::kGunner: return "Gunner";
    case V::kHeriAvoidance: return "HeriAvoidance";
    case V::kHud: return "HUD";
    case V::kHudHeli: return "HudHeli";
    case V::kHudHeliOneshotAnimation: return "HudHeliOneshotAnimation";
    case V::kHudImpact: return "HudImpact";
    case V::kHudOneshotAnimation: return "HudOneshotAnimation";
    case V::kHudYRound: return "HUD";
    case V::kMissileChase: return "MissileChase";
    case V::kMissileImpact: return "MissileImpact";
    case V::kOneshotAnimation: return "OneshotAnimation";
    case V::kPause: return "Pause";
    case V::kSeamless: return "Seamless";
    case V::kThirdPerson: return "ThirdPerson";
    case V::kThirdPersonHeli: return "ThirdPersonHeli";
    case V::kThirdPersonYRound: return "ThirdPersonYRound";
  }
  return "";
}

TEST(CameraImplFactoryTest, EveryNumberBuildsItsRowsViewClassWithItsLabel) {
  ORV::COrv7CameraGameDirector director;
  int32_t nBuilt = 0;
  for (int32_t n = 0; n < COrv7CameraImplFactory::kCameraCount; ++n) {
    const COrv7CameraImplFactory::Row* pRow = COrv7CameraImplFactory::GetRow(n);
    ASSERT_NE(pRow, nullptr);
    COrv7CameraGame camera(n, &director);
    std::strcpy(camera.m_szName, "kept");
    COrv7CameraImplFactory factory(&camera, &director);
    COrv7CameraImpl* pView = factory.Create(n);
    ASSERT_NE(pView, nullptr) << n;
    ++nBuilt;
    EXPECT_STREQ(pView->GetName(), ClassName(pRow->eClass)) << n;
    EXPECT_STREQ(camera.m_szName, pRow->pszLabel) << n;
    EXPECT_EQ(pView->GetOwner(), &camera) << n;
    EXPECT_EQ(pView->GetDirector(), &director) << n;
    // A clone is the same class.
    COrv7CameraIF* pClone = pView->Clone();
    ASSERT_NE(pClone, nullptr) << n;
    EXPECT_STREQ(static_cast<COrv7CameraImpl*>(pClone)->GetName(), pView->GetName()) << n;
    delete pClone;
    delete pView;
  }
  EXPECT_EQ(nBuilt, COrv7CameraImplFactory::kCameraCount);
}

TEST(CameraImplFactoryTest, OneshotRowsCarryTheirVariants) {
  const struct {
    int32_t nNumber, nVariant;
  } cases[] = {{28, 0}, {43, 1}, {46, 2}, {29, 0}, {44, 2}, {47, 1}};
  for (const auto& c : cases) {
    COrv7CameraGame camera(c.nNumber, nullptr);
    COrv7CameraImplFactory factory(&camera, nullptr);
    COrv7CameraImpl* pView = factory.Create(c.nNumber);
    ASSERT_NE(pView, nullptr) << c.nNumber;
    if (auto* p = dynamic_cast<COrv7CameraImpl_CockpitOneshotAnimation*>(pView)) {
      EXPECT_EQ(p->m_nVariant, c.nVariant);
    } else if (auto* h = dynamic_cast<COrv7CameraImpl_HudOneshotAnimation*>(pView)) {
      EXPECT_EQ(h->m_nMode, c.nVariant);
    } else {
      ADD_FAILURE() << c.nNumber;
    }
    delete pView;
  }
}

}  // namespace
