/*
 * Captures the local player's voice through Steam, sends it to the other room members and plays
 * what they send. Start and Stop only set a state, which StepStart and StepStop advance call by
 * call; Update works between the two. There, Capture and Pack turn recorder bytes into entries of
 * a relay pool, Distribute sends from that pool, Receive fills a decode ring and adds packets to
 * pass on to the same pool, and DecodeAndPlay empties the ring into the members' playback voices.
 * The marks of the PCM buffers are shared with the playback callbacks and guarded by m_poolLock.
 */
#include "net/KelvVoiceChat.h"

#include <algorithm>
#include <cstring>

#include "core/ProgramHeap.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetUtil.h"
#include "net/KelvNetwork0.h"
#include "steam/content.h"

namespace KELV {

namespace {

PFN_KELV_VOICE_AUDIO g_pfnVoiceAudio = nullptr;

// The room status a member must have exactly; any other value counts as not joined here.
constexpr uint32_t kJoined = 16;
// This and the following limits are in seconds on the clock of Now().
constexpr float kStaleCapture = 0.3f;
constexpr float kTalkHold = 0.25f;
constexpr float kPassInterval = 0.1f;
constexpr float kDeliveryHold = 0.4f;
constexpr float kRelayAge = 7.0f;

// Least significant byte first, whatever the machine's byte order or the alignment of p:
// 0x01020304 becomes 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

void KelvSetVoiceAudioSource(PFN_KELV_VOICE_AUDIO pfn) { g_pfnVoiceAudio = pfn; }
IKelvVoiceAudio* KelvGetVoiceAudio() { return g_pfnVoiceAudio != nullptr ? g_pfnVoiceAudio() : nullptr; }

// Layout: sender id in bytes 0 to 7, data size in 8 to 11, then the data area at its full length,
// the relay slot and three zero bytes. The packet has the same length for any amount of voice, and
// the unused data area is zeroed so that no old memory goes out. pOut must hold 16 + kVoiceDataMax
// bytes.
void KelvWriteVoicePacket(const SKelvVoicePacket& r, uint8_t* pOut) {
  const uint32_t n = std::min(r.nSize, kVoiceDataMax);
  Put32(pOut, uint32_t(r.nSender));
  Put32(pOut + 4, uint32_t(r.nSender >> 32));
  Put32(pOut + 8, n);
  std::memcpy(pOut + 12, r.abyData, n);
  std::memset(pOut + 12 + n, 0, kVoiceDataMax - n);
  pOut[12 + kVoiceDataMax] = r.nRelay;
  pOut[13 + kVoiceDataMax] = pOut[14 + kVoiceDataMax] = pOut[15 + kVoiceDataMax] = 0;
}

// Accepts only the exact packet length and a data size from 1 to kVoiceDataMax, checked before the
// copy because the size comes from the wire. On false, pOut is untouched. The relay slot is passed
// through unchecked, so the caller has to test its range.
bool KelvReadVoicePacket(const uint8_t* p, uint32_t n, SKelvVoicePacket* pOut) {
  if (p == nullptr || pOut == nullptr || n != kVoicePacketSize) return false;
  const uint32_t nSize = Get32(p + 8);
  if (nSize == 0 || nSize > kVoiceDataMax) return false;
  pOut->nSender = uint64_t(Get32(p + 4)) << 32 | Get32(p);
  pOut->nSize = nSize;
  std::memcpy(pOut->abyData, p + 12, nSize);
  std::memset(pOut->abyData + nSize, 0, kVoiceDataMax - nSize);
  pOut->nRelay = p[12 + kVoiceDataMax];
  return true;
}

// Links over the network modes.

int32_t CKelvVoiceLinkServer::SendVoice(const uint8_t* p, uint32_t n, int32_t, uint16_t nNodeId) {
  // Node id 0 stands for a member without a node record (see Distribute) and gives -1 without a
  // send.
  return m_p != nullptr && nNodeId != 0 ? m_p->SendToNode(p, n, 0, nNodeId, 8, 0) : -1;
}
const SKelvVoiceRcvInfo* CKelvVoiceLinkServer::GetVoiceList() { return m_p != nullptr ? m_p->Records().GetVoiceList() : nullptr; }
void CKelvVoiceLinkServer::ReleaseVoiceList() {
  if (m_p != nullptr) m_p->ClearVoiceList();
}
int32_t CKelvVoiceLinkClient::SendVoice(const uint8_t* p, uint32_t n, int32_t, uint16_t nNodeId) {
  return m_p != nullptr && nNodeId != 0 ? m_p->PacketSendToNode(p, n, 0, nNodeId, 8, 0) : -1;
}
const SKelvVoiceRcvInfo* CKelvVoiceLinkClient::GetVoiceList() { return m_p != nullptr ? m_p->Records().GetVoiceList() : nullptr; }
void CKelvVoiceLinkClient::ReleaseVoiceList() {
  if (m_p != nullptr) m_p->ClearVoiceList();
}

// Playback context.

CVoiceContext::CVoiceContext(CKelvSteamVoiceChat* pOwner)
    : m_hEvent(CreateEventA(nullptr, FALSE, FALSE, nullptr)), m_pOwner(pOwner) {}
CVoiceContext::~CVoiceContext() {
  if (m_hEvent != nullptr) CloseHandle(m_hEvent);
}
void CVoiceContext::OnBufferEnd(void* pContext) {
  // The buffer's context is not an address but its pool index, put there by DecodeAndPlay. XAudio2
  // calls this on its own thread, so it only frees the mark under the lock and signals the event.
  m_pOwner->FreeBuffer(reinterpret_cast<uintptr_t>(pContext));
  if (m_hEvent != nullptr) SetEvent(m_hEvent);
}

// Member record.

void CKelvSteamVoiceChat::SVoiceChatMember360::Reset() {
  SVoiceChatMemberBase::Reset();
  m_bActive = 0;
  m_bTalking = 0;
  m_nTeam = -1;
  m_nFlags = 0;
  m_anId[0] = m_anId[1] = 0;
  m_nSpare = -1;
  m_fLastDelivery = 0.0f;
  // Far in the past, so that a fresh record does not read as talking when the clock itself is
  // still near zero.
  m_fLastTalking = -1000.0f;
  m_fLastVoice = -1000.0f;
  m_nRelay = kVoiceNoRelay;
}

// Voice chat.

CKelvSteamVoiceChat::CKelvSteamVoiceChat() {
  for (int32_t i = 0; i < kVoiceMembers; ++i) m_aMembers[i].m_nSlot = i;
  Reset();
}

CKelvSteamVoiceChat::~CKelvSteamVoiceChat() {
  // The voices go before the PCM memory is freed below, because a submitted buffer is read in
  // place until its voice is done with it.
  for (int32_t i = 0; i < kVoiceMembers; ++i) ReleasePlayback(i);
  if (m_pAudio != nullptr) m_pAudio->RemoveListener(this);
  if (m_bRecording && SteamUser() != nullptr) SteamUser()->StopVoiceRecording();
  GetProgramHeap().Free(m_pPcm);
}

float CKelvSteamVoiceChat::Now() const { return float(KelvTickMs()) * 0.001f; }

CKelvRoomMember* CKelvSteamVoiceChat::RoomMember(int32_t n) const {
  return m_pRoom != nullptr && n >= 0 && n < kVoiceMembers ? m_pRoom->GetMember(n) : nullptr;
}

bool CKelvSteamVoiceChat::Joined(int32_t n) const {
  const CKelvRoomMember* m = RoomMember(n);
  return m != nullptr && uint32_t(m->m_nStatus) == kJoined;
}

int32_t CKelvSteamVoiceChat::LocalIndex() const { return m_pRoom != nullptr ? m_pRoom->m_nOwnIndex : -1; }

void CKelvSteamVoiceChat::SetUserSetting(int32_t nValue, int32_t nUser) {
  if (nUser >= 0 && nUser < 4) m_anVoiceMode[nUser] = nValue;
}

// Refused with 1 while a start, a running session or a stop is in progress. After a stop, a new
// start is possible once the second StepStop has run Reset.
int32_t CKelvSteamVoiceChat::Start() {
  if (m_nState != 0 || (m_nStatus & (kStarting | kStopping)) != 0) return 1;
  m_nState = 1;
  m_nStatus |= kStarting;
  return 0;
}

// One step per call: 1 means call again, 0 means just started, -1 means failed and back at state
// 0. A good start runs through states 1, 2, 4, 6, 8, 10 and 11, so the sixth call answers 0. A
// failed check moves to the odd state after it, and the next call cleans up there. Without a
// preceding Start, state 0 keeps answering 1.
int32_t CKelvSteamVoiceChat::StepStart() {
  switch (m_nState) {
    case 0: return 1;
    case 1: m_nState = 2; return 1;
    case 2:
      m_pAudio = KelvGetVoiceAudio();
      if (m_pAudio != nullptr) {
        m_nStatus |= kEngineFound;
        m_nState = 4;
      } else {
        m_nState = 3;
      }
      return 1;
    case 4:
      if (m_pAudio != nullptr && m_pAudio->GetState() == 1) {
        m_nStatus |= kEngineReady;
        m_nState = 6;
      } else {
        m_nState = 5;
      }
      return 1;
    case 6:
      m_nOwnId = SteamUser() != nullptr ? SteamUser()->GetSteamID() : 0;
      // The core's room takes precedence; m_pRoomSource serves when no core is set.
      m_pRoom = m_pCore != nullptr ? m_pCore->Room() : m_pRoomSource;
      if (m_pRoom != nullptr) {
        m_nStatus |= kIdentityKnown;
        m_nState = 8;
      } else {
        m_nState = 7;
      }
      return 1;
    case 8:
      // Registered only after the checks for engine and room have passed, so their failure path
      // has no listener to remove.
      m_pAudio->AddListener(this);
      m_nState = 10;
      return 1;
    case 10:
      ResetMembers();
      ClearCapture();
      for (SRelayEntry& e : m_aRelay) e = SRelayEntry{};
      m_nStatus = (m_nStatus | kStarted) & ~kStarting;
      m_nState = 11;
      return 0;
    case 3:
    case 5:
    case 7:
    case 9:
      m_pRoom = nullptr;
      m_pSpare = nullptr;
      m_pAudio = nullptr;
      m_nStatus &= ~(kStarting | kEngineFound | kEngineReady);
      m_nState = 0;
      return -1;
    default: return m_nState > 10 ? kVoiceStartFinished : 1;
  }
}

// Can be called in any state, also during a start. From here on kStopping makes Update return at
// once, while the real release waits for StepStop.
int32_t CKelvSteamVoiceChat::Stop() {
  m_nStatus = (m_nStatus & ~kStarting) | kStopping;
  m_nState = 12;
  return 0;
}

// Takes two calls: the first stops the recorder and the other members' voices and answers 1, the
// second runs Reset and answers 0. m_pAudio stays set in between, because Reset still needs it to
// release any voice that is left.
int32_t CKelvSteamVoiceChat::StepStop() {
  if (m_nState == 12) {
    StopRecorder();
    const int32_t nLocal = LocalIndex();
    for (int32_t i = 0; i < kVoiceMembers; ++i)
      if (i != nLocal) ReleasePlayback(i);
    if (m_pAudio != nullptr) m_pAudio->RemoveListener(this);
    m_pSpare = nullptr;
    m_nStatus &= ~(kEngineFound | kEngineReady);
    m_nState = 13;
    return 1;
  }
  if (m_nState == 13) Reset();
  return 0;
}

void CKelvSteamVoiceChat::Reset() {
  CKelvVoiceChat::Reset();
  // Voices still playing go first, so no callback reaches a context that is gone.
  for (int32_t i = 0; i < kVoiceMembers; ++i) ReleasePlayback(i);
  // Comes after the voices are released and before m_pAudio is cleared, since both steps go
  // through that pointer.
  if (m_pAudio != nullptr) m_pAudio->RemoveListener(this);
  if (m_bRecording && SteamUser() != nullptr) SteamUser()->StopVoiceRecording();
  m_nState = 0;
  m_nStatus = 0;
  m_bEnabled = 0;
  m_bRecording = 0;
  m_pRoom = nullptr;
  m_pLink = nullptr;
  m_pAudio = nullptr;
  m_nOwnId = 0;
  // Voice mode, option and link all go back to off here, so they must be set again before a new
  // session sends or receives. StepStart does not touch them, so they may be set before the start.
  std::fill(std::begin(m_anVoiceMode), std::end(m_anVoiceMode), 0);
  ResetMembers();
  ClearCapture();
  for (SRelayEntry& e : m_aRelay) e = SRelayEntry{};
  m_nRingHead = m_nRingCount = 0;
  m_nOption = 0;
  // In the past, so that the first talking and device passes do not wait for their interval.
  m_fLastDistribution = m_fLastTalkPass = m_fLastDevicePass = -1000.0f;
  m_nOwnTeam = 2;
  m_nOrderOwnId = 0;
  // Taken only after the voices are released: a callback from a voice being torn down needs this
  // same lock, which is not recursive.
  std::lock_guard<std::mutex> g(m_poolLock);
  // Allocated once and kept over later resets; the destructor frees it. While it is null,
  // TakeBuffer answers -1 and nothing is played.
  if (m_pPcm == nullptr)
    m_pPcm = static_cast<uint8_t*>(GetProgramHeap().Alloc(size_t(kVoicePcmBytes) * kVoiceMembers * kVoiceBuffersPerMember));
  std::memset(m_abyInUse, 0, sizeof(m_abyInUse));
}

void CKelvSteamVoiceChat::ResetMembers() {
  for (int32_t i = 0; i < kVoiceMembers; ++i) {
    m_aMembers[i].Reset();
    m_aMembers[i].m_nSlot = i;
  }
}

void CKelvSteamVoiceChat::ClearCapture() {
  m_nCaptureFill = 0;
  m_fCaptureTime = -1.0f;
}

void CKelvSteamVoiceChat::SetOption(int32_t nValue) {
  m_nOption = nValue;
  m_nRequest |= 4u;
}

bool CKelvSteamVoiceChat::IsMemberVoiceOn(int32_t n) const {
  if (!IsStarted() || (m_nStatus & kStopping) != 0 || n < 0 || n >= kVoiceMembers) return false;
  return (m_aMembers[n].m_nFlags & 1) != 0;
}

bool CKelvSteamVoiceChat::IsTalking(int32_t n) const {
  if (n < 0 || n >= kVoiceMembers) return false;
  // Keeps the state from flickering between words. With the last voice at 10.00 and passes every
  // 0.1 s, the pass at 10.20 still marks talking and the one at 10.30 clears it, yet this answers
  // true until 10.45.
  if (Now() - m_aMembers[n].m_fLastTalking < kTalkHold) return true;
  return m_aMembers[n].m_bTalking != 0;
}

// Bit i belongs to slot i: 0x0005 turns slots 0 and 2 on and the others off. Receive drops the
// packets of a member whose bit is off. The own slot is left out because ControlRecorder sets its
// bit.
void CKelvSteamVoiceChat::SetVoiceOnMask(uint16_t nMask) {
  const int32_t nLocal = LocalIndex();
  for (int32_t i = 0; i < kVoiceMembers; ++i) {
    if (i == nLocal) continue;
    m_aMembers[i].m_nFlags = (m_aMembers[i].m_nFlags & ~1) | ((nMask >> i) & 1);
  }
}

int32_t CKelvSteamVoiceChat::BuffersInUse(int32_t n) const {
  if (n < 0 || n >= kVoiceMembers) return 0;
  std::lock_guard<std::mutex> g(m_poolLock);
  int32_t c = 0;
  for (int32_t k = 0; k < kVoiceBuffersPerMember; ++k) c += m_abyInUse[n * kVoiceBuffersPerMember + k];
  return c;
}

// Called from the audio thread as well as from DecodeAndPlay; the caller must not hold m_poolLock.
// The range is checked because the index may have travelled through a callback pointer.
void CKelvSteamVoiceChat::FreeBuffer(uintptr_t nIndex) {
  if (nIndex >= uintptr_t(kVoiceMembers * kVoiceBuffersPerMember)) return;
  std::lock_guard<std::mutex> g(m_poolLock);
  m_abyInUse[nIndex] = 0;
}

bool CKelvSteamVoiceChat::CreatePlayback(int32_t n) {
  if (m_pAudio == nullptr || n < 0 || n >= kVoiceMembers) return false;
  // The slot's earlier voice and context go first, otherwise the pointers stored below would
  // overwrite them.
  ReleasePlayback(n);
  auto* pContext = new (std::nothrow) CVoiceContext(this);
  if (pContext == nullptr) return false;
  IXAudio2SourceVoice* pVoice = nullptr;
  bool bOk = m_pAudio->CreateVoice(uint32_t(n), pContext, &pVoice) >= 0 && pVoice != nullptr;
  bOk = bOk && m_pAudio->SetVoiceVolume(pVoice, m_pAudio->GetVoiceVolume(), 0) >= 0;
  bOk = bOk && pVoice->Start(0, 0) >= 0;
  if (!bOk) {
    // The voice goes before its context, since it may still call into it.
    m_pAudio->ReleaseVoice(uint32_t(n));
    delete pContext;
    return false;
  }
  m_apContext[n] = pContext;
  m_apVoice[n] = pVoice;
  return true;
}

void CKelvSteamVoiceChat::ReleasePlayback(int32_t n) {
  if (m_apContext[n] == nullptr && m_apVoice[n] == nullptr) return;
  // Runs without m_poolLock: flushing a voice can report its buffers through OnBufferEnd, which
  // takes the lock. The context is deleted only when the voice can no longer call it.
  if (m_pAudio != nullptr) m_pAudio->ReleaseVoice(uint32_t(n));
  delete m_apContext[n];
  m_apContext[n] = nullptr;
  m_apVoice[n] = nullptr;
  // Whatever the voice still held is gone with it.
  std::lock_guard<std::mutex> g(m_poolLock);
  for (int32_t k = 0; k < kVoiceBuffersPerMember; ++k) m_abyInUse[n * kVoiceBuffersPerMember + k] = 0;
}

void CKelvSteamVoiceChat::StopRecorder() {
  if (!m_bRecording) return;
  if (SteamUser() != nullptr) SteamUser()->StopVoiceRecording();
  m_bRecording = 0;
}

void CKelvSteamVoiceChat::StartRecorder() {
  if (m_bRecording || SteamUser() == nullptr) return;
  SteamUser()->StartVoiceRecording();
  m_bRecording = 1;
}

void CKelvSteamVoiceChat::Update() {
  m_nLastDecoded = 0;
  m_nLastSends = 0;
  if (!IsStarted() || (m_nStatus & kStopping) != 0) return;
  const float fNow = Now();
  // When both requests are pending, enabling is applied now and disabling in the next Update, so
  // the chat ends up disabled.
  if ((m_nRequest & 1u) != 0) {
    m_bEnabled = 1;
    m_nRequest &= ~1u;
  } else if ((m_nRequest & 2u) != 0) {
    m_bEnabled = 0;
    m_nRequest &= ~2u;
  }
  UpkeepMembers();
  UpdateTalking(fNow);
  ControlRecorder(fNow);
  // In mode 0 nothing is recorded or aged. Distribute still passes on other members' packets then,
  // but Receive accepts no new ones.
  if (m_anVoiceMode[0] != 0) {
    for (SRelayEntry& e : m_aRelay)
      if (e.fTime != 0.0f && fNow - e.fTime > kRelayAge) e = SRelayEntry{};
    for (SVoiceChatMember360& r : m_aMembers)
      if ((r.m_nFlags & 2) != 0 && fNow - r.m_fLastDelivery > kDeliveryHold) {
        r.m_nFlags &= ~2;
        r.m_nRelay = kVoiceNoRelay;
      }
    Capture(fNow);
    Pack(fNow);
  }
  Distribute(fNow);
  Receive(fNow);
  DecodeAndPlay(fNow);
}

// Acts on the change between joined and not joined: a member who left loses voice and record, a
// new one gets a playback voice, or the recorder when the slot is the own one. A member whose id
// is still 0, or whose voice could not be made, stays inactive and is tried again in the next
// Update.
void CKelvSteamVoiceChat::UpkeepMembers() {
  const int32_t nLocal = LocalIndex();
  for (int32_t i = 0; i < kVoiceMembers; ++i) {
    SVoiceChatMember360& r = m_aMembers[i];
    CKelvRoomMember* m = RoomMember(i);
    const bool bJoined = m != nullptr && uint32_t(m->m_nStatus) == kJoined;
    if (!bJoined && r.m_bActive) {
      if (i != nLocal) ReleasePlayback(i);
      else StopRecorder();
      r.Reset();
    } else if (bJoined && !r.m_bActive) {
      const uint64_t nId = m->GetUserId();
      r.m_anId[0] = uint32_t(nId);
      r.m_anId[1] = uint32_t(nId >> 32);
      if (nId != 0) {
        r.m_bActive = 1;
        if (i != nLocal) {
          if (!CreatePlayback(i)) r.Reset();
        } else {
          StartRecorder();
        }
      }
    }
    if (m != nullptr) r.m_nTeam = m->m_nTeam;
    if (m == nullptr || m->m_nStatus == 0) r.m_bActive = 0;
  }
  m_nRequest &= ~4u;
}

void CKelvSteamVoiceChat::UpdateTalking(float fNow) {
  // The limit keeps this to about ten passes a second at any frame rate; IsTalking bridges the
  // gaps.
  if (fNow - m_fLastTalkPass < kPassInterval) return;
  m_fLastTalkPass = fNow;
  const int32_t nLocal = LocalIndex();
  const bool bRunning = IsStarted() && (m_nStatus & kStopping) == 0 && m_bEnabled && m_pAudio != nullptr;
  for (int32_t i = 0; i < kVoiceMembers; ++i) {
    SVoiceChatMember360& r = m_aMembers[i];
    if (!r.m_bActive) continue;
    r.m_bTalking = bRunning && (i == nLocal || r.Id() != 0) && fNow - r.m_fLastVoice < kTalkHold ? 1 : 0;
    if (r.m_bTalking) r.m_fLastTalking = fNow;
  }
}

void CKelvSteamVoiceChat::ControlRecorder(float fNow) {
  const int32_t nLocal = LocalIndex();
  if (nLocal < 0 || nLocal >= kVoiceMembers || m_pRoom == nullptr || m_pAudio == nullptr) return;
  // While the local player talks, the device requests are not read and stay pending in the engine.
  if (IsTalking(nLocal)) {
    m_aMembers[nLocal].m_nFlags |= 1;
    return;
  }
  if (fNow - m_fLastDevicePass < kPassInterval) return;
  m_fLastDevicePass = fNow;
  // Removal is handled before addition, so a device swapped within one interval leaves the
  // recorder running. Reading a request also clears it.
  if (m_pAudio->TakeDeviceRemoved()) StopRecorder();
  if (m_pAudio->TakeDeviceAdded()) StartRecorder();
}

void CKelvSteamVoiceChat::Capture(float fNow) {
  if (!m_bEnabled || m_anVoiceMode[0] == 0 || m_pAudio == nullptr || SteamUser() == nullptr) return;
  // Bytes that waited too long, for instance over a stall, are dropped instead of being sent late.
  if (m_nCaptureFill > 0 && fNow - m_fCaptureTime > kStaleCapture) ClearCapture();
  if (m_nCaptureFill >= kVoiceDataMax) return;
  uint32_t nAvailable = 0;
  if (SteamUser()->GetAvailableVoice(&nAvailable, nullptr, 0) != k_EVoiceResultOK || nAvailable == 0) return;
  const int32_t nLocal = LocalIndex();
  // Set as soon as the recorder has something, even if the bytes are not fetched yet, so the own
  // talking state does not lag behind the packets.
  if (nLocal >= 0 && nLocal < kVoiceMembers) m_aMembers[nLocal].m_fLastVoice = fNow;
  // After the first bytes the rest stays in Steam's recorder until the hold time has passed. One
  // further read then fetches it, and Pack closes the packet in the same Update.
  if (m_nCaptureFill != 0 && fNow - m_fCaptureTime <= kHoldTime) return;
  uint32_t nWritten = 0;
  const EVoiceResult e = SteamUser()->GetVoice(true, m_abyCapture + m_nCaptureFill, kVoiceDataMax - m_nCaptureFill,
                                               &nWritten, false, nullptr, 0, nullptr, 0);
  if (e != k_EVoiceResultOK || nWritten == 0) return;
  nWritten = std::min<uint32_t>(nWritten, kVoiceDataMax - m_nCaptureFill);
  // The time of the first bytes, not of the latest, so later reads cannot push the sending back.
  if (m_nCaptureFill == 0) m_fCaptureTime = fNow;
  m_nCaptureFill = uint16_t(m_nCaptureFill + nWritten);
}

// A time of 0 marks an empty entry. With the pool full, the oldest entry is given up, whoever sent
// it. The contents are not cleared, so callers reset the entry before filling it.
CKelvSteamVoiceChat::SRelayEntry& CKelvSteamVoiceChat::FreeRelayEntry() {
  SRelayEntry* pOldest = &m_aRelay[0];
  for (SRelayEntry& e : m_aRelay) {
    if (e.fTime == 0.0f) return e;
    if (e.fTime < pOldest->fTime) pOldest = &e;
  }
  return *pOldest;
}

void CKelvSteamVoiceChat::Pack(float fNow) {
  // The buffer is held until its first bytes are the hold time old or it is full, so a packet
  // carries what the recorder gave over that time.
  if (m_nCaptureFill == 0) return;
  if (m_nCaptureFill < kVoiceDataMax && fNow - m_fCaptureTime < kHoldTime) return;
  SRelayEntry& e = FreeRelayEntry();
  e = SRelayEntry{};
  e.fTime = fNow;
  e.packet.nSender = m_nOwnId;
  e.packet.nSize = m_nCaptureFill;
  std::memcpy(e.packet.abyData, m_abyCapture, m_nCaptureFill);
  e.packet.nRelay = kVoiceNoRelay;
  ClearCapture();
}

// Decides whether the own voice may go to slot h. Option 0 sends to nobody, option 2 only to the
// own team, where a negative team never matches, not even another negative one. Mode 2 also needs
// both ends joined.
bool CKelvSteamVoiceChat::Eligible(int32_t h) const {
  const SVoiceChatMember360& r = m_aMembers[h];
  if (!r.m_bActive || m_nOption == 0) return false;
  if (m_nOption == 2 && (r.m_nTeam != m_nOwnTeam || r.m_nTeam < 0)) return false;
  if (m_anVoiceMode[0] == 2 && (!Joined(LocalIndex()) || !Joined(h))) return false;
  return true;
}

// Sends at most one packet per call: the first target in order with a waiting entry gets it, and
// later calls go on with the rest. An own packet can name a second member to whom the receiver
// passes it on, which spares this machine that send.
void CKelvSteamVoiceChat::Distribute(float fNow) {
  if (m_pRoom == nullptr || m_pLink == nullptr) return;
  const int32_t nLocal = LocalIndex();
  int32_t nDirect = 0;
  for (const SVoiceChatMember360& r : m_aMembers)
    if ((r.m_nFlags & 2) != 0) ++nDirect;
  m_nOwnTeam = RoomMember(nLocal) != nullptr ? RoomMember(nLocal)->m_nTeam : 2;
  m_nOrderOwnId = m_nOwnId;
  int32_t aOrder[kVoiceMembers];
  for (int32_t i = 0; i < kVoiceMembers; ++i) aOrder[i] = i;
  // Active members come first, then those already holding a direct place, then voice on, own team
  // and slot number. Direct targets therefore keep their place from call to call.
  std::stable_sort(aOrder, aOrder + kVoiceMembers, [this](int32_t a, int32_t b) {
    const SVoiceChatMember360 &x = m_aMembers[a], &y = m_aMembers[b];
    if (x.m_bActive != y.m_bActive) return x.m_bActive > y.m_bActive;
    if ((x.m_nFlags & 2) != (y.m_nFlags & 2)) return (x.m_nFlags & 2) > (y.m_nFlags & 2);
    if ((x.m_nFlags & 1) != (y.m_nFlags & 1)) return (x.m_nFlags & 1) > (y.m_nFlags & 1);
    const bool bx = x.m_nTeam == m_nOwnTeam, by = y.m_nTeam == m_nOwnTeam;
    if (bx != by) return bx;
    return x.m_nSlot < y.m_nSlot;
  });
  int32_t aPool[kVoiceRelayEntries];
  for (int32_t i = 0; i < kVoiceRelayEntries; ++i) aPool[i] = i;
  // Used entries before empty ones, own before others', oldest first.
  std::stable_sort(aPool, aPool + kVoiceRelayEntries, [this](int32_t a, int32_t b) {
    const SRelayEntry &x = m_aRelay[a], &y = m_aRelay[b];
    const bool ex = x.fTime != 0.0f, ey = y.fTime != 0.0f;
    if (ex != ey) return ex;
    const bool ox = x.packet.nSender == m_nOrderOwnId, oy = y.packet.nSender == m_nOrderOwnId;
    if (ox != oy) return ox;
    return x.fTime < y.fTime;
  });
  int32_t nEligible = 0;
  for (int32_t i = 0; i < kVoiceMembers; ++i) {
    if (i == nLocal || !Joined(i)) continue;
    if (m_nOption == 2 && RoomMember(i)->m_nTeam != m_nOwnTeam) continue;
    ++nEligible;
  }
  const bool bOwnAllowed = m_anVoiceMode[0] != 0;
  for (int32_t e = 0; e < kVoiceMembers; ++e) {
    SVoiceChatMember360& rh = m_aMembers[aOrder[e]];
    const int32_t h = rh.m_nSlot;
    if (h > 15 || h == nLocal) continue;
    SRelayEntry* pEntry = nullptr;
    for (int32_t k = 0; k < kVoiceRelayEntries; ++k) {
      SRelayEntry& x = m_aRelay[aPool[k]];
      // Bit h of the mask says that the packet has already gone to slot h, directly or by relay.
      if (x.fTime == 0.0f || (x.nMask >> h & 1) != 0) continue;
      const bool bOwn = x.packet.nSender == m_nOwnId;
      if (bOwn && !bOwnAllowed) continue;
      // Another member's packet goes only to the target it names.
      if (!bOwn && x.packet.nRelay != h) continue;
      pEntry = &x;
      break;
    }
    if (pEntry == nullptr) continue;
    const bool bOwn = pEntry->packet.nSender == m_nOwnId;
    uint8_t nRelay = kVoiceNoRelay;
    if (bOwn) {
      if (!Eligible(h)) continue;
      if ((rh.m_nFlags & 2) == 0) {
        // Only new targets are held back by the limit; those with a direct place go on receiving.
        if (nDirect >= kTalkerLimit) continue;
        rh.m_nFlags |= 2;
        rh.m_nRelay = kVoiceNoRelay;
        ++nDirect;
        // Pairs the front of the order with its back: rank 0 looks for a relay target from rank 15
        // downwards, rank 2 from 13. The lower bounds keep the likely direct targets from being
        // served by relay as well.
        for (int32_t p = kVoiceMembers - 1 - e; p > e && p > kTalkerLimit && p > nEligible / 2; --p) {
          const int32_t c = m_aMembers[aOrder[p]].m_nSlot;
          if (c == nLocal || !Joined(c) || !Eligible(c)) continue;
          bool bTaken = false;
          // Each member is served by one relay at most, or it would hear the same packet twice.
          for (const SVoiceChatMember360& r : m_aMembers) bTaken = bTaken || r.m_nRelay == c;
          if (bTaken) continue;
          rh.m_nRelay = uint8_t(c);
          break;
        }
      }
      // Only own packets name a relay. One that is passed on leaves with none, so a packet travels
      // one extra hop at most.
      nRelay = rh.m_nRelay;
    }
    SKelvVoicePacket out = pEntry->packet;
    out.nRelay = nRelay;
    uint8_t abyWire[kVoicePacketSize];
    KelvWriteVoicePacket(out, abyWire);
    const CKelvRoomMember* pTarget = RoomMember(h);
    const CKelvNodeRecord* pNode = pTarget != nullptr ? pTarget->GetNodeRecord() : nullptr;
    m_pLink->SendVoice(abyWire, kVoicePacketSize, h, pNode != nullptr ? pNode->GetNodeId() : 0);
    ++m_nLastSends;
    if (bOwn) {
      // A send with a relay reaches two members. With five eligible members, two relayed sends and
      // one plain send give 2 + 2 + 1 = 5, and the entry is freed. One that never gets that far is
      // removed by age in Update.
      pEntry->nCount += nRelay != kVoiceNoRelay ? 2 : 1;
      pEntry->nMask = uint16_t(pEntry->nMask | 1u << h);
      if (nRelay != kVoiceNoRelay) pEntry->nMask = uint16_t(pEntry->nMask | 1u << nRelay);
      if (pEntry->nCount >= nEligible) *pEntry = SRelayEntry{};
      rh.m_fLastDelivery = fNow;
    } else {
      *pEntry = SRelayEntry{};
    }
    break;
  }
  m_fLastDistribution = fNow;
}

void CKelvSteamVoiceChat::Receive(float fNow) {
  if (m_pLink == nullptr) return;
  if (m_anVoiceMode[0] == 0 || m_pRoom == nullptr) {
    // The list is handed back even when voice is off, so that unread records do not pile up.
    m_pLink->ReleaseVoiceList();
    return;
  }
  const int32_t nLocal = LocalIndex();
  int32_t nSeen = 0;
  // The count bounds the walk even if the list were longer or linked in a circle.
  for (const SKelvVoiceRcvInfo* p = m_pLink->GetVoiceList(); p != nullptr && nSeen < kVoiceRecordCount;
       p = p->pNextRcvData, ++nSeen) {
    // The sender is the member on the link's node, whatever the payload says.
    const int32_t nSender = m_pRoom->FindByNodeId(p->nSenderNodeId);
    if (nSender < 0 || nSender >= kVoiceMembers || nSender == nLocal || !Joined(nSender)) continue;
    const uint64_t nId = RoomMember(nSender)->GetUserId();
    if (nId == 0 || (m_aMembers[nSender].m_nFlags & 1) == 0) continue;
    SKelvVoicePacket packet;
    if (!KelvReadVoicePacket(p->pRecord, p->nLength, &packet)) continue;
    packet.nSender = nId;
    // One member holds at most its share of the ring and of the relay pool.
    int32_t nQueued = 0;
    for (int32_t k = 0; k < m_nRingCount; ++k) nQueued += m_aRing[(m_nRingHead + k) % kVoiceRingSize].nSender == nSender;
    if (m_bEnabled && nQueued < kVoiceRingPerMember) {
      const int32_t nAt = (m_nRingHead + m_nRingCount) % kVoiceRingSize;
      // In a full ring the write position equals the head, so the oldest packet is overwritten and
      // the head moves on; the count stays the same.
      if (m_nRingCount == kVoiceRingSize) m_nRingHead = (m_nRingHead + 1) % kVoiceRingSize;
      else ++m_nRingCount;
      m_aRing[nAt].packet = packet;
      m_aRing[nAt].nSender = nSender;
    }
    // A relay only between members: the target joined, neither the sender nor this member.
    const int32_t t = packet.nRelay;
    if (t != kVoiceNoRelay && t < kVoiceMembers && t != nSender && t != nLocal && Joined(t) &&
        RoomMember(t)->GetUserId() != 0) {
      SRelayEntry* pOwnOldest = nullptr;
      int32_t nHeld = 0;
      for (SRelayEntry& x : m_aRelay) {
        if (x.fTime == 0.0f || x.packet.nSender != nId) continue;
        ++nHeld;
        if (pOwnOldest == nullptr || x.fTime < pOwnOldest->fTime) pOwnOldest = &x;
      }
      // A member at its share replaces its own oldest entry, so it cannot push out the packets of
      // others.
      SRelayEntry& e = nHeld >= kVoiceRelayPerMember ? *pOwnOldest : FreeRelayEntry();
      e = SRelayEntry{};
      e.fTime = fNow;
      e.packet = packet;
    }
  }
  // Only after the loop, because the records read there belong to the list; what is kept has been
  // copied.
  m_pLink->ReleaseVoiceList();
}

// Each slot owns a fixed run of buffers starting at nSlot * kVoiceBuffersPerMember, which is also
// the run ReleasePlayback frees. Answers -1 when all of them are still playing.
int32_t CKelvSteamVoiceChat::TakeBuffer(int32_t nSlot) {
  std::lock_guard<std::mutex> g(m_poolLock);
  if (m_pPcm == nullptr) return -1;
  for (int32_t k = kVoiceBuffersPerMember - 1; k >= 0; --k) {
    const int32_t i = nSlot * kVoiceBuffersPerMember + k;
    if (m_abyInUse[i] == 0) {
      m_abyInUse[i] = 1;
      return i;
    }
  }
  return -1;
}

void CKelvSteamVoiceChat::DecodeAndPlay(float fNow) {
  uint32_t nTotal = 0;
  // The limit is tested before each packet, so the total can pass it by up to one packet. What is
  // left in the ring waits for the next Update.
  while (m_nRingCount > 0 && nTotal < kVoiceDecodeLimit) {
    SRingEntry& r = m_aRing[m_nRingHead];
    const int32_t s = r.nSender;
    // Checked again, because the member may have left since the packet was queued.
    const bool bValid = s >= 0 && s < kVoiceMembers && Joined(s) && RoomMember(s)->GetUserId() != 0 &&
                        r.packet.nSize >= 1 && r.packet.nSize <= kVoiceDataMax;
    if (bValid && m_bEnabled) {
      const int32_t nBuffer = m_apVoice[s] != nullptr ? TakeBuffer(s) : -1;
      if (nBuffer >= 0) {
        uint8_t* pPcm = m_pPcm + size_t(nBuffer) * kVoicePcmBytes;
        uint32_t nBytes = 0;
        const EVoiceResult e = SteamUser() != nullptr
                                   ? SteamUser()->DecompressVoice(r.packet.abyData, r.packet.nSize, pPcm, kVoicePcmBytes,
                                                                  &nBytes, kVoiceRate)
                                   : k_EVoiceResultNotInitialized;
        if (e != k_EVoiceResultOK || nBytes == 0 || nBytes > kVoicePcmBytes) {
          FreeBuffer(uintptr_t(nBuffer));
        } else {
          XAUDIO2_BUFFER b{};
          b.AudioBytes = nBytes;
          b.pAudioData = pPcm;
          // OnBufferEnd gets this index back and frees the buffer; until then the PCM data belongs
          // to the voice and must not change.
          b.pContext = reinterpret_cast<void*>(uintptr_t(nBuffer));
          // A buffer the voice did not accept brings no callback, so its mark is cleared here.
          if (m_apVoice[s]->SubmitSourceBuffer(&b, nullptr) < 0) FreeBuffer(uintptr_t(nBuffer));
          else m_aMembers[s].m_fLastVoice = fNow;
        }
      }
    }
    // Packets dropped for want of a voice or buffer count too, and every packet taken leaves the
    // ring, whether it was played or not.
    if (bValid && m_bEnabled) nTotal += r.packet.nSize;
    m_nRingHead = (m_nRingHead + 1) % kVoiceRingSize;
    --m_nRingCount;
  }
  m_nLastDecoded = nTotal;
}

}  // namespace KELV
