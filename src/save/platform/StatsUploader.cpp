/*
 * Runs two exchanges with the service. BuildAndSend hands over a report and PollSend follows it,
 * while StartServiceConnect posts ServiceJob to the worker and GetServiceConnectResult picks up
 * its answer. Both mark their start in m_fSendTime and m_bSending, and when the time limit passes
 * Abandon clears the flag and resets a connected service. The job's text lands in m_serviceText,
 * to be read once the result is no longer 0.
 */
#include "save/platform/StatsUploader.h"

#include <cstring>

#include "core/Clock.h"
#include "engine/system/QxTextUtf.h"
#include "save/SaveProperty.h"
#include "save/platform/StatsReport.h"
#include "win32/misc.h"

namespace {
float (*g_pfnClock)() = nullptr;
}

float COrv7StatsUploader::Now() {
  return g_pfnClock ? g_pfnClock() : static_cast<float>(ORV::CGlobalTimer::GetInstance().GetTime());
}
void COrv7StatsUploader::SetClockSource(float (*pfn)()) { g_pfnClock = pfn; }

COrv7StatsUploader::COrv7StatsUploader(uint32_t uKind) : m_uKind(uKind) {
  m_worker.Create(kWorkerStack, "COrv7StatsUploader", 0);
  // Copies at most 63 characters; the zeroed array keeps its last byte as the terminator.
  std::strncpy(m_szTitleTag, "orv7", sizeof m_szTitleTag - 1);
}

COrv7StatsUploader::~COrv7StatsUploader() {
  m_worker.Close();  // the job has ended before anything it reads goes
  GIN::Service& service = GIN::Service::GetInstance();
  if (service.IsConnected()) {
    if (m_pLoginSession) m_pLoginSession->authenticator.Cancel();
    service.Reset();
  }
  delete m_pLoginSession;
  delete m_pRequest;
  delete m_pBuffers;
  delete[] m_pszUserIdText;
  delete m_pServiceConnection;
}

bool COrv7StatsUploader::BuildAndSend() {
  // The request stays until the destructor, even when the send is refused, so one uploader makes
  // one attempt.
  if (m_pRequest != nullptr) return false;
  m_pRequest = new Request();
  m_pRequest->body = ORV::StatsReport::Build(m_uKind, GetSaveRecord());
  m_pRequest->requestResult = m_pRequest->handle.Send(m_pRequest->body);
  if (m_pRequest->requestResult != 1) return false;
  m_fSendTime = Now();
  m_bSending = 1;
  return true;
}

void COrv7StatsUploader::Abandon() {
  m_bSending = 0;
  m_nResult = 0;
  GIN::Service& service = GIN::Service::GetInstance();
  if (service.IsConnected()) {
    if (m_pLoginSession) m_pLoginSession->authenticator.Cancel();
    service.Reset();
  }
}

int32_t COrv7StatsUploader::PollSend() {
  GIN::Service& service = GIN::Service::GetInstance();
  if (service.IsConnected()) service.Update();
  if (m_pRequest == nullptr) return -1;
  const int32_t n = m_pRequest->handle.HasResponse() ? (m_pRequest->handle.GetResponseCode() == 0 ? 1 : -1) : 0;
  m_pRequest->pollResult = n;
  // An answer counts even if it comes late, because the clock is looked at only while n is 0. For
  // a send at 100.0 the time-out needs a clock above 115.0. Abandon clears m_bSending, so callers
  // have to act on the first -1.
  if (n != 0 || !m_bSending.load() || !m_bTimeoutArmed) return n;
  if (Now() - m_fSendTime.load() > kTimeout) {
    Abandon();
    return -1;
  }
  return 0;
}

int32_t COrv7StatsUploader::PollServiceConnection() {
  if (m_pServiceConnection == nullptr) return -1;
  if (m_pServiceConnection->IsPending()) {
    if (m_bSending.load() && m_bTimeoutArmed && Now() - m_fSendTime.load() > kTimeout) {
      Abandon();
      return -1;
    }
    return 0;
  }
  if (m_pServiceConnection->HasError()) return -1;
  // A connection that ends without an error but brings no text counts as failed.
  return m_serviceText.empty() ? -1 : 1;
}

// The worker's job: connects only with a login session and no connection yet; this platform
// never makes a login session, so the job answers -1 at once.
int32_t COrv7StatsUploader::ServiceJob(void* pArg) {
  auto* p = static_cast<COrv7StatsUploader*>(pArg);
  int32_t nResult = -1;
  if (p->m_pLoginSession != nullptr && p->m_pServiceConnection == nullptr) {
    p->m_pServiceConnection = new GIN::JSONDataObject();
    if (p->m_pServiceConnection->Connect(nullptr, "Orv7GinServerXBOX", 0, 0, &p->m_serviceText) >= 0) {
      // The time is stored before the flag, so a thread that sees the flag set does not measure
      // from an older start.
      p->m_fSendTime = Now();
      p->m_bSending = 1;
      GIN::Service& service = GIN::Service::GetInstance();
      // Bounded by the 15-second time-out of the poll.
      while ((nResult = p->PollServiceConnection()) == 0) {
        if (service.IsConnected()) service.Update();
        Sleep(33);
      }
    }
  }
  p->m_nServiceResult = nResult;
  return 0;
}

bool COrv7StatsUploader::StartServiceConnect() {
  m_nServiceResult = 0;
  return m_worker.Post(&COrv7StatsUploader::ServiceJob, this);
}

int32_t COrv7StatsUploader::GetServiceConnectResult() {
  if (!m_worker.WaitIdle(0)) return 0;
  return m_nServiceResult.load();
}

void COrv7StatsUploader::ConvertServiceMessage(const char* pText, size_t nLength, char16_t* pBuffer, uint32_t* pnSize) {
  if (pnSize == nullptr) return;
  if (pBuffer != nullptr && *pnSize != 0) {
    // The mask rounds an odd size down to whole 16-bit units: 15 bytes become 14. On return the
    // size is the full text length, so a 50-byte text reports 50 although at most 20 bytes are
    // converted, and a null buffer just asks for the length.
    std::memset(pBuffer, 0, *pnSize & ~1u);
    if (pText != nullptr) QxTextUtf8ToUtf16(pBuffer, *pnSize & ~1u, pText, nLength < 20 ? nLength : 20);
  }
  *pnSize = static_cast<uint32_t>(nLength);
}

void COrv7StatsUploader::GetServiceMessage(char16_t* pBuffer, uint32_t* pnSize) const {
  ConvertServiceMessage(m_serviceText.data(), m_serviceText.size(), pBuffer, pnSize);
}

int32_t COrv7StatsUploader::ParseOptionDigit(const char* pszText) {
  if (pszText == nullptr) return 0;
  // The cast matters where char is signed: 0x8F would be negative there and miss its case. An
  // empty text gives 0.
  switch (static_cast<uint8_t>(pszText[0])) {
    case '0':
    case 0x8F: return 1;
    case '1': return 2;
    case '2': return 3;
    default: return 0;
  }
}
