// The object factory as the mission script calls it. Least form: the per-kind object pools and
// classes are not built; every kind is a plain object base with the kind's object kind and its
// script-control component. DestroyObj deletes what it makes.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// Makes and deletes the objects of a mission from one object heap (16-byte aligned blocks).
// Classes not built yet are made as their nearest built base with the class's object kind.
class COrv7Obj_Factory {
public:
  virtual ~COrv7Obj_Factory() = default;
  static constexpr int32_t kMaxUnitKind = 18;
  static constexpr int32_t kScriptKeys = 10;
  // The unit kind's class (its online mirror when bOnline and the row has one) with the row's
  // category; null for a kind outside 0..18 or an exhausted heap.
  static COrv7ObjBase* CreateByUnitKind(int32_t nUnitKind, bool bOnline);
  // The script key's class with the row's category and a script control component; null for an
  // unknown key. Not registered in a manager.
  static COrv7ObjBase* CreateByKey(int32_t nKey);
  // Releases an object this factory made and returns its memory to the object heap; null does
  // nothing and gives 0.
  static int32_t DestroyObj(COrv7ObjBase* pObj);
  // Bytes the object heap has in use.
  static int32_t GetHeapBytesInUse();
};

class COrv7ObjFactory {
public:
  // Factory kinds: 0 object, 1 ground object, 2 human, 3 vehicle, 4 aircraft, 5 helicopter,
  // 8 skinned object, 9 rigid object. Null for any other kind.
  static COrv7ObjBase* Create(int32_t nFactoryKind);
  // The object kind a factory kind makes; -1 for an unknown one.
  static int32_t ObjKindOf(int32_t nFactoryKind);
};

}  // namespace ORV
