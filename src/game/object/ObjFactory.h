// The object factory as the mission script calls it. Least form: the per-kind object pools and
// classes are not built; every kind is a plain object base with the kind's object kind and its
// script-control component. DestroyObj deletes what it makes.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

class COrv7ObjFactory {
public:
  // Factory kinds: 0 object, 1 ground object, 2 human, 3 vehicle, 4 aircraft, 5 helicopter,
  // 8 skinned object, 9 rigid object. Null for any other kind.
  static COrv7ObjBase* Create(int32_t nFactoryKind);
  // The object kind a factory kind makes; -1 for an unknown one.
  static int32_t ObjKindOf(int32_t nFactoryKind);
};

}  // namespace ORV
