/*
 * Brings host and members to a common battle start in stages kept as bits in m_nStages: Start arms
 * a run, Update advances it by at most one stage a call, GetResult reports it and Release clears
 * it. The host sends message 8, collects the members' message 9, then sends message 10 with
 * airframes and latencies and lets a settle time pass. A client sends timing probes and its
 * message 9, then waits for message 10. Kind 2, a member joining late, skips the wait for message
 * 8, and the host passes its airframe to the others in message 11.
 */
#include "online/netgame/StartSync.h"

#include <cstring>

#include "net/KelvNetwork2.h"
#include "net/KelvRoomParam.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/OnlineGameInfo.h"
#include "online/netgame/MemberParams.h"

namespace {

COrv7NetGameStartSync::MissionTimeFn g_pfnMissionTime = nullptr;

void Put32(uint8_t* p, int32_t n) { std::memcpy(p, &n, 4); }
int32_t Get32(const uint8_t* p) {
  int32_t n;
  std::memcpy(&n, p, 4);
  return n;
}
void Put16(uint8_t* p, uint16_t n) { std::memcpy(p, &n, 2); }
uint16_t Get16(const uint8_t* p) {
  uint16_t n;
  std::memcpy(&n, p, 2);
  return n;
}
int32_t Own() { return COrv7NetGame::GetOwnPlayerNo(); }
bool Joined(int32_t n) { return COrv7NetGame::GetJoinedMember(n) != nullptr; }
int32_t StateOf(int32_t n) { return COrv7NetGame::GetMemberGameState(n); }

float LatencySeconds(uint16_t nMs) {
  const int32_t n = nMs < COrv7NetGameStartSync::kMaxLatencyMs ? nMs : COrv7NetGameStartSync::kMaxLatencyMs;
  return static_cast<float>(n) * 0.001f;
}
uint16_t LatencyMs(float f) {
  // The negated test also catches NaN, whose conversion to an integer would be undefined.
  if (!(f > 0.0f)) return 0;
  const float ms = f * 1000.0f;
  return static_cast<uint16_t>(ms < float(COrv7NetGameStartSync::kMaxLatencyMs) ? ms : float(COrv7NetGameStartSync::kMaxLatencyMs));
}

}  // namespace

void COrv7NetGameStartSync::SetMissionTimeSource(MissionTimeFn pfn) { g_pfnMissionTime = pfn; }

// A stopped timer reads 0, so no time limit can run out before StartTimer.
double COrv7NetGameStartSync::Elapsed() const { return m_bTimer ? COrv7NetGame::Now() - m_dTimerStart : 0.0; }
void COrv7NetGameStartSync::StartTimer() {
  m_dTimerStart = COrv7NetGame::Now();
  m_bTimer = 1;
}

void COrv7NetGameStartSync::Start(int32_t nKind, const uint8_t* pAirframe) {
  // The room's latency figure for this machine goes into the third sample first, so that the
  // average takes it in.
  if (SOrv7UserBlock* b = GetUserBlock(Own())) {
    if (const KELV::CKelvRoomMember* m = COrv7NetGame::GetJoinedMember(Own())) b->afPing[2] = m->m_fLatency;
    AverageLatency(*b);
  }
  if (nKind >= 1 && nKind <= 3) {
    m_bRequest = 1;
    m_nKind = nKind;
    if (pAirframe != nullptr)
      std::memcpy(m_abyAirframe, pAirframe, sizeof m_abyAirframe);
    else
      std::memset(m_abyAirframe, 0, sizeof m_abyAirframe);
    if (KELV::CKelvRoomMember* m = COrv7NetGame::GetJoinedMember(Own())) m->m_nStartFlags |= 0x6u;
  }
  // Stages are added, not replaced: a kDone or kFailed from an earlier run stays until Release, so
  // call that before a new Start.
  m_nStages |= kStarted;
  std::memset(m_anMember, 0, sizeof m_anMember);
  m_fRoundTrip = 0.0f;
  m_nAttempts = 0;
  m_fMissionTime = 0.0f;
  m_bTimer = 0;
  m_fSettle = 5.0f;
}

void COrv7NetGameStartSync::Update() {
  if (!COrv7NetGame::IsRoomActive() || !m_bRequest) return;
  if (COrv7NetGame::GetState().bHost)
    HostStep();
  else
    ClientStep(m_nKind == 2);
}

int32_t COrv7NetGameStartSync::GetResult() {
  if (m_nStages & kDone) return 1;
  if (m_nStages & kFailed) {
    // Only a client reports error 11, and it does so on each call that finds the run failed.
    if (!COrv7NetGame::GetState().bHost)
      if (COrv7NetworkError* p = COrv7NetworkError::GetInstance()) p->Push(11);
    return 2;
  }
  return 0;
}

void COrv7NetGameStartSync::Release() {
  m_nStages = 0;
  m_bRequest = 0;
  m_nKind = 0;
}

void COrv7NetGameStartSync::HostStep() {
  const uint32_t s = m_nStages;
  if (s & (kFailed | kDone)) return;
  // Earlier stage bits stay set, so the tests go from the latest stage back to the first; with
  // kStarted tested first, no later branch would be reached.
  if (s & kAirframes) {
    if (Elapsed() > m_fSettle) m_nStages |= kDone;
  } else if (s & kAllData) {
    if (SendAirframes()) {
      m_fSettle = 5.0f;
      StartTimer();
      m_nStages |= kAirframes;
    } else {
      m_nStages |= kFailed;
    }
  } else if (s & kExchanged) {
    if (WaitSyncData()) m_nStages |= kAllData;
  } else if (s & kHostStage) {
    if (m_nKind != 1 && m_nKind != 3) return;
    if (SendPrepare()) {
      // The host sends itself no message 9, so its own airframe is stored here for BuildAirframes
      // to pick up.
      if (m_nKind == 1) COrv7OnlineGameInfo::GetInstance().SetAirframeRecord(Own(), m_abyAirframe);
      StartTimer();
      m_nStages |= kExchanged;
    } else {
      m_nStages |= kFailed;
    }
  } else if (s & kStarted) {
    m_nStages |= kHostStage;
  }
}

void COrv7NetGameStartSync::ClientStep(bool bJoiner) {
  const uint32_t s = m_nStages;
  if (s & (kFailed | kDone)) return;
  if (s & kAirframes) {
    // A joiner is done on the next step after message 10, while the others wait out the settle
    // time.
    if (bJoiner || Elapsed() > m_fSettle) m_nStages |= kDone;
  } else if (s & kExchanged) {
    // Up to 30 seconds for message 10; OnAirframes ends the wait by setting kAirframes, which is
    // tested first.
    if (Elapsed() > 30.0) m_nStages |= kFailed;
  } else if (s & kPrepared) {
    const int32_t n = Attempt();
    if (n == 1) {
      if (SendSyncData()) {
        m_nStages |= kExchanged;
        StartTimer();
      } else {
        m_nStages |= kFailed;
      }
    } else if (n == 2) {
      m_nStages |= kFailed;
    }
  } else if (s & kWaitPrepare) {
    if (bJoiner)
      m_nStages |= kPrepared;
    else if (Elapsed() > 15.0)
      m_nStages |= kFailed;
  } else if (s & kStarted) {
    m_nStages |= kWaitPrepare;
    if (!bJoiner) StartTimer();
  }
}

bool COrv7NetGameStartSync::SendPrepare() {
  for (uint32_t& n : m_anMember) n |= kIncluded;
  // The host marks itself as sent and received, so it adds one to both counts in WaitSyncData.
  m_anMember[Own() & 15] |= kIncluded | kPrepareSent | kDataReceived;
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  Put32(msg, 8);
  // The count starts with the host itself, so success needs at least one other member reached.
  int32_t nReached = 1;
  for (int32_t i = 0; i < 16; ++i) {
    if (i == Own() || !Joined(i) || (StateOf(i) != 3 && StateOf(i) != 6)) continue;
    if (COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(8), i)) {
      m_anMember[i] |= kPrepareSent;
      ++nReached;
    }
  }
  return nReached > 1;
}

int32_t COrv7NetGameStartSync::Attempt() {
  // The first probe goes at once and the next two more than half a second apart; the third answers
  // 1 straight away, 2 means a failure and 0 means call again.
  if (m_nAttempts > 0 && Elapsed() <= 0.5) return 0;
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  if (p == nullptr || !p->SendTimingProbe(m_nAttempts)) return 2;
  if (++m_nAttempts >= 3) return 1;
  StartTimer();
  return 0;
}

bool COrv7NetGameStartSync::SendSyncData() {
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  Put32(msg, 9);
  Put32(msg + 4, m_nKind);
  if (m_nKind == 1 || m_nKind == 2) {
    std::memcpy(msg + 8, m_abyAirframe, 24);
    const SOrv7UserBlock* b = GetUserBlock(Own());
    Put16(msg + 32, LatencyMs(b != nullptr ? b->fLatency : 0.0f));
  }
  return COrv7NetGame::SendToHost(msg, COrv7NetGame::MessageLength(9));
}

void COrv7NetGameStartSync::OnSyncData(int32_t n, const uint8_t* m) {
  if (n < 0 || n >= 16) return;
  const int32_t nKind = Get32(m + 4);
  if (SOrv7UserBlock* b = GetUserBlock(n)) b->fLatency = LatencySeconds(Get16(m + 32));
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  switch (nKind) {
    case 1:
      // An answer counts only from a member that message 8 went to.
      if (m_anMember[n] & kPrepareSent) {
        m_anMember[n] |= kDataReceived;
        info.SetAirframeRecord(n, m + 8);
      }
      break;
    case 2:
      // A joiner got no message 8, so both flags are set here. They and the airframe must be in
      // place before SendAirframesTo, which tests kDataReceived and sends the stored records.
      m_anMember[n] |= kPrepareSent | kDataReceived;
      info.SetAirframeRecord(n, m + 8);
      SendAirframesTo(n);
      SendOneAirframe(n);
      break;
    case 3:
      if (m_anMember[n] & kPrepareSent) m_anMember[n] |= kDataReceived;
      break;
    default: break;
  }
}

bool COrv7NetGameStartSync::WaitSyncData() {
  int32_t nSent = 0, nReceived = 0;
  for (uint32_t f : m_anMember) {
    if (f & kPrepareSent) ++nSent;
    if (f & kDataReceived) ++nReceived;
  }
  // With the host and three members marked as sent, four must be received. After 60 seconds the
  // silent members are removed and the start goes on without them.
  if (nReceived >= nSent) return true;
  if (Elapsed() <= 60.0) return false;
  for (int32_t i = 0; i < 16; ++i)
    if (Joined(i) && (m_anMember[i] & kPrepareSent) && !(m_anMember[i] & kDataReceived))
      COrv7NetGame::GetNetwork()->RemoveMember(i);
  m_bTimer = 0;
  return true;
}

void COrv7NetGameStartSync::BuildAirframes(uint8_t* m) const {
  std::memset(m, 0, COrv7NetGame::kMessageSize);
  Put32(m, 10);
  const float fTime = g_pfnMissionTime != nullptr ? g_pfnMissionTime() : 0.0f;
  std::memcpy(m + 4, &fTime, 4);
  if (m_nKind != 1 && m_nKind != 2) return;
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  for (int32_t i = 0; i < 16; ++i) {
    // Airframes start at 8 + 24 * i and latencies at 392 + 2 * i, so member 3 has 80 and 398. A
    // member without data keeps a zeroed airframe.
    if (m_anMember[i] & kDataReceived) std::memcpy(m + 8 + 24 * i, info.GetPlayerRecord(i).abyAirframe, 24);
    const SOrv7UserBlock* b = GetUserBlock(i);
    Put16(m + 392 + 2 * i, LatencyMs(b != nullptr ? b->fLatency : 0.0f));
  }
}

bool COrv7NetGameStartSync::SendAirframes() {
  uint8_t msg[COrv7NetGame::kMessageSize];
  BuildAirframes(msg);
  m_anMember[Own() & 15] |= kAirframesSent;
  COrv7NetGame::SetMemberGameState(Own(), 6);
  int32_t nReached = 1;
  for (int32_t i = 0; i < 16; ++i) {
    if (i == Own() || !Joined(i) || !(m_anMember[i] & kDataReceived) || (StateOf(i) != 3 && StateOf(i) != 6)) continue;
    if (!COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(10), i)) continue;
    // The state moves to 6 only after a successful send, so a member that was not reached keeps
    // its old one.
    if (m_nKind == 1 || m_nKind == 2) COrv7NetGame::SetMemberGameState(i, 6);
    m_anMember[i] |= kAirframesSent;
    ++nReached;
  }
  return nReached > 1;
}

void COrv7NetGameStartSync::SendAirframesTo(int32_t n) {
  if (!Joined(n) || !(m_anMember[n] & kDataReceived) || StateOf(n) != 4) return;
  uint8_t msg[COrv7NetGame::kMessageSize];
  BuildAirframes(msg);
  if (COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(10), n)) m_anMember[n] |= kAirframesSent;
}

bool COrv7NetGameStartSync::SendOneAirframe(int32_t n) {
  uint8_t msg[COrv7NetGame::kMessageSize] = {};
  Put32(msg, 11);
  std::memcpy(msg + 4, COrv7OnlineGameInfo::GetInstance().GetPlayerRecord(n).abyAirframe, 24);
  msg[28] = static_cast<uint8_t>(n);
  const SOrv7UserBlock* b = GetUserBlock(n);
  Put16(msg + 29, LatencyMs(b != nullptr ? b->fLatency : 0.0f));
  bool bAny = false;
  for (int32_t i = 0; i < 16; ++i) {
    if (i == Own() || i == n || !Joined(i)) continue;
    const int32_t s = StateOf(i);
    if (s < 4 || s > 6) continue;
    // The send stands left of the || so that it runs for each recipient; the other way round, the
    // loop would stop sending after the first success.
    bAny = COrv7NetGame::SendToMember(msg, COrv7NetGame::MessageLength(11), i) || bAny;
  }
  return bAny;
}

void COrv7NetGameStartSync::OnAirframes(const uint8_t* m) {
  std::memcpy(&m_fMissionTime, m + 4, 4);
  // A NaN differs from itself, so the first test catches it; negative and huge times also become
  // 0.
  if (!(m_fMissionTime == m_fMissionTime) || m_fMissionTime < 0.0f || m_fMissionTime > 1e7f) m_fMissionTime = 0.0f;
  if (m_nKind == 1 || m_nKind == 2) {
    COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
    for (int32_t i = 0; i < 16; ++i) {
      info.SetAirframeRecord(i, m + 8 + 24 * i);
      if (SOrv7UserBlock* b = GetUserBlock(i)) b->fLatency = LatencySeconds(Get16(m + 392 + 2 * i));
    }
  }
  CKelvNetwork2* p = COrv7NetGame::GetNetwork();
  if (p != nullptr) {
    p->ComputeAverageLatency();
    m_fRoundTrip = p->GetAverageLatency();
  }
  if (!(m_fRoundTrip >= 0.0f) || m_fRoundTrip > 10.0f) m_fRoundTrip = 0.0f;
  // Message 10 took about half a round trip to arrive, so the client waits that much less than the
  // host's 5 seconds: a round trip of 0.2 gives 4.9.
  m_fSettle = 5.0f - m_fRoundTrip * 0.5f;
  StartTimer();
  m_nStages |= kAirframes;
}

void COrv7NetGameStartSync::OnOneAirframe(const uint8_t* m) {
  const int32_t n = m[28];
  // The number comes from an unsigned byte, so only the upper bound needs a test before it is used
  // as an index.
  if (n >= 16) return;
  COrv7OnlineGameInfo::GetInstance().SetAirframeRecord(n, m + 4);
  if (SOrv7UserBlock* b = GetUserBlock(n)) b->fLatency = LatencySeconds(Get16(m + 29));
}
