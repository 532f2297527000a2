// Object handles as the views' state records hold them: the id in the low 16 bits, then the
// generation and the zero byte.
#pragma once
#include <cstdint>

#include "game/mission/ObjHandle.h"

inline int32_t ViewStateHandleWord(const ORV::COrv7ObjHandle& h) {
  const uint32_t u = static_cast<uint16_t>(h.m_nId) | (static_cast<uint32_t>(h.m_uGeneration) << 16) |
                     (static_cast<uint32_t>(h.m_uZero) << 24);
  return static_cast<int32_t>(u);
}

// False when the zero byte is not 0; a handle that no longer resolves reads as none.
inline bool ReadViewStateHandle(int32_t nWord, ORV::COrv7ObjBase** ppOut) {
  const uint32_t u = static_cast<uint32_t>(nWord);
  ORV::COrv7ObjHandle h;
  h.m_nId = static_cast<int16_t>(u & 0xFFFFu);
  h.m_uGeneration = static_cast<uint8_t>(u >> 16);
  h.m_uZero = static_cast<uint8_t>(u >> 24);
  if (h.m_uZero != 0) return false;
  *ppOut = h.Get();
  return true;
}

// As ReadViewStateHandle, and false for a handle that names an object no longer there.
inline bool ReadResolvedViewStateHandle(int32_t nWord, ORV::COrv7ObjBase** ppOut) {
  if (!ReadViewStateHandle(nWord, ppOut)) return false;
  return *ppOut != nullptr || static_cast<int16_t>(static_cast<uint32_t>(nWord) & 0xFFFFu) < 0;
}
