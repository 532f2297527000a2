// Every test of an object program starts with an active collision world at the start of a frame, as
// the game framework keeps one while a mission plays; the world's steps run on the calling thread.
// A program registers it once (CollisionWorldListener.cpp).
#pragma once
#include <gtest/gtest.h>

#include "physics/CollisionWorld.h"

class ActiveCollisionWorld : public ::testing::EmptyTestEventListener {
public:
  void OnTestStart(const ::testing::TestInfo&) override {
    COrv7CollisionWorld* w = COrv7CollisionWorld::GetInstance();
    if (!w->IsActive()) w->Init();
    w->SetRunInPlace(true);
    w->BeginFrame();
  }
  void OnTestProgramEnd(const ::testing::UnitTest&) override { COrv7CollisionWorld::GetInstance()->Destroy(); }
};

inline bool RegisterActiveCollisionWorld() {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ActiveCollisionWorld);
  return true;
}
