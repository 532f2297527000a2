// The forger as a member: it joins the room through the session library like any member, then
// sends, on its own link, records and game messages that are not its to send. It prints
// "member N" once joined and "forged N: WHAT" for each forgery, then steps its session until it
// is stopped.
#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "HubFacade.h"
#include "net/KelvNetMessage.h"
#include "net/KelvNetMode.h"
#include "net/KelvRoomParam.h"
#include "online/packets/PacketCatalogue.h"
#include "steam/steam_api.h"

namespace {

using namespace KELV;
using hubtest::Core;
using hubtest::Frame;
using hubtest::Within;

volatile sig_atomic_t g_bStop = 0;
void OnStop(int) { g_bStop = 1; }

bool Join(CKelvSteamNetwork2* p) {
  CKelvSearchCriteria c;
  bool bFound = false;
  for (int n = 0; n < 20 && !bFound; ++n) {
    if (!p->StartSearch(c)) return false;
    if (!Within(p, 15000, [&] {
          p->UpdateSearch();
          return p->GetSearchResult() != 0;
        }))
      return false;
    bFound = p->GetSearchResult() == 1 && p->GetSearchResultCount() > 0;
    if (!bFound) {
      p->CloseSearch();
      Within(p, 200, [] { return false; });
    }
  }
  if (!bFound) return false;
  p->StopSearch(0);
  if (!p->StartJoin()) return false;
  if (!Within(p, 30000, [&] {
        p->UpdateJoin();
        return p->GetJoinResult() != 0;
      }) ||
      p->GetJoinResult() != 1)
    return false;
  p->CreateRoomState();
  p->CloseSearch();
  CKelvSteamRoomParam& room = Core(p)->SteamRoom();
  return Within(p, 20000, [&] {
    const CKelvSteamRoomMember* pOwn = room.Slot(room.m_nOwnIndex);
    const CKelvSteamRoomMember* pHost = room.Slot(room.m_nHostIndex);
    return pOwn != nullptr && pHost != nullptr && pOwn->m_nStatus == 16 && pHost->m_nStatus == 16;
  });
}

// A game message of the type: the type word, then the member number at byte 4 (or nothing).
std::vector<uint8_t> Game(int32_t nType, int32_t nLength, int32_t nMember) {
  std::vector<uint8_t> m(size_t(nLength), 0);
  KelvPut32(m.data(), uint32_t(nType));
  if (nMember >= 0 && nLength >= 8) {
    if (nType == 1 || nType == 4) m[4] = uint8_t(nMember);
    else KelvPut32(m.data() + 4, uint32_t(nMember));
  }
  return m;
}

// A record to the host on this member's link, with the payload as given.
bool SendRecord(CKelvSteamNetwork2* p, uint8_t nKind, const std::vector<uint8_t>& payload) {
  if (payload.size() > size_t(kMaxPayload)) return false;
  std::memcpy(p->GetCore()->GetSendPayload(), payload.data(), payload.size());
  return Core(p)->SendToHost(nKind);
}

// User data (kind 39) naming a user, carrying a game message.
std::vector<uint8_t> UserData(uint64_t uUser, const std::vector<uint8_t>& m) {
  std::vector<uint8_t> v(10 + m.size(), 0);
  KelvPut64(v.data(), uUser);
  KelvPut16(v.data() + 8, uint16_t(m.size()));
  std::memcpy(v.data() + 10, m.data(), m.size());
  return v;
}

// The facade is destroyed on every way out.
struct SFacadeDestroy {
  void operator()(CKelvSteamNetwork2* q) const { CKelvSteamNetwork2::Destroy(q); }
};
using FacadePtr = std::unique_ptr<CKelvSteamNetwork2, SFacadeDestroy>;

// A facade of the user on the hub of the port, in the room; null (with its line) when either fails.
FacadePtr JoinedFacade(int nPort, uint64_t uOwn) {
  char szPort[16];
  std::snprintf(szPort, sizeof szPort, "%d", nPort);
  setenv("ORV_STEAM_HUB", szPort, 1);
  FacadePtr p(hubtest::MakeFacade(uOwn));
  if (p && !Join(p.get())) {
    std::fprintf(stderr, "p2phub_forger: the room was not joined\n");
    p.reset();
  }
  return p;
}

}  // namespace

int RunForgerMember(int nPort, uint64_t uOwn, uint64_t uMember) {
  const FacadePtr owner = JoinedFacade(nPort, uOwn);
  if (!owner) return 1;
  CKelvSteamNetwork2* p = owner.get();
  CKelvSteamRoomParam& room = Core(p)->SteamRoom();
  const int32_t nMember = room.FindByUserId(uMember);
  std::printf("member %d\n", room.m_nOwnIndex);
  std::fflush(stdout);
  if (nMember < 0) {
    std::fprintf(stderr, "p2phub_forger: no member %016llx in the room\n", static_cast<unsigned long long>(uMember));
    return 1;
  }
  signal(SIGTERM, OnStop);
  signal(SIGINT, OnStop);
  bool bSent = true;
  auto forge = [&](const char* pszWhat, const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& records) {
    for (const auto& [nKind, payload] : records) {
      bSent = SendRecord(p, nKind, payload) && bSent;
      Frame(p);
    }
    std::printf("forged %zu: %s\n", records.size(), pszWhat);
    std::fflush(stdout);
  };
  // Game messages on its own link: about the other member, host types, cut and unknown ones.
  forge("game messages about the other member",
        {{39, UserData(uOwn, Game(1, 21, nMember))}, {39, UserData(uOwn, Game(4, 33, nMember))},
         {39, UserData(uOwn, Game(16, 8, nMember))}, {39, UserData(uOwn, Game(23, 8, nMember))}});
  forge("host game messages from a member",
        {{39, UserData(uOwn, Game(2, 468, -1))}, {39, UserData(uOwn, Game(14, 8, -1))},
         {39, UserData(uOwn, Game(15, 8, -1))}, {39, UserData(uOwn, Game(22, 816, -1))}});
  forge("cut and unknown game messages", {{39, UserData(uOwn, Game(2, 100, -1))}, {39, UserData(uOwn, Game(99, 8, -1))}});
  // Records naming the other member's user on its own link.
  std::vector<uint8_t> leave(8, 0), user(24, 0);
  KelvPut64(leave.data(), uMember);
  KelvPut64(user.data(), uMember);
  forge("records naming the other member's user on its own link",
        {{35, leave}, {14, leave}, {21, user}, {39, UserData(uMember, Game(23, 8, nMember))}});
  // The same records again.
  forge("the records again", {{35, leave}, {39, UserData(uOwn, Game(23, 8, nMember))}});
  while (!g_bStop) {
    Frame(p);
    p->GetEventQueue()->Clear();
  }
  return bSent ? 0 : 1;
}

namespace {

// A mission record of the type as it travels: sender, destination, type, a zero byte, the time,
// then the payload filled with the byte given (0xFF: every float not a number, every index -1).
std::vector<uint8_t> Mission(int32_t nType, uint8_t uSender, uint8_t uFill, size_t nLength, float fTime = 1.0f) {
  std::vector<uint8_t> m(nLength, uFill);
  const uint8_t aHeader[4] = {uSender, 0xC0, uint8_t(nType), 0};
  for (size_t i = 0; i < 4 && i < nLength; ++i) m[i] = aHeader[i];
  if (nLength >= 8) std::memcpy(m.data() + 4, &fTime, sizeof fTime);
  return m;
}

}  // namespace

// The forger as a member of a room whose battle runs: it joins the room, then sends, for every
// mission packet type 1 to 51, records to the host (as the host, as the member, as itself with
// payloads out of range, cut short, grown, naming another type, at a time that is no number) and
// to the member's node (as the host, as the member, as itself, and as the host's relayed copy).
// It prints "member N" once joined and "forged N: WHAT" for each round, then steps its session
// until it is stopped.
int RunForgerBattle(int nPort, uint64_t uOwn, uint64_t uHost, uint64_t uMember) {
  const FacadePtr owner = JoinedFacade(nPort, uOwn);
  if (!owner) return 1;
  CKelvSteamNetwork2* p = owner.get();
  CKelvSteamRoomParam& room = Core(p)->SteamRoom();
  const int32_t nHost = room.FindByUserId(uHost), nMember = room.FindByUserId(uMember), nOwn = room.m_nOwnIndex;
  std::printf("member %d\n", nOwn);
  std::fflush(stdout);
  CKelvSteamNetModeNetworkClient* pMode = Core(p)->GetClientMode();
  const CKelvSteamRoomMember* pMemberSlot = nMember >= 0 ? room.Slot(nMember) : nullptr;
  if (nHost < 0 || pMemberSlot == nullptr || pMode == nullptr) {
    std::fprintf(stderr, "p2phub_forger: no host, member or link in the room\n");
    return 1;
  }
  const uint16_t nMemberNode = pMemberSlot->GetNodeRecord()->GetNodeId();
  // Two seconds of its session first, so that both know its link.
  Within(p, 2000, [] { return false; });
  signal(SIGTERM, OnStop);
  signal(SIGINT, OnStop);
  using ORV::OnlineGame::GetPacketWireSize;
  constexpr uint8_t kToHost = 1, kCopy = 2, kDirect = 7;
  const float fNan = std::nanf("");
  int32_t nFailed = 0;
  // Sends one round of records for every type, 20 ms of session frames after every 4 (so that no
  // frame of a receiver holds more than it keeps of one sender).
  auto round = [&](const char* pszWhat, auto make) {
    int32_t nSent = 0;
    for (int32_t t = 1; t <= ORV::OnlineGame::kPacketTypeCount; ++t) {
      const size_t nWire = GetPacketWireSize(t);
      if (nWire == 0) continue;
      uint8_t uKind = kToHost;
      const std::vector<uint8_t> m = make(t, nWire, &uKind);
      if (m.empty()) continue;
      const int32_t rc = uKind == kToHost ? pMode->PacketSend(m.data(), uint32_t(m.size()), 1, uKind, uint16_t(t))
                                          : pMode->PacketSendToNode(m.data(), uint32_t(m.size()), 1, nMemberNode,
                                                                    uKind, uint16_t(t));
      nFailed += rc < 0 ? 1 : 0;
      if (++nSent % 4 == 0) Within(p, 20, [] { return false; });
    }
    Frame(p);
    std::printf("forged %d: %s\n", nSent, pszWhat);
    std::fflush(stdout);
  };
  const uint8_t uHostNo = uint8_t(nHost), uMemberNo = uint8_t(nMember), uOwnNo = uint8_t(nOwn);
  round("the host's records to the host", [&](int32_t t, size_t n, uint8_t*) { return Mission(t, uHostNo, 0, n); });
  round("the member's records to the host", [&](int32_t t, size_t n, uint8_t*) { return Mission(t, uMemberNo, 0, n); });
  round("its own records out of range to the host",
        [&](int32_t t, size_t n, uint8_t*) { return Mission(t, uOwnNo, 0xFF, n); });
  round("its own records cut short to the host",
        [&](int32_t t, size_t n, uint8_t*) { return Mission(t, uOwnNo, 0, n - 4); });
  round("the member's records grown to the host",
        [&](int32_t t, size_t n, uint8_t*) { return Mission(t, uMemberNo, 0, n + 64); });
  round("records naming another type to the host", [&](int32_t t, size_t n, uint8_t*) {
    std::vector<uint8_t> m = Mission(t, uOwnNo, 0, n);
    m[2] = uint8_t(t == 1 ? 2 : t - 1);
    return m;
  });
  round("records at no time to the host",
        [&](int32_t t, size_t n, uint8_t*) { return Mission(t, uOwnNo, 0, n, fNan); });
  round("the host's records to the member", [&](int32_t t, size_t n, uint8_t* pk) {
    *pk = kDirect;
    return Mission(t, uHostNo, 0, n);
  });
  round("the host's relayed copies to the member", [&](int32_t t, size_t n, uint8_t* pk) {
    *pk = kCopy;
    return Mission(t, uHostNo, 0, n);
  });
  round("the member's own records to the member", [&](int32_t t, size_t n, uint8_t* pk) {
    *pk = kDirect;
    return Mission(t, uMemberNo, 0, n);
  });
  round("its own records out of range to the member", [&](int32_t t, size_t n, uint8_t* pk) {
    *pk = kDirect;
    return Mission(t, uOwnNo, 0xFF, n);
  });
  round("its own records cut short to the member", [&](int32_t t, size_t n, uint8_t* pk) {
    *pk = kDirect;
    return Mission(t, uOwnNo, 0, 3);
  });
  std::printf("forged all%s\n", nFailed != 0 ? " (some not sent)" : "");
  std::fflush(stdout);
  while (!g_bStop) {
    Frame(p);
    p->GetEventQueue()->Clear();
  }
  return 0;
}
