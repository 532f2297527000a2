// Voice chat of a room: the local member's voice is taken from the platform recorder in compressed
// form, packed into 1040-byte voice packets and sent to at most four direct recipients a time, each
// of which may forward one copy to one further member; received packets are decompressed to 16-bit
// mono PCM at 11000 Hz and played through one audio voice per member. Everything runs on the
// window thread except the audio engine's buffer-end callback, which frees a PCM buffer under the
// pool's lock.
#pragma once
#include <cstdint>
#include <mutex>

#include "net/KelvNetMode.h"
#include "net/KelvRoomParam.h"
#include "net/KelvVoiceAudio.h"
#include "win32/sync.h"
#include "xaudio2/xaudio2.h"

namespace KELV {

class CKelvNetwork0;

constexpr uint32_t kVoicePacketSize = 1040;
constexpr uint32_t kVoiceDataMax = 1024;
constexpr uint8_t kVoiceNoRelay = 255;
constexpr int32_t kVoiceMembers = 16;
constexpr uint32_t kVoicePcmBytes = 22000;
constexpr int32_t kVoiceBuffersPerMember = 3;
constexpr int32_t kVoiceRelayEntries = 60;
constexpr int32_t kVoiceRingSize = 30;
// What one member's packets may hold of the receive ring and of the relay pool.
constexpr int32_t kVoiceRingPerMember = 8;
constexpr int32_t kVoiceRelayPerMember = 4;
constexpr uint32_t kVoiceDecodeLimit = 15600;
constexpr uint32_t kVoiceRate = 11000;
// StepStart called again once started.
constexpr int32_t kVoiceStartFinished = int32_t(0x81300005u);

// The voice packet: sender's platform id (two little-endian words), data size, 1024 data bytes
// (zero after the data), the relay target slot (255 none) and three reserved bytes.
struct SKelvVoicePacket {
  uint64_t nSender = 0;
  uint32_t nSize = 0;
  uint8_t abyData[kVoiceDataMax] = {};
  uint8_t nRelay = kVoiceNoRelay;
};
// Writes all 1040 bytes.
void KelvWriteVoicePacket(const SKelvVoicePacket& r, uint8_t* pOut);
// False unless the payload is 1040 bytes with a size of 1..1024; the data after the size is zeroed.
bool KelvReadVoicePacket(const uint8_t* p, uint32_t n, SKelvVoicePacket* pOut);

// Where voice packets go and come from: the host's server mode or a client's client mode.
class IKelvVoiceLink {
public:
  virtual ~IKelvVoiceLink() = default;
  // The 1040 bytes to member slot n (whose node id is given); negative on failure.
  virtual int32_t SendVoice(const uint8_t* p, uint32_t n, int32_t nSlot, uint16_t nNodeId) = 0;
  // Payloads that arrived, each with the node id of the link it came on.
  virtual const SKelvVoiceRcvInfo* GetVoiceList() = 0;
  virtual void ReleaseVoiceList() = 0;
};

// Over a network mode: voice with stream flag 0, data type 8 and parameter 0 to the member's node
// (the modes address members by node id).
class CKelvVoiceLinkServer final : public IKelvVoiceLink {
public:
  explicit CKelvVoiceLinkServer(CKelvNetModeNetworkServer* p) : m_p(p) {}
  int32_t SendVoice(const uint8_t* p, uint32_t n, int32_t nSlot, uint16_t nNodeId) override;
  const SKelvVoiceRcvInfo* GetVoiceList() override;
  void ReleaseVoiceList() override;

private:
  CKelvNetModeNetworkServer* m_p;
};
class CKelvVoiceLinkClient final : public IKelvVoiceLink {
public:
  explicit CKelvVoiceLinkClient(CKelvNetModeNetworkClient* p) : m_p(p) {}
  int32_t SendVoice(const uint8_t* p, uint32_t n, int32_t nSlot, uint16_t nNodeId) override;
  const SKelvVoiceRcvInfo* GetVoiceList() override;
  void ReleaseVoiceList() override;

private:
  CKelvNetModeNetworkClient* m_p;
};

class CKelvVoiceChat {
public:
  struct SVoiceChatMemberBase {
    virtual ~SVoiceChatMemberBase() = default;
    virtual void Reset() {
      m_nByte = 0;
      m_nShort = 0;
      m_nWord = -1;
    }
    uint8_t m_nByte = 0;
    uint16_t m_nShort = 0;
    int32_t m_nWord = -1;
  };

  virtual ~CKelvVoiceChat() = default;
  virtual bool IsStarted() const { return false; }
  virtual void Hook(int32_t) {}
  virtual void SetUserSetting(int32_t nValue, int32_t nUser) { (void)nValue, (void)nUser; }
  virtual int32_t Start() = 0;
  virtual int32_t StepStart() = 0;
  virtual int32_t Stop() = 0;
  virtual int32_t StepStop() = 0;
  virtual void Update() = 0;
  virtual void SetOption(int32_t nValue) = 0;
  virtual bool IsMemberVoiceOn(int32_t n) const = 0;
  virtual bool IsTalking(int32_t n) const = 0;
  virtual void Reset() { m_nRequest = 0; }

  // Bit 0 enable, bit 1 disable, bit 2 option given.
  void RequestEnable() { m_nRequest = (m_nRequest | 1u) & ~2u; }
  void RequestDisable() { m_nRequest = (m_nRequest | 2u) & ~1u; }
  uint32_t GetRequest() const { return m_nRequest; }

protected:
  CKelvRoomParam* m_pRoom = nullptr;
  uint32_t m_nRequest = 0;
};

class CKelvSteamVoiceChat;

// The playback voice's callback: the buffer end frees the PCM buffer named by the context.
class CVoiceContext final : public IXAudio2VoiceCallback {
public:
  explicit CVoiceContext(CKelvSteamVoiceChat* pOwner);
  ~CVoiceContext() override;
  void OnVoiceProcessingPassStart(UINT) override {}
  void OnVoiceProcessingPassEnd() override {}
  void OnStreamEnd() override {}
  void OnBufferStart(void*) override {}
  void OnBufferEnd(void* pContext) override;
  void OnLoopEnd(void*) override {}
  void OnVoiceError(void*, HRESULT) override {}

private:
  HANDLE m_hEvent;
  CKelvSteamVoiceChat* m_pOwner;
};

class CKelvSteamVoiceChat final : public CKelvVoiceChat, public IKelvAudioLostAware {
public:
  enum : uint32_t {
    kStarting = 1,
    kEngineFound = 2,
    kEngineReady = 4,
    kIdentityKnown = 8,
    kStarted = 0x20,
    kStopping = 0x40,
  };
  static constexpr int32_t kTalkerLimit = 4;
  static constexpr float kHoldTime = 0.1f;

  struct SVoiceChatMember360 : SVoiceChatMemberBase {
    void Reset() override;
    uint8_t m_bActive = 0;
    uint8_t m_bTalking = 0;
    int32_t m_nTeam = -1;
    int32_t m_nFlags = 0;  // bit 0 voice on, bit 1 direct recipient of the local voice
    uint32_t m_anId[2] = {0, 0};
    int32_t m_nSpare = -1;
    int32_t m_nSlot = 0;
    float m_fLastDelivery = 0.0f;
    float m_fLastTalking = -1000.0f;
    float m_fLastVoice = -1000.0f;
    uint8_t m_nRelay = kVoiceNoRelay;
    uint64_t Id() const { return uint64_t(m_anId[1]) << 32 | m_anId[0]; }
  };

  struct SRelayEntry {
    float fTime = 0.0f;  // 0 empty
    uint16_t nMask = 0;
    int32_t nCount = 0;
    SKelvVoicePacket packet;
  };

  CKelvSteamVoiceChat();
  ~CKelvSteamVoiceChat() override;
  CKelvSteamVoiceChat(const CKelvSteamVoiceChat&) = delete;
  CKelvSteamVoiceChat& operator=(const CKelvSteamVoiceChat&) = delete;

  bool IsStarted() const override { return (m_nStatus & kStarted) != 0; }
  void SetUserSetting(int32_t nValue, int32_t nUser) override;
  int32_t Start() override;
  int32_t StepStart() override;
  int32_t Stop() override;
  int32_t StepStop() override;
  void Update() override;
  void SetOption(int32_t nValue) override;
  bool IsMemberVoiceOn(int32_t n) const override;
  bool IsTalking(int32_t n) const override;
  void Reset() override;
  void OnAudioLost() override {}
  void OnAudioRestored() override {}

  // Set by the core: the core (its room is the one taken at start) and, once joined, the link.
  void SetCore(CKelvNetwork0* pCore) { m_pCore = pCore; }
  // Without a core, the room the start takes (tests and tools).
  void SetRoom(CKelvRoomParam* pRoom) { m_pRoomSource = pRoom; }
  void SetLink(IKelvVoiceLink* pLink) { m_pLink = pLink; }
  // The joined members' voice-on bits from the room records (the local member's is kept).
  void SetVoiceOnMask(uint16_t nMask);

  int32_t GetState() const { return m_nState; }
  uint32_t GetStatus() const { return m_nStatus; }
  bool IsEnabled() const { return m_bEnabled != 0; }
  bool IsRecording() const { return m_bRecording != 0; }
  int32_t GetOption() const { return m_nOption; }
  const SVoiceChatMember360& Member(int32_t n) const { return m_aMembers[n]; }
  uint32_t GetCaptureFill() const { return m_nCaptureFill; }
  const SRelayEntry& RelayEntry(int32_t n) const { return m_aRelay[n]; }
  int32_t GetRingCount() const { return m_nRingCount; }
  IXAudio2SourceVoice* GetPlaybackVoice(int32_t n) const { return n >= 0 && n < kVoiceMembers ? m_apVoice[n] : nullptr; }
  // PCM buffers of member slot n now queued.
  int32_t BuffersInUse(int32_t n) const;
  // Compressed bytes decoded by the last update and packets sent by it.
  uint32_t GetLastDecoded() const { return m_nLastDecoded; }
  int32_t GetLastSends() const { return m_nLastSends; }
  // Buffer-end callbacks taken (any thread).
  void FreeBuffer(uintptr_t nIndex);

private:
  struct SRingEntry {
    SKelvVoicePacket packet;
    int32_t nSender = -1;
  };

  float Now() const;
  CKelvRoomMember* RoomMember(int32_t n) const;
  bool Joined(int32_t n) const;
  int32_t LocalIndex() const;
  void ResetMembers();
  void ClearCapture();
  bool CreatePlayback(int32_t n);
  void ReleasePlayback(int32_t n);
  void StopRecorder();
  void StartRecorder();
  void UpkeepMembers();
  void UpdateTalking(float fNow);
  void ControlRecorder(float fNow);
  void Capture(float fNow);
  void Pack(float fNow);
  SRelayEntry& FreeRelayEntry();
  bool Eligible(int32_t h) const;
  void Distribute(float fNow);
  void Receive(float fNow);
  void DecodeAndPlay(float fNow);
  int32_t TakeBuffer(int32_t nSlot);

  CKelvNetwork0* m_pCore = nullptr;
  CKelvRoomParam* m_pRoomSource = nullptr;
  IKelvVoiceLink* m_pLink = nullptr;
  int32_t m_nState = 0;
  uint32_t m_nStatus = 0;
  uint8_t m_bEnabled = 0;
  IKelvVoiceAudio* m_pAudio = nullptr;
  uint8_t m_bRecording = 0;
  IXAudio2SourceVoice* m_pSpare = nullptr;
  uint64_t m_nOwnId = 0;
  int32_t m_anVoiceMode[4] = {0, 0, 0, 0};
  SVoiceChatMember360 m_aMembers[kVoiceMembers];
  uint8_t m_abyCapture[kVoiceDataMax] = {};
  uint16_t m_nCaptureFill = 0;
  float m_fCaptureTime = -1.0f;  // negative: unset
  SRelayEntry m_aRelay[kVoiceRelayEntries];
  SRingEntry m_aRing[kVoiceRingSize];
  int32_t m_nRingHead = 0;
  int32_t m_nRingCount = 0;
  int32_t m_nOption = 0;
  float m_fLastDistribution = -1000.0f;
  float m_fLastTalkPass = -1000.0f;
  float m_fLastDevicePass = -1000.0f;
  // Used by the member ordering of the distribution.
  int32_t m_nOwnTeam = 2;
  uint64_t m_nOrderOwnId = 0;
  // The PCM pool: 48 buffers, an in-use byte each, under the lock.
  mutable std::mutex m_poolLock;
  uint8_t* m_pPcm = nullptr;
  uint8_t m_abyInUse[kVoiceMembers * kVoiceBuffersPerMember] = {};
  CVoiceContext* m_apContext[kVoiceMembers] = {};
  IXAudio2SourceVoice* m_apVoice[kVoiceMembers] = {};
  uint32_t m_nLastDecoded = 0;
  int32_t m_nLastSends = 0;
};

}  // namespace KELV
