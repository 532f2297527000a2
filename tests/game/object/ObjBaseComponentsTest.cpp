// The base class's optional components, which the game's world makes (so over the game library).
#include <gtest/gtest.h>

#include "game/object/core/ObjBase.h"

using namespace ORV;

TEST(ObjBaseTest, OptionalComponentsAreMadeOnceAndReleased) {
  COrv7ObjBase a;
  COrv7Obj_Flight* f = a.EnsureFlight();
  EXPECT_EQ(a.EnsureFlight(), f);
  EXPECT_NE(a.EnsureScriptControl(), nullptr);
  EXPECT_EQ(a.EnsureScriptControl(), nullptr);
  a.Release();
  EXPECT_EQ(a.m_pFlight, nullptr);
  EXPECT_EQ(a.m_pScriptControl, nullptr);
  EXPECT_EQ(a.m_nGeneration, 255);
}
