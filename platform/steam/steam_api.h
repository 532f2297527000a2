// Steam client library stand-in, core: initialisation (configurable to fail through sim.h or
// ORV_STEAM_INIT_FAIL=1), shutdown, the callback pump and callback / call-result registration.
// Notifications and call results are kept per user (the user current when they were posted) and
// delivered only from SteamAPI_RunCallbacks while that user is current, never synchronously.
#pragma once
#include <cstdint>

using SteamAPICall_t = uint64_t;
constexpr SteamAPICall_t k_uAPICallInvalid = 0;

// True when the platform is up. Fails with ORV_STEAM_INIT_FAIL=1.
bool SteamAPI_Init();
void SteamAPI_Shutdown();
// Delivers the notifications and call results of the current user that are due.
void SteamAPI_RunCallbacks();

// A registered receiver of one notification kind or of one call result.
class CCallbackBase {
public:
  virtual ~CCallbackBase() = default;
  // A notification.
  virtual void Run(void* pvParam) = 0;
  // A call result.
  virtual void Run(void* pvParam, bool bIOFailure, SteamAPICall_t hCall) = 0;
  int m_iCallback = 0;
};

// The holder receives notifications of kind iCallback posted for the user current now.
void SteamAPI_RegisterCallback(CCallbackBase* pCallback, int iCallback);
void SteamAPI_UnregisterCallback(CCallbackBase* pCallback);
void SteamAPI_RegisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hCall);
void SteamAPI_UnregisterCallResult(CCallbackBase* pCallback, SteamAPICall_t hCall);

// A call result for an object's member function; Set arms it for one call.
template <class T, class P>
class CCallResult : public CCallbackBase {
public:
  using Func = void (T::*)(P*, bool);
  CCallResult() { m_iCallback = P::k_iCallback; }
  ~CCallResult() override { Cancel(); }
  CCallResult(const CCallResult&) = delete;
  CCallResult& operator=(const CCallResult&) = delete;
  void Set(SteamAPICall_t hCall, T* pObj, Func pFunc) {
    Cancel();
    m_hCall = hCall;
    m_pObj = pObj;
    m_pFunc = pFunc;
    if (hCall != k_uAPICallInvalid) SteamAPI_RegisterCallResult(this, hCall);
  }
  bool IsActive() const { return m_hCall != k_uAPICallInvalid; }
  void Cancel() {
    if (m_hCall != k_uAPICallInvalid) SteamAPI_UnregisterCallResult(this, m_hCall);
    m_hCall = k_uAPICallInvalid;
  }

private:
  void Run(void* pvParam) override { Deliver(pvParam, false); }
  void Run(void* pvParam, bool bIOFailure, SteamAPICall_t) override { Deliver(pvParam, bIOFailure); }
  void Deliver(void* pvParam, bool bIOFailure) {
    m_hCall = k_uAPICallInvalid;
    if (m_pObj != nullptr && m_pFunc != nullptr) (m_pObj->*m_pFunc)(static_cast<P*>(pvParam), bIOFailure);
  }
  SteamAPICall_t m_hCall = k_uAPICallInvalid;
  T* m_pObj = nullptr;
  Func m_pFunc = nullptr;
};

// A notification for an object's member function, registered while the holder lives.
template <class T, class P>
class CCallback : public CCallbackBase {
public:
  using Func = void (T::*)(P*);
  CCallback(T* pObj, Func pFunc) : m_pObj(pObj), m_pFunc(pFunc) { SteamAPI_RegisterCallback(this, P::k_iCallback); }
  ~CCallback() override { SteamAPI_UnregisterCallback(this); }
  CCallback(const CCallback&) = delete;
  CCallback& operator=(const CCallback&) = delete;

private:
  void Run(void* pvParam) override { (m_pObj->*m_pFunc)(static_cast<P*>(pvParam)); }
  void Run(void* pvParam, bool, SteamAPICall_t) override { Run(pvParam); }
  T* m_pObj;
  Func m_pFunc;
};
