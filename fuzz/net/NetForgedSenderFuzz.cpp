// Packets with forged headers from any sender, through the platform's peer-to-peer messages into
// a host and two joined clients: records of {sender (host, a client or an outsider), recipient,
// channel (listen, a link's stream or datagram channel, mesh, the datagram endpoint), link index,
// command, phase, subject (2), link (2), data type, parameter, payload length} and the payload.
// A frame of every machine runs after each record; a session the input broke is built anew.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzTouch.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetMode.h"
#include "net/KelvNetPacket.h"
#include "net/KelvNetUtil.h"
#include "net/KelvSteamNetSocket.h"
#include "steam/networking.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

constexpr uint64_t kHost = 0x0110000100000900ull;
constexpr uint64_t kUsers[4] = {kHost, kHost + 1, kHost + 2, kHost + 0x77};  // host, clients, outsider
constexpr int kClients = 2;
constexpr uint16_t kUdpChannel = 10000;

uint32_t g_nNowMs = 1000;
uint32_t Now() { return g_nNowMs; }

struct World {
  std::unique_ptr<CKelvSteamNetModeNetworkServer> host;
  std::unique_ptr<CKelvSteamNetModeNetworkClient> clients[kClients];

  World() {
    steamsim::ResetP2P();
    KelvNetResetContexts();
    g_nNowMs = 1000;
    KelvSetTickSource(Now);
    steamsim::SetUserId(kHost);
    host = std::make_unique<CKelvSteamNetModeNetworkServer>();
    host->Initialize(kHost);
    for (int i = 0; i < kClients; ++i) {
      steamsim::SetUserId(kUsers[1 + i]);
      clients[i] = std::make_unique<CKelvSteamNetModeNetworkClient>();
      clients[i]->Initialize(kHost, 100u + uint32_t(i), 200u + uint32_t(i));
    }
    KelvDebugFlagWord() = 0;
    for (int k = 0; k < 200 && !Ready(); ++k) Frame();
  }
  ~World() {
    for (int i = 0; i < kClients; ++i) {
      steamsim::SetUserId(kUsers[1 + i]);
      clients[i].reset();
    }
    steamsim::SetUserId(kHost);
    host.reset();
    KelvSetTickSource(nullptr);
    steamsim::ResetP2P();
  }
  bool Ready() const {
    for (const auto& c : clients)
      if ((c->GetStatus() & 1) == 0 || c->IsLinkDown()) return false;
    return host->Players().GetCount() == kClients;
  }
  // One frame of every machine; what they received is touched and dropped.
  uint32_t Frame() {
    g_nNowMs += 100;
    uint32_t s = 0;
    steamsim::SetUserId(kHost);
    host->RunModule();
    host->PreProc();
    host->PostProc();
    for (const auto* r = host->Records().GetSessionList(); r != nullptr; r = r->pNextRcvInfo)
      s += FuzzTouch(r->pMsg, r->nLength) + r->nSenderNodeId;
    host->ClearSessionList();
    host->ClearVoiceList();
    host->ClearHeldPackets();
    for (int i = 0; i < kClients; ++i) {
      steamsim::SetUserId(kUsers[1 + i]);
      CKelvSteamNetModeNetworkClient& c = *clients[i];
      c.RunModule();
      c.PreProc();
      c.PostProc();
      for (const auto* r = c.Records().GetSessionList(); r != nullptr; r = r->pNextRcvInfo)
        s += FuzzTouch(r->pMsg, r->nLength) + r->nSenderNodeId;
      c.ClearSessionList();
      c.ClearVoiceList();
      c.ClearHeldPackets();
    }
    return s;
  }
};

// The channel of a selector: 0 listen, 1 a link's stream, 2 a link's datagrams, 3 mesh, 4 the
// datagram endpoint; links are indexed from 1.
int Channel(uint8_t nSelector, uint8_t nLink) {
  const int k = 1 + nLink % 3;
  switch (nSelector % 5) {
    case 0: return kSteamListenChannel;
    case 1: return kSteamStreamChannelBase + k;
    case 2: return kSteamDatagramChannelBase + k;
    case 3: return kSteamMeshChannel;
    default: return kUdpChannel;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static World* pWorld = new World();
  volatile uint32_t s = 0;
  size_t i = 0;
  while (i + 13 <= nSize) {
    const uint8_t nWho = pData[i];
    const uint64_t nFrom = kUsers[nWho & 3];
    const uint64_t nTo = kUsers[(nWho >> 2) % 3];
    const int nChannel = Channel(pData[i + 1], pData[i + 2]);
    const uint8_t nCommand = pData[i + 3];
    const uint8_t nPhase = pData[i + 4];
    const uint16_t nSubject = uint16_t(pData[i + 5] | pData[i + 6] << 8);
    const uint16_t nLinkId = uint16_t(pData[i + 7] | pData[i + 8] << 8);
    const uint8_t nType = pData[i + 9];
    const uint8_t nParam = pData[i + 10];
    size_t nLen = size_t(pData[i + 11] | pData[i + 12] << 8) % 1900;
    i += 13;
    if (nLen > nSize - i) nLen = nSize - i;
    const bool bStream = nChannel >= kSteamStreamChannelBase && nChannel < kSteamStreamChannelBase + 16;
    CKelvSteamNetPacket p;
    std::vector<uint8_t> bytes;
    if (p.Build(0, nCommand, nPhase, nSubject, nLinkId, nType, nParam, pData + i, uint32_t(nLen), bStream ? 1 : 0)) {
      if (bStream) {
        bytes.push_back(uint8_t(p.GetByteCount()));
        bytes.push_back(uint8_t(p.GetByteCount() >> 8));
      }
      bytes.insert(bytes.end(), p.GetBytes(), p.GetBytes() + p.GetByteCount());
    } else {
      // Bytes that are no packet at all.
      bytes.assign(pData + i, pData + i + nLen);
    }
    i += nLen;
    if (nFrom != nTo) {
      steamsim::SetUserId(nFrom);
      SteamNetworking()->SendP2PPacket(nTo, bytes.data(), uint32_t(bytes.size()),
                                       bStream ? k_EP2PSendReliable : k_EP2PSendUnreliable, nChannel);
    }
    s = s + pWorld->Frame();
  }
  s = s + pWorld->Frame();
  if (!pWorld->Ready()) {
    delete pWorld;
    pWorld = new World();
  }
  (void)s;
  return 0;
}
