// The online quick-communication object: the status of the local player's respawn request, the
// current battle event and the member a request names. Least form: no session feeds it; the
// words keep what was stored (status and event 0, no member).
#pragma once
#include <cstdint>

class COrv7SimpleCommunication {
public:
  static COrv7SimpleCommunication& GetInstance() {
    static COrv7SimpleCommunication s_instance;
    return s_instance;
  }
  void Clear() { *this = COrv7SimpleCommunication(); }

  int32_t m_nStatus = 0;  // 1 to 3
  int32_t m_nEvent = 0;   // 1 to 8
  int32_t m_nMember = -1;
};
