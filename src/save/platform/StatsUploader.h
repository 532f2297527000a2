// The statistics uploader: builds the statistics report and sends it to the statistics service,
// and for the online menu opens a connection to the service to fetch its message text. The
// service's client library is a stub that never connects (save/platform/Gin.h): connecting
// "finishes", but a report is never sent and the service connection fails. Report building
// and polling run on the game thread; the service connection job runs on the uploader's worker.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "core/ServiceThread.h"
#include "save/platform/Gin.h"

class COrv7StatsUploader {
public:
  static constexpr float kTimeout = 15.0f;
  static constexpr uint32_t kWorkerStack = 65536;
  // Kinds: 0 online battle result, 1 free-mission result, 2 other mission results, 3 online menu.
  explicit COrv7StatsUploader(uint32_t uKind);
  ~COrv7StatsUploader();
  COrv7StatsUploader(const COrv7StatsUploader&) = delete;
  COrv7StatsUploader& operator=(const COrv7StatsUploader&) = delete;

  // Starts connecting to the service (true); the state is 1 finished, -1 failed, 0 pending.
  bool BeginConnect() { return true; }
  int32_t GetConnectState() const { return 1; }
  // Builds the report and sends it: false when a request already exists (no body is written)
  // or when the send is refused.
  bool BuildAndSend();
  // 1 delivered, -1 failed (or no request, or 15 s without an answer), 0 pending.
  int32_t PollSend();
  // Posts the service connection job to the worker (false while one runs).
  bool StartServiceConnect();
  // 0 while the job runs, then its answer (1 connected, -1 failed).
  int32_t GetServiceConnectResult();
  // The first 20 bytes of the service's message text as 16-bit units into the buffer of
  // *pnSize bytes (cleared first); *pnSize becomes the text's length in bytes.
  void GetServiceMessage(char16_t* pBuffer, uint32_t* pnSize) const;
  // The conversion GetServiceMessage makes, on any text.
  static void ConvertServiceMessage(const char* pText, size_t nLength, char16_t* pBuffer, uint32_t* pnSize);
  // An option text's first character as a choice: '0' (or 0x8F) 1, '1' 2, '2' 3, other 0.
  static int32_t ParseOptionDigit(const char* pszText);

  uint32_t GetKind() const { return m_uKind; }
  // The request's body, null before BuildAndSend.
  const std::string* GetRequestBody() const { return m_pRequest ? &m_pRequest->body : nullptr; }
  const char* GetTitleTag() const { return m_szTitleTag; }
  bool IsSending() const { return m_bSending.load() != 0; }
  // The clock in seconds for the time-outs (null restores the global clock; tests).
  static void SetClockSource(float (*pfn)());

private:
  struct Request {
    GIN::RequestHandle handle;
    int32_t requestResult = 0;
    int32_t pollResult = 0;
    std::string body;
  };
  struct LoginSession {
    GIN::Authenticator authenticator;
  };
  static int32_t ServiceJob(void* pArg);
  int32_t PollServiceConnection();
  void Abandon();
  static float Now();

  uint32_t m_uKind;
  GIN::PersistentBuffers<1>* m_pBuffers = nullptr;
  LoginSession* m_pLoginSession = nullptr;
  Request* m_pRequest = nullptr;
  char m_szTitleTag[64] = {};
  char* m_pszUserIdText = nullptr;
  int32_t m_nResult = 0;
  // Written by the worker's job and read by the game thread's polls.
  std::atomic<float> m_fSendTime{0.0f};
  std::atomic<uint8_t> m_bSending{0};
  uint8_t m_bTimeoutArmed = 1;
  CServiceThread m_worker;
  std::atomic<int32_t> m_nServiceResult{0};
  GIN::JSONDataObject* m_pServiceConnection = nullptr;
  std::string m_serviceText;
};
