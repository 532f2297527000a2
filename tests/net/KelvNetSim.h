// A host and clients of the network modes in one process: every machine is a platform user, and a
// frame steps each machine with its user current. The clock is the test's own.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "net/KelvNetContext.h"
#include "net/KelvNetMode.h"
#include "net/KelvNetNode.h"
#include "net/KelvNetNodeProc.h"
#include "net/KelvNetPacket.h"
#include "net/KelvNetTCPSpool.h"
#include "net/KelvSteamNetSocket.h"
#include "steam/networking.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

namespace kelvsim {

using namespace KELV;

// Virtual milliseconds that all machines of the process read through Now. Being inline, the
// variable is one object however many sources include this header.
inline uint32_t g_nNowMs = 1000;
inline uint32_t Now() { return g_nNowMs; }

// Clients follow the host's id directly, so client 0 is kHost + 1 and no client shares the host's
// user.
constexpr uint64_t kHost = 0x0110000100000100ull;
inline uint64_t ClientUser(int i) { return kHost + 1 + uint64_t(i); }

// The platform keeps one current user for the process, so a call into a machine must be preceded
// by SetUserId for that machine. The frame methods do this themselves; a test that calls host or
// clients directly has to do it first.
struct Session {
  std::unique_ptr<CKelvSteamNetModeNetworkServer> host;
  std::vector<std::unique_ptr<CKelvSteamNetModeNetworkClient>> clients;
  std::vector<bool> silent;
  bool bHostSilent = false;
  uint32_t nStepMs = 100;

  // Leftovers of an earlier test are cleared and the clock is installed before the first mode
  // exists, as the modes may already use both while they initialize.
  explicit Session(int nClients) {
    steamsim::ResetP2P();
    KelvNetResetContexts();
    g_nNowMs = 1000;
    KelvSetTickSource(Now);
    steamsim::SetUserId(kHost);
    host = std::make_unique<CKelvSteamNetModeNetworkServer>();
    host->Initialize(kHost);
    for (int i = 0; i < nClients; ++i) {
      steamsim::SetUserId(ClientUser(i));
      clients.push_back(std::make_unique<CKelvSteamNetModeNetworkClient>());
      clients.back()->Initialize(kHost, 100u + uint32_t(i), 200u + uint32_t(i));
      silent.push_back(false);
    }
  }
  // Each mode is destroyed with its own user current, the clients before the host. The clock stays
  // installed until the last one is gone.
  ~Session() {
    for (size_t i = 0; i < clients.size(); ++i) {
      steamsim::SetUserId(ClientUser(int(i)));
      clients[i].reset();
    }
    steamsim::SetUserId(kHost);
    host.reset();
    KelvSetTickSource(nullptr);
    steamsim::ResetP2P();
  }

  void HostFrame() {
    steamsim::SetUserId(kHost);
    host->RunModule();
    host->PreProc();
    host->PostProc();
  }
  void ClientFrame(int i) {
    steamsim::SetUserId(ClientUser(i));
    clients[size_t(i)]->RunModule();
    clients[size_t(i)]->PreProc();
    clients[size_t(i)]->PostProc();
  }
  void Frame() {
    // Time moves before anybody steps, so all machines of a frame see the same time. The host goes
    // first, so what a client sends in this frame reaches it in the next frame at the earliest.
    g_nNowMs += nStepMs;
    if (!bHostSilent) HostFrame();
    for (size_t i = 0; i < clients.size(); ++i)
      if (!silent[i]) ClientFrame(int(i));
  }
  void Frames(int n) {
    for (int k = 0; k < n; ++k) Frame();
  }
  // Bit 0 of the status marks a ready client. With no clients this is true at once.
  bool AllReady() const {
    for (const auto& c : clients)
      if ((c->GetStatus() & 1) == 0) return false;
    return true;
  }
  // Runs until every client is ready; false after the limit.
  bool JoinAll(int nLimit = 200) {
    for (int k = 0; k < nLimit; ++k) {
      Frame();
      // Both views must agree: the clients' own status and the host's player count. At the default
      // step the limit of 200 frames is 20 virtual seconds.
      if (AllReady() && host->Players().GetCount() == int32_t(clients.size())) return true;
    }
    return false;
  }
  CKelvNetModuleClient* ClientModule(int i) const { return clients[size_t(i)]->GetClient()->GetModule(); }
  CKelvNetModuleServer* HostModule() const { return host->GetServer()->GetModule(); }
  uint16_t ClientId(int i) const {
    // 0xFFFF remains when the client has no node id to write.
    uint16_t n = 0xFFFF;
    clients[size_t(i)]->GetMyNodeId(&n);
    return n;
  }
};

// A packet built as user nFrom and handed to the platform as is (framed for a stream channel).
inline void SendRaw(uint64_t nFrom, uint64_t nTo, int nChannel, bool bStream, uint8_t nCommand, uint8_t nPhase,
                    uint16_t nSubject, uint16_t nLink, uint8_t nType, uint16_t nParam, const void* pPayload,
                    uint32_t nLength) {
  // The sender stays the current user after the call, so a caller must select the receiver again
  // before stepping it.
  steamsim::SetUserId(nFrom);
  CKelvSteamNetPacket p;
  p.Build(0, nCommand, nPhase, nSubject, nLink, nType, nParam, pPayload, nLength, bStream ? 1 : 0);
  std::vector<uint8_t> bytes;
  if (bStream) {
    // The stream prefix is the packet's length, low byte first and without the prefix itself: a
    // packet of 300 bytes gets 0x2C 0x01.
    bytes.push_back(uint8_t(p.GetByteCount()));
    bytes.push_back(uint8_t(p.GetByteCount() >> 8));
  }
  bytes.insert(bytes.end(), p.GetBytes(), p.GetBytes() + p.GetByteCount());
  SteamNetworking()->SendP2PPacket(nTo, bytes.data(), uint32_t(bytes.size()),
                                   bStream ? k_EP2PSendReliable : k_EP2PSendUnreliable, nChannel);
}

}  // namespace kelvsim
