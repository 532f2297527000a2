// The script's relocation of a named object through the hub's special part and the game's
// services: the object lands at its reference's position plus the offset in the reference's frame.
#include <gtest/gtest.h>

#include <cmath>

#include "game/object/ObjTestSupport.h"
#include "core/NameHash.h"
#include "game/mission/event/MissionEvent.h"
#include "game/mission/event/MissionEventServices.h"
#include "game/world/ObjMissionEventServices.h"
#include "render/CameraSet.h"

using namespace ORV;

class ObjMissionRelocationTest : public objtest::ManagerTest {
protected:
  void SetUp() override {
    ManagerTest::SetUp();
    COrv7ObjMissionEvents::Install(true);
    pHub = COrv7MissionEvent::Create();
  }
  void TearDown() override {
    COrv7MissionEvent::Destroy();
    COrv7MissionEventServices::Get().Clear();
    COrv7ObjMissionEvents::Install(false);
    ManagerTest::TearDown();
  }
  COrv7ObjBase* Named(const char* psz, float x, float z) {
    COrv7ObjBase* p = Place(x, z);
    p->m_next = p->m_current;
    p->m_attribute.m_uNameKey = CalcCrc32(psz);
    EXPECT_GE(m->RegisterObj(p, -5), 0);
    return p;
  }
  COrv7MissionEvent* pHub = nullptr;
};

TEST_F(ObjMissionRelocationTest, AnObjectMovesRelativeToItsReferenceAndAnUnknownNameMovesNothing) {
  COrv7ObjBase* pRef = Named("ref", 100.0f, 50.0f);
  pRef->m_next.GetMatrix().SetRotationY(1.5707964f);
  COrv7ObjBase* pObj = Named("obj", 0.0f, 0.0f);
  SMissionRelocation r;
  r.afOffset[2] = 10.0f;
  pHub->m_special.RelocateObjectRelative("nobody", "ref", r);
  EXPECT_FLOAT_EQ(pObj->m_next.GetPosition().x, 0.0f);
  pHub->m_special.RelocateObjectRelative("obj", "ref", r);
  const zylib::Vector4& v = pObj->m_current.GetPosition();
  const zylib::Vector4& f = pRef->m_next.GetMatrix().row[2];
  EXPECT_NEAR(v.x, 100.0f + 10.0f * f.x, 1e-3f);
  EXPECT_NEAR(v.z, 50.0f + 10.0f * f.z, 1e-3f);
  EXPECT_NEAR(std::fabs(f.x), 1.0f, 1e-5f) << "the reference faces along x";
  const zylib::Vector4& g = pObj->m_next.GetMatrix().row[2];
  EXPECT_NEAR(g.x, f.x, 1e-5f);
  EXPECT_NEAR(g.z, f.z, 1e-5f);
}

// The behind-relocation places the object at the camera set's camera position, turned to face
// away from the reference.
TEST_F(ObjMissionRelocationTest, ABehindRelocationPlacesFromTheCameraSetsCameraPosition) {
  zylib::Vector4& camera = COrv7CameraSet::GetInstance().m_vCameraPosition;
  const zylib::Vector4 kept = camera;
  camera = {300.0f, 20.0f, 50.0f, 1.0f};
  Named("ref", 100.0f, 50.0f);
  COrv7ObjBase* pObj = Named("obj", 0.0f, 0.0f);
  pHub->m_special.RelocateBehindObject("obj", "ref", SMissionRelocation{});
  camera = kept;
  const zylib::Vector4& v = pObj->m_current.GetPosition();
  EXPECT_NEAR(v.x, 300.0f, 1e-3f);
  EXPECT_NEAR(v.y, 20.0f, 1e-3f);
  EXPECT_NEAR(v.z, 50.0f, 1e-3f);
  EXPECT_NEAR(pObj->m_next.GetMatrix().row[2].x, 1.0f, 1e-5f) << "facing away from the reference";
}
