// The actor builder as the weapon models call it. No model-set reader is built yet: no actor is
// made from a sub-package, and a package has no readable sub-package.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Actor;
class COrv7Resource;
class COrv7ResourceManager;

class COrv7ActorBuilder {
public:
  // The sub-package n of a model package; null when it has none.
  static const void* GetSubPackage(const COrv7Resource* /*pPackage*/, int32_t /*n*/) { return nullptr; }
  // An actor built from the model sets of a sub-package, in the group; null when none is made.
  static COrv7Actor* CreateActorFromModelSets(const void* /*pModelSets*/, int32_t /*nParameter*/,
                                              COrv7ResourceManager* /*pGroup*/) {
    return nullptr;
  }
};

}  // namespace ORV
