/*
 * Keeps one service thread from Begin until an End finds it idle. A Begin while the worker exists
 * only replaces the request byte and zeroes the result.
 */
#include "online/netgame/NetworkCancel.h"

#include <new>

#include "core/ServiceThread.h"

bool COrv7NetworkCancel::Begin(const uint8_t*) { return true; }
bool COrv7NetworkCancel::End(uint8_t*) { return true; }

COrv7SteamNetworkCancel::~COrv7SteamNetworkCancel() {
  if (m_pWorker != nullptr) {
    m_pWorker->Close();
    delete m_pWorker;
  }
}

bool COrv7SteamNetworkCancel::Begin(const uint8_t* pRequest) {
  if (pRequest == nullptr) return false;
  m_nRequest = *pRequest;
  m_nResult = 0;
  if (m_pWorker != nullptr) return true;
  m_pWorker = new (std::nothrow) CServiceThread();
  if (m_pWorker == nullptr) return false;
  m_pWorker->Create(0x10000, "BeginCancelExecAPI", 1);
  // Without a thread the worker is dropped, so m_pWorker is null again and a later Begin makes a
  // new one.
  if (m_pWorker->GetThread() == nullptr) {
    m_pWorker->Close();
    delete m_pWorker;
    m_pWorker = nullptr;
    return false;
  }
  return true;
}

bool COrv7SteamNetworkCancel::End(uint8_t* pResult) {
  if (m_pWorker == nullptr) return true;
  // The zero wait makes this a poll, to be repeated until it answers true.
  if (!m_pWorker->WaitIdle(0)) return false;
  m_pWorker->Stop();
  m_pWorker->Close();
  delete m_pWorker;
  m_pWorker = nullptr;
  if (pResult != nullptr) *pResult = m_nResult;
  return true;
}
