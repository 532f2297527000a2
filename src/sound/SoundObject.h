// Sound objects as game objects hold them: by two id words and a pointer, valid while the words
// match the sound object's own and it is active. No sound plays yet: no loop sound is ever
// created, and releasing one only stops it.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ObjBase;
}

class COrv7SoundObjectBase {
public:
  // A voice id, state 1 or 2 and the enabled byte set.
  bool IsActive() const { return m_nVoiceId != 0 && (m_nState == 1 || m_nState == 2) && m_bEnabled != 0; }

  uint32_t m_auId[2] = {0, 0};
  int32_t m_nVoiceId = 0;
  int32_t m_nState = 0;
  uint8_t m_bEnabled = 0;
};

// The looping sound of an object by its category and kind; null when none is made (always, for
// now).
inline COrv7SoundObjectBase* CreateObjLoopSound(ORV::COrv7ObjBase* /*pObj*/) { return nullptr; }
// Stops and releases a sound object when the id words still match.
inline void ReleaseObjSound(const uint32_t auId[2], COrv7SoundObjectBase* pSound) {
  if (pSound && pSound->m_auId[0] == auId[0] && pSound->m_auId[1] == auId[1]) pSound->m_nState = 0;
}
