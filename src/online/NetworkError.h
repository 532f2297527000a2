// The network error handler: a single instance made on demand that queues error codes for the
// network-error mode, and the current error with how the flow recovers. Nothing shows the
// errors yet: no error becomes current and no dialog is shown unless set (tests).
#pragma once
#include <cstdint>

class COrv7NetworkError {
public:
  static constexpr int32_t kQueueSize = 16;
  // An aircraft change failed to load.
  static constexpr int32_t kErrorAircraftChange = 6;

  // The instance, made when absent.
  static COrv7NetworkError* Create();
  static void Destroy();
  // Null while none exists.
  static COrv7NetworkError* GetInstance();

  // Queues the code unless it is already queued (or the queue is full).
  void Push(int32_t nCode);
  bool IsQueued(int32_t nCode) const;
  int32_t GetQueuedCount() const { return m_nCount; }

  // The error being shown: the code pushed, its message, level and action (2 to 7: how the
  // flow recovers).
  struct Current {
    int32_t nCode;
    int32_t nMessage;
    int32_t nLevel;
    int32_t nAction;
  };
  const Current* GetCurrent() const { return m_bHasCurrent ? &m_current : nullptr; }
  void SetCurrent(const Current& error) {
    m_current = error;
    m_bHasCurrent = 1;
  }
  bool IsShowingDialog() const { return m_bShowingDialog != 0; }
  uint8_t m_bShowingDialog = 0;

private:
  int32_t m_anQueue[kQueueSize] = {};
  int32_t m_nCount = 0;
  Current m_current = {};
  uint8_t m_bHasCurrent = 0;
};
