// An object a bot remembers across frames: held by slot and generation, so it reads null once the
// object has left the object manager (its memory may be gone by then).
#pragma once
#include <cstddef>

#include "game/mission/ObjHandle.h"

namespace ORV {

class COrv7BotObjRef {
public:
  COrv7BotObjRef() = default;
  COrv7BotObjRef(std::nullptr_t) {}
  COrv7BotObjRef(COrv7ObjBase* p) { Set(p); }
  COrv7BotObjRef& operator=(COrv7ObjBase* p) {
    Set(p);
    return *this;
  }
  COrv7BotObjRef& operator=(std::nullptr_t) {
    Set(nullptr);
    return *this;
  }

  // Null once the object is no longer registered under that slot and generation.
  COrv7ObjBase* Get() const { return m_handle.Get(); }
  operator COrv7ObjBase*() const { return Get(); }
  COrv7ObjBase* operator->() const { return Get(); }

private:
  void Set(COrv7ObjBase* p) {
    if (p) {
      m_handle.Set(p);
    } else {
      m_handle = COrv7ObjHandle();
    }
  }
  COrv7ObjHandle m_handle;
};

}  // namespace ORV
