// Sound objects: small tasks of task list 0 that own a few voices and keep them in step with
// something in the world. They run by the task's phase: 1 starts the voices, 2 follows the world,
// 0 ends (the next Update or UpdatePaused releases the task). Owners hold them weakly, by pointer
// and serial, and end them by writing phase 0.
#pragma once
#include <cstdint>

#include "sound/TaskObject.h"

namespace ORV {
class COrv7ObjBase;
}

class COrv7SoundObjectBase : public COrv7TaskObject {
public:
  static constexpr uint16_t kPriority = 30000;
  static constexpr uint16_t kKey = 5;

  COrv7SoundObjectBase() : COrv7TaskObject(kPriority, kKey) {}
  COrv7SoundObjectBase(uint16_t nPriority, uint16_t nKey) : COrv7TaskObject(nPriority, nKey) {}

  // The serial's two words, as owners keep them.
  uint32_t GetIdWord(int i) const { return m_auSerial[i & 1]; }
};

// A weak reference to a sound object: live while the words equal its serial and it is active.
// A pooled one is looked up through its list, so a destroyed one is never read.
inline bool IsSoundObjectLive(const COrv7SoundObjectBase* pSound, const uint32_t auId[2]) {
  const uint64_t uSerial = static_cast<uint64_t>(auId[1]) << 32 | auId[0];
  return pSound && COrv7TaskList::ResolveAny(pSound, uSerial) != nullptr;
}

// The sound of an object by its kind, class and category at its activation (ObjSound.h); null
// when none is made.
COrv7SoundObjectBase* CreateObjLoopSound(ORV::COrv7ObjBase* pObj);
// Ends a sound object (phase 0) when the reference is still live.
inline void ReleaseObjSound(const uint32_t auId[2], COrv7SoundObjectBase* pSound) {
  if (IsSoundObjectLive(pSound, auId)) pSound->SetPhase(kTaskFinished);
}
