// Voice chats of several members in one process: each member has its own room record (the same
// members everywhere), platform user and link; a link delivers a packet to the member slot it names
// and stamps it with the sending member's node id, as the network modes do. The clock is the test's.
#pragma once
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <vector>

#include <utility>

#include "com/com.h"
#include "net/KelvNetContext.h"
#include "net/KelvVoiceChat.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_voice.h"
#include "xaudio2/sim.h"

namespace voicetest {

using namespace KELV;

inline uint32_t g_nNowMs = 10000;
inline uint32_t Now() { return g_nNowMs; }

inline uint64_t UserOf(int i) { return 0x0110000100000200ull + uint64_t(i); }
inline uint16_t NodeOf(int i) { return uint16_t(20000 + i); }

class PipeLink;

struct Net {
  std::vector<PipeLink*> links;  // by member slot
};

class PipeLink final : public IKelvVoiceLink {
public:
  PipeLink(Net* pNet, int nSlot) : m_pNet(pNet), m_nSlot(nSlot) {}
  ~PipeLink() override { ReleaseVoiceList(); }
  int32_t SendVoice(const uint8_t* p, uint32_t n, int32_t nSlot, uint16_t) override {
    sent.push_back({nSlot, std::vector<uint8_t>(p, p + n)});
    if (nSlot < 0 || size_t(nSlot) >= m_pNet->links.size() || m_pNet->links[size_t(nSlot)] == nullptr) return -1;
    m_pNet->links[size_t(nSlot)]->Deliver(p, n, NodeOf(m_nSlot));
    return int32_t(n);
  }
  const SKelvVoiceRcvInfo* GetVoiceList() override { return m_pList; }
  void ReleaseVoiceList() override {
    while (SKelvVoiceRcvInfo* p = m_pList) {
      m_pList = p->pNextRcvData;
      delete p;
    }
    m_records.clear();
  }
  // A payload as if it came on the link of the node.
  void Deliver(const uint8_t* p, uint32_t n, uint16_t nNode) {
    if (m_records.size() >= 32 || n > kVoicePacketSize) return;
    m_records.emplace_back(p, p + n);
    auto* q = new SKelvVoiceRcvInfo{m_records.back().data(), nullptr, uint16_t(n), nNode};
    SKelvVoiceRcvInfo** pp = &m_pList;
    while (*pp != nullptr) pp = &(*pp)->pNextRcvData;
    *pp = q;
  }
  struct Sent {
    int32_t nSlot;
    std::vector<uint8_t> bytes;
  };
  std::vector<Sent> sent;

private:
  Net* m_pNet;
  int m_nSlot;
  std::deque<std::vector<uint8_t>> m_records;
  SKelvVoiceRcvInfo* m_pList = nullptr;
};

// One member's side.
struct Member {
  CKelvSteamRoomParam room;
  std::unique_ptr<PipeLink> link;
  CKelvSteamVoiceChat chat;
  int nSlot = 0;
};

// Fills slot i of a room: joined, its user and node, its team.
inline void Join(CKelvSteamRoomParam& r, int i, int nTeam) {
  CKelvSteamRoomMember* m = r.Slot(i);
  m->m_nStatus = 16;
  m->User().SetUserId(UserOf(i));
  m->GetNodeRecord()->SetNodeId(NodeOf(i));
  m->GetNodeRecord()->SetPlatformId(UserOf(i));
  m->m_nTeam = nTeam;
}
inline void Leave(CKelvSteamRoomParam& r, int i) { r.Slot(i)->Reset(); }

// A room of n members with their teams; voice chats started, enabled, voice mode 1, option 1,
// every member's voice on.
struct Room {
  Net net;
  std::vector<std::unique_ptr<Member>> members;

  explicit Room(int n, const std::vector<int>& teams = {}) {
    g_nNowMs = 10000;
    KelvSetTickSource(Now);
    steamsim::ResetUsers();
    net.links.assign(size_t(n), nullptr);
    for (int i = 0; i < n; ++i) {
      auto m = std::make_unique<Member>();
      m->nSlot = i;
      m->link = std::make_unique<PipeLink>(&net, i);
      net.links[size_t(i)] = m->link.get();
      for (int j = 0; j < n; ++j) Join(m->room, j, j < int(teams.size()) ? teams[size_t(j)] : 0);
      m->room.m_nOwnIndex = i;
      m->room.m_nState = 2;
      members.push_back(std::move(m));
    }
  }
  ~Room() {
    for (auto& m : members) {
      steamsim::SetUserId(UserOf(m->nSlot));
      m->chat.Reset();
    }
    KelvSetTickSource(nullptr);
    steamsim::ResetUsers();
  }
  CKelvSteamVoiceChat& Chat(int i) { return members[size_t(i)]->chat; }
  // Start, enable, voice mode and option; false when the start fails.
  bool StartAll(int nOption = 1) {
    for (auto& m : members) {
      steamsim::SetUserId(UserOf(m->nSlot));
      m->chat.SetRoom(&m->room);
      if (m->chat.Start() != 0) return false;
      int32_t r = 1;
      for (int k = 0; k < 8 && r == 1; ++k) r = m->chat.StepStart();
      if (r != 0) return false;
      m->chat.SetLink(m->link.get());
      m->chat.SetUserSetting(1, 0);
      m->chat.SetOption(nOption);
      m->chat.RequestEnable();
      m->chat.SetVoiceOnMask(0xFFFF);
    }
    return true;
  }
  void Update(int i) {
    steamsim::SetUserId(UserOf(i));
    Chat(i).Update();
  }
  // Every member once, then the clock moves on.
  void Frame(uint32_t nMs = 33) {
    for (size_t i = 0; i < members.size(); ++i) Update(int(i));
    g_nNowMs += nMs;
  }
};

// A fresh audio stand-in and an initialised engine of it (null when it cannot be made); the
// caller releases it and calls CoUninitialize.
inline IXAudio2* CreateTestEngine() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  xaudio2sim::Reset();
  IXAudio2* p = nullptr;
  if (CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2, reinterpret_cast<void**>(&p)) != S_OK)
    return nullptr;
  if (p->Initialize(0, XAUDIO2_ANY_PROCESSOR) != S_OK) {
    p->Release();
    return nullptr;
  }
  return p;
}

// The voice chat's engine straight over the audio stand-in (the wrapper lives above this library).
class EngineAudio final : public IKelvVoiceAudio {
public:
  EngineAudio() : m_pEngine(CreateTestEngine()) {
    if (m_pEngine != nullptr) m_pEngine->CreateMasteringVoice(&m_pMaster, 1, 11000, 0, 0, nullptr);
  }
  ~EngineAudio() override {
    for (auto& v : m_voices) Destroy(v.second);
    m_voices.clear();
    if (m_pMaster != nullptr) m_pMaster->DestroyVoice();
    if (m_pEngine != nullptr) m_pEngine->Release();
    xaudio2sim::Reset();
    CoUninitialize();
  }
  int32_t GetState() override { return m_nState; }
  void AddListener(IKelvAudioLostAware*) override { ++nListeners; }
  void RemoveListener(IKelvAudioLostAware*) override { nListeners = 0; }
  bool TakeDeviceAdded() override { return std::exchange(bAdded, false); }
  bool TakeDeviceRemoved() override { return std::exchange(bRemoved, false); }
  HRESULT CreateVoice(uint32_t n, IXAudio2VoiceCallback* pCallback, IXAudio2SourceVoice** pp) override {
    const WAVEFORMATEX f{WAVE_FORMAT_PCM, 1, 11000, 22000, 2, 16, 0};
    const HRESULT hr = m_pEngine->CreateSourceVoice(pp, &f, 0, 1.0f, pCallback, nullptr, nullptr);
    if (hr == S_OK) m_voices[Key(n)] = *pp;
    return hr;
  }
  HRESULT SetVoiceVolume(IXAudio2SourceVoice* p, float f, uint32_t u) override { return p->SetVolume(f, u); }
  int32_t ReleaseVoice(uint32_t n) override {
    auto it = m_voices.find(Key(n));
    if (it != m_voices.end()) {
      Destroy(it->second);
      m_voices.erase(it);
    }
    return 0;
  }
  static void Destroy(IXAudio2SourceVoice* p) {
    p->Stop(0, 0);
    p->FlushSourceBuffers();
    p->DestroyVoice();
  }
  // Several members' voice chats share this engine in one process: each has its own 16 voices,
  // told apart by the platform user current while it runs.
  static std::pair<uint64_t, uint32_t> Key(uint32_t n) { return {SteamUser()->GetSteamID(), n}; }
  float GetVoiceVolume() override { return 0.5f; }

  int32_t m_nState = 1;
  int nListeners = 0;
  bool bAdded = false, bRemoved = false;
  IXAudio2* m_pEngine = nullptr;
  IXAudio2MasteringVoice* m_pMaster = nullptr;
  std::map<std::pair<uint64_t, uint32_t>, IXAudio2SourceVoice*> m_voices;
};

// A voice packet of member slot s's id with the tone's data and a relay target.
inline std::vector<uint8_t> Packet(int s, uint32_t nMs, uint8_t nRelay = kVoiceNoRelay) {
  SKelvVoicePacket r;
  r.nSender = UserOf(s);
  const std::vector<uint8_t> tone = steamsim::EncodeTone(nMs);
  r.nSize = uint32_t(tone.size() < kVoiceDataMax ? tone.size() : kVoiceDataMax);
  std::memcpy(r.abyData, tone.data(), r.nSize);
  r.nRelay = nRelay;
  std::vector<uint8_t> out(kVoicePacketSize);
  KelvWriteVoicePacket(r, out.data());
  return out;
}

}  // namespace voicetest
