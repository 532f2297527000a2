/*
 * Keeps one leaderboard object and models an exchange as a busy flag that Upload sets and the next
 * Poll clears, stamping the finish time.
 */
#include "online/Ranking.h"

#include <chrono>

namespace {
COrv7Ranking* g_pRanking = nullptr;
double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

COrv7Ranking* COrv7Ranking::GetInstance() { return g_pRanking; }
COrv7Ranking* COrv7Ranking::Create() {
  if (!g_pRanking) g_pRanking = new COrv7Ranking();
  return g_pRanking;
}
void COrv7Ranking::Destroy() {
  delete g_pRanking;
  g_pRanking = nullptr;
}

bool COrv7Ranking::Upload(int32_t /*nKind*/) {
  if (!m_bHasAdapter || m_bBusy) return false;
  // The negative initial stamp skips this test, so no wait applies before a first exchange; after
  // one stamped at 100.0, uploads are refused until 120.0.
  if (m_dLastExchange >= 0.0 && NowSeconds() - m_dLastExchange < kUploadInterval) return false;
  m_bBusy = 1;
  ++m_nUploads;
  return true;
}

int32_t COrv7Ranking::Poll() {
  if (!m_bBusy) return 0;
  m_bBusy = 0;
  m_nLastError = 0;
  m_dLastExchange = NowSeconds();
  return 0;
}

int32_t COrv7Ranking::Shutdown() {
  if (!g_pRanking) return 0;
  if (g_pRanking->m_bBusy) return 1;
  Destroy();
  return 1;
}
