// The DFM entry views' stand-in for the pursued aircraft of online play: a copy of the aircraft
// the simple communication names, refreshed every frame. Offline, and until the online DFM
// player part and the simple communication exist, the proxy stays empty.
#pragma once

namespace ORV {
class COrv7ObjBase;
}

class DfmTargetProxy {
public:
  // The copy, or null (the proxy marked empty).
  ORV::COrv7ObjBase* Acquire(ORV::COrv7ObjBase* /*pPlayer*/) {
    m_pCopy = nullptr;
    return m_pCopy;
  }
  ORV::COrv7ObjBase* Current() const { return m_pCopy; }
  // Copies the subject's pose into the copy; nothing while empty.
  void Refresh() {}

private:
  ORV::COrv7ObjBase* m_pCopy = nullptr;
};
