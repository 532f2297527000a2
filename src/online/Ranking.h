// The leaderboard service. No service exists unless one is created (tests): GetInstance is null.
#pragma once
#include <cstdint>

class COrv7Ranking {
public:
  // Seconds after a completed exchange during which a new upload is refused.
  static constexpr double kUploadInterval = 20.0;
  static COrv7Ranking* GetInstance();
  static COrv7Ranking* Create();
  static void Destroy();

  // Starts an upload; false when refused (within the interval of the last completed exchange,
  // or without an adapter).
  bool Upload(int32_t nKind);
  // 0 done, 1 in progress, other values failed (see GetLastError). No server answers: an upload
  // completes on its first poll.
  int32_t Poll();
  int32_t GetLastError() const { return m_nLastError; }
  // Releases the adapter's request.
  void CancelRequest() { m_bBusy = 0; }
  // 1 while the adapter is busy or when it has just freed the service; 0 when there is nothing
  // to free.
  static int32_t Shutdown();

  uint8_t m_bHasAdapter = 1;
  uint8_t m_bBusy = 0;
  int32_t m_nLastError = 0;
  int32_t m_nUploads = 0;
  // Seconds on the steady clock of the last completed exchange; negative before any.
  double m_dLastExchange = -1.0;
};
