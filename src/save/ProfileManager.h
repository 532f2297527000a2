// Platform services as the process shell calls them: the profile manager, the gamer-icon
// manager and the rich-presence controller.
#pragma once
#include <cstdint>

class COrv7ProfileManager {
public:
  virtual ~COrv7ProfileManager() = default;
  void Start();
  // The stop step at exit (empty on this platform).
  void Stop();
  // Per-frame update; dispatches the platform callbacks.
  void Update();
  bool IsInterrupting() const { return m_anPendingEvent[0] != 0 || m_anPendingEvent[1] != 0; }

  int32_t m_anPendingEvent[2] = {0, 0};
  uint8_t m_bStarted = 0;
};

class CProfileManagerSteam : public COrv7ProfileManager {
public:
  // The state word (m_anPendingEvent[0]; 1 blocks input) is non-zero, or a profile event
  // 2..7 waits in m_anPendingEvent[1].
  bool IsBusy() const {
    return m_anPendingEvent[0] != 0 || (m_anPendingEvent[1] >= 2 && m_anPendingEvent[1] <= 7);
  }
};

// The static profile manager.
CProfileManagerSteam& GetProfileManager();

class COrv7GamerIconManager {
public:
  static COrv7GamerIconManager* Create();
  virtual ~COrv7GamerIconManager();
  virtual void Start();
};

class COrv7PresenceCtrl {
public:
  static COrv7PresenceCtrl* Create();
  static COrv7PresenceCtrl* GetInstance();
  void Update();
};
