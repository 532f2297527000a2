// Movie messages to the lobby controller as a movie sends them, and the errors it queued.
#pragma once
#include <cstdint>
#include <initializer_list>

#include "online/NetworkError.h"
#include "ui/online/UICtrlOnline.h"

namespace lobbytest {

// The answer value (-12345 when the message wrote none).
inline int32_t Send(COrv7UICtrlOnline& lobby, int32_t nId, std::initializer_list<int32_t> args = {}) {
  SUIMovieValue a[6];
  int32_t n = 0;
  for (int32_t v : args)
    if (n < 6) a[n++] = SUIMovieValue::Int(v);
  SUIMovieValue answer;
  answer.nValue = -12345;
  lobby.OnMovieMessage(nullptr, nId, &answer, n, a);
  return answer.nValue;
}

inline bool QueuedError(int32_t nCode) {
  const COrv7NetworkError* p = COrv7NetworkError::GetInstance();
  for (int32_t i = 0; p != nullptr && i < p->GetQueuedCount(); ++i)
    if (p->GetQueuedCode(i) == nCode) return true;
  return false;
}

}  // namespace lobbytest
