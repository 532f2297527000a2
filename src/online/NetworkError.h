// The network error handler: a single instance made on demand that queues error codes for the
// network-error mode. Nothing shows or acts on them yet.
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

private:
  int32_t m_anQueue[kQueueSize] = {};
  int32_t m_nCount = 0;
};
