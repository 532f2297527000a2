// The game installs the object factory's classes at start-up; the tests here have them from the start.
#include <gtest/gtest.h>

#include "game/factory/ObjFactory.h"

namespace {

class FactoryEnvironment : public ::testing::Environment {
public:
  void SetUp() override { ORV::COrv7Obj_Factory::Install(); }
};

[[maybe_unused]] ::testing::Environment* const g_pFactoryEnvironment =
    ::testing::AddGlobalTestEnvironment(new FactoryEnvironment);

}  // namespace
