// Small objects and a current manager for the object tests.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "game/mission/PlayMode.h"

namespace objtest {

class Player : public ORV::COrv7ObjBase {
public:
  Player() { m_pOnline = &online; }
  bool IsPlayer() const override { return true; }
  ORV::COrv7Obj_Online online;
};

class Bot : public ORV::COrv7ObjBase {
public:
  explicit Bot(int32_t nMember) {
    online.m_nMemberIndex = nMember;
    m_pOnline = &online;
  }
  bool IsBot() const override { return true; }
  ORV::COrv7Obj_Online online;
};

// A fresh manager made current for one test; mission rules in a pilot mission.
class ManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ORV::SetCurrentObjManager(m.get());
    COrv7PlayMode::Set(true, true, false);
  }
  void TearDown() override {
    ORV::SetCurrentObjManager(nullptr);
    COrv7PlayMode::Set(true, true, false);
  }
  ORV::COrv7ObjBase* Place(float x, float z, int32_t nOption = 0) {
    auto* p = new ORV::COrv7ObjBase();
    p->m_current.m_vPosition = {x, 0.0f, z, 1.0f};
    p->m_nOptionWord = nOption;
    owned.emplace_back(p);
    return p;
  }

  std::unique_ptr<ORV::COrv7ObjManager> m = std::make_unique<ORV::COrv7ObjManager>();
  std::vector<std::unique_ptr<ORV::COrv7ObjBase>> owned;
};

}  // namespace objtest
