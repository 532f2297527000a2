// The DFM entry views' stand-in for the pursued aircraft of online play: when the player plane's
// DFM player has bit 0x80 of its flag word, a copy of the aircraft the simple communication
// names (its subject), refreshed every frame. Offline, and without a subject, the proxy is empty.
#pragma once

#include "game/mission/ObjHandle.h"
#include "game/object/core/ObjBase.h"

class DfmTargetProxy {
public:
  DfmTargetProxy() = default;
  // A cloned view starts with an empty proxy of its own.
  DfmTargetProxy(const DfmTargetProxy&) {}
  DfmTargetProxy& operator=(const DfmTargetProxy&) {
    m_bFull = false;
    m_subject = ORV::COrv7ObjHandle();
    return *this;
  }

  // The copy of the subject, or null (the proxy marked empty).
  ORV::COrv7ObjBase* Acquire(ORV::COrv7ObjBase* pPlayer);
  ORV::COrv7ObjBase* Current() { return m_bFull ? &m_copy : nullptr; }
  // Copies the subject's pose into the copy; nothing while empty or when the subject is gone.
  void Refresh();

private:
  void CopyFrom(const ORV::COrv7ObjBase& subject);

  ORV::COrv7ObjBase m_copy;
  ORV::COrv7ObjHandle m_subject;
  bool m_bFull = false;
};
