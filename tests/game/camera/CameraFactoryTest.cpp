#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "fakes/CameraPlayerFake.h"
#include "game/camera/CameraGame.h"
#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraImplFactory.h"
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

TEST(CameraImplFactoryTest, RowsOfViewsNotBuiltYetBuildNothing) {
  COrv7CameraGame camera(70, nullptr);
  std::strcpy(camera.m_szName, "kept");
  COrv7CameraImplFactory factory(&camera, nullptr);
  EXPECT_EQ(factory.Create(70), nullptr);  // the demo view
  EXPECT_STREQ(camera.m_szName, "kept");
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

}  // namespace
