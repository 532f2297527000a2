// The battle start synchronisation: every machine gets every player's airframe record and the
// members start together after a latency-corrected wait (messages 8 to 11).
#pragma once
#include <cstdint>

class COrv7NetGameStartSync {
public:
  // Stage bits.
  enum : uint32_t {
    kStarted = 1u << 0, kHostStage = 1u << 1, kWaitPrepare = 1u << 2, kPrepared = 1u << 3, kExchanged = 1u << 4,
    kAllData = 1u << 5, kAirframes = 1u << 6, kDone = 1u << 7, kFailed = 1u << 8
  };
  // Member bits.
  enum : uint32_t { kIncluded = 1u << 0, kPrepareSent = 1u << 1, kDataReceived = 1u << 2, kAirframesSent = 1u << 3 };
  // Reported latencies are taken up to this (milliseconds).
  static constexpr int32_t kMaxLatencyMs = 5000;

  // Request kind 1 start with an airframe record, 2 joining a running battle, 3 start without one.
  void Start(int32_t nKind, const uint8_t* pAirframe24);
  void Update();
  // 1 done, 2 failed (a client queues error 11), else 0.
  int32_t GetResult();
  void Release();

  void OnPrepare() { m_nStages |= kPrepared; }
  void OnSyncData(int32_t nSender, const uint8_t* pMessage);
  void OnAirframes(const uint8_t* pMessage);
  void OnOneAirframe(const uint8_t* pMessage);

  uint32_t GetStages() const { return m_nStages; }
  uint32_t GetMemberFlags(int32_t n) const { return n >= 0 && n < 16 ? m_anMember[n] : 0; }
  float GetSettleTime() const { return m_fSettle; }
  float GetMissionTime() const { return m_fMissionTime; }
  int32_t GetAttempts() const { return m_nAttempts; }
  bool HasRequest() const { return m_bRequest != 0; }

  // The mission time message 10 carries (0 without a mission; installed by the mission side).
  using MissionTimeFn = float (*)();
  static void SetMissionTimeSource(MissionTimeFn pfn);

private:
  void HostStep();
  void ClientStep(bool bJoiner);
  bool SendPrepare();
  bool SendSyncData();
  bool SendAirframes();
  void SendAirframesTo(int32_t n);
  bool SendOneAirframe(int32_t n);
  int32_t Attempt();
  bool WaitSyncData();
  void BuildAirframes(uint8_t* pMessage) const;
  double Elapsed() const;
  void StartTimer();

  uint32_t m_nStages = 0;
  uint8_t m_bRequest = 0;
  int32_t m_nKind = 0;
  uint8_t m_abyAirframe[24] = {};
  uint32_t m_anMember[16] = {};
  float m_fRoundTrip = 0.0f;
  float m_fSettle = 5.0f;
  double m_dTimerStart = 0.0;
  uint8_t m_bTimer = 0;
  int32_t m_nAttempts = 0;
  float m_fMissionTime = 0.0f;
};
