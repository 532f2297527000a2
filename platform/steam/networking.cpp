#include "steam/networking.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <tuple>
#include <thread>
#include <set>
#include <utility>
#include <vector>

#include "steam/content.h"
#include "steam/hub_client.h"
#include "steam/hub_protocol.h"
#include "steam/lobby_table.h"
#include "steam/matchmaking.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_networking.h"
#include "win32/detail.h"
#include "win32/sim.h"

namespace {

constexpr uint32_t kMaxMessage = steamhub::kMaxMessage;

struct Session {
  bool bAccepted = false;
  bool bLost = false;
};

std::mutex g_lock;
std::map<std::pair<uint64_t, uint64_t>, Session> g_sessions;     // (local user, remote user)
std::vector<std::pair<uint64_t, uint64_t>> g_requests;           // (recipient, sender)
uint32_t g_nLoss = 0, g_nDuplicate = 0, g_nDelayMs = 0, g_nRandom = 1;

// Mail waiting for a user is bounded as the platform's own queues are: per sender and channel, per
// sender over all channels, and per recipient over all senders, each by what the mail really
// holds (the bodies, a message's own record and a channel's queue); a sender also has mail on a
// bounded number of channels. What does not fit is dropped at once (nothing of it is kept),
// counted per sender and logged (a sender's first drop, then at every power of two).
constexpr uint64_t kMailOverhead = 64;           // bytes a message costs besides its body
constexpr uint64_t kMailChannelOverhead = 1024;  // bytes a sender's channel with mail costs
constexpr uint32_t kMailChannelsPerSender = 64;
constexpr uint64_t kMailBytesPerChannel = 4ull << 20;
constexpr uint32_t kMailMessagesPerChannel = 32768;
constexpr uint64_t kMailBytesPerSender = 16ull << 20;
constexpr uint64_t kMailBytesPerRecipient = 64ull << 20;

struct ChannelUse {
  uint64_t nBytes = 0;  // the messages' costs
  uint32_t nMessages = 0;
};
struct SenderUse {
  uint64_t nBytes = 0;  // the messages' and the channels' costs
  uint32_t nChannels = 0;
  uint64_t nDropped = 0;
};
std::map<std::tuple<uint64_t, int, uint64_t>, ChannelUse> g_mailByChannel;  // (recipient, channel, sender)
std::map<std::pair<uint64_t, uint64_t>, SenderUse> g_mailBySender;         // (recipient, sender)
std::map<uint64_t, uint64_t> g_mailByRecipient;                            // bytes
std::map<uint64_t, uint64_t> g_droppedByRecipient;

// Where a waiting message is counted: its entries stay while it waits (each holds its cost).
struct MailAccount {
  decltype(g_mailByChannel)::iterator itChannel;
  decltype(g_mailBySender)::iterator itSender;
  decltype(g_mailByRecipient)::iterator itRecipient;
};

struct Message {
  uint64_t uSender;
  uint64_t nDueMs;
  std::vector<uint8_t> bytes;
  MailAccount account;
  // On a shared simulated clock: the sender's step it was sent in; it is read once this process
  // has ended that step (0: at once).
  uint64_t uStep = 0;
};

std::map<std::pair<uint64_t, int>, std::deque<Message>> g_mail;  // (recipient, channel)

// How many messages wait, by a hash of (recipient, channel): changed under g_lock, read without
// it, so that asking an empty channel takes no lock. Channels that share a slot share its count
// (they are then asked under the lock); a slot reads 0 only when none of its channels has mail.
constexpr size_t kWaitingSlots = 1024;
std::atomic<uint32_t> g_anWaiting[kWaitingSlots];

std::atomic<uint32_t>& WaitingSlot(uint64_t uUser, int nChannel) {
  uint64_t h = (uUser ^ (uint64_t(uint32_t(nChannel)) << 40)) * 0x9E3779B97F4A7C15ull;
  return g_anWaiting[(h >> 40) % kWaitingSlots];
}

void NoteWaitingLocked(uint64_t uUser, int nChannel, int64_t nDelta) {
  std::atomic<uint32_t>& slot = WaitingSlot(uUser, nChannel);
  const uint32_t n = slot.load(std::memory_order_relaxed);
  slot.store(nDelta < 0 && uint64_t(-nDelta) > n ? 0u : uint32_t(n + nDelta), std::memory_order_release);
}

// False only when no message waits for the user on the channel (no lock taken).
bool MayHaveMail(uint64_t uUser, int nChannel) {
  return WaitingSlot(uUser, nChannel).load(std::memory_order_acquire) != 0;
}

// Mail put in its channel's queue, counted in its slot.
void PostMailLocked(uint64_t uTo, int nChannel, Message&& m) {
  g_mail[{uTo, nChannel}].push_back(std::move(m));
  NoteWaitingLocked(uTo, nChannel, 1);
}

uint64_t MailCost(size_t nSize) { return uint64_t(nSize) + kMailOverhead; }

// Bodies of read messages are kept for the next ones (a frame reads and sends them by the
// hundred): at most kSpareBodies, none larger than kSpareBodyBytes.
constexpr size_t kSpareBodies = 512;
constexpr size_t kSpareBodyBytes = 2048;
std::vector<std::vector<uint8_t>> g_spareBodies;  // under g_lock

void KeepBodyLocked(std::vector<uint8_t>&& body) {
  if (g_spareBodies.size() >= kSpareBodies || body.capacity() > kSpareBodyBytes) return;
  body.clear();
  g_spareBodies.push_back(std::move(body));
}

// A body of nSize bytes, a kept one when there is one.
std::vector<uint8_t> TakeBodyLocked(const uint8_t* p, size_t nSize) {
  std::vector<uint8_t> v;
  if (!g_spareBodies.empty()) {
    v = std::move(g_spareBodies.back());
    g_spareBodies.pop_back();
  }
  v.assign(p, p + nSize);
  return v;
}

// Whether a message of nSize bytes from uFrom fits the mail of uTo on nChannel; counts it if so,
// and tells where.
bool AdmitMailLocked(uint64_t uTo, int nChannel, uint64_t uFrom, size_t nSize, MailAccount* pAccount) {
  auto itChannel = g_mailByChannel.find({uTo, nChannel, uFrom});
  const bool bNewChannel = itChannel == g_mailByChannel.end();
  const ChannelUse channel = bNewChannel ? ChannelUse{} : itChannel->second;
  const auto itSender = g_mailBySender.try_emplace({uTo, uFrom}).first;
  const auto itRecipient = g_mailByRecipient.try_emplace(uTo, 0).first;
  SenderUse& sender = itSender->second;
  uint64_t& nRecipient = itRecipient->second;
  const uint64_t nCost = MailCost(nSize);
  const uint64_t nTotal = nCost + (bNewChannel ? kMailChannelOverhead : 0);
  const char* pszFull = bNewChannel && sender.nChannels >= kMailChannelsPerSender ? "the sender's channels'"
                        : channel.nBytes + nCost > kMailBytesPerChannel || channel.nMessages >= kMailMessagesPerChannel
                            ? "the sender's channel"
                        : sender.nBytes + nTotal > kMailBytesPerSender   ? "the sender's"
                        : nRecipient + nTotal > kMailBytesPerRecipient ? "the recipient's"
                                                                        : nullptr;
  if (pszFull == nullptr) {
    if (bNewChannel) itChannel = g_mailByChannel.try_emplace({uTo, nChannel, uFrom}).first;
    ChannelUse& use = itChannel->second;
    *pAccount = MailAccount{itChannel, itSender, itRecipient};
    use.nBytes += nCost;
    ++use.nMessages;
    if (bNewChannel) ++sender.nChannels;
    sender.nBytes += nTotal;
    nRecipient += nTotal;
    return true;
  }
  if (nRecipient == 0) g_mailByRecipient.erase(itRecipient);
  ++sender.nDropped;
  ++g_droppedByRecipient[uTo];
  if ((sender.nDropped & (sender.nDropped - 1)) == 0)
    std::fprintf(stderr, "[steam] mail for %llu on channel %d from %llu dropped: %s mail is full (%llu dropped)\n",
                 static_cast<unsigned long long>(uTo), nChannel, static_cast<unsigned long long>(uFrom),
                 pszFull, static_cast<unsigned long long>(sender.nDropped));
  return false;
}

uint64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u;
}

uint32_t NextPerMille() {
  g_nRandom = g_nRandom * 1103515245u + 12345u;
  return (g_nRandom >> 16) % 1000u;
}

uint64_t CurrentUser() { return SteamUser()->GetSteamID(); }

// Uncounts a waiting message where it was counted (its entries are there while it waits).
void ReleaseMailLocked(const Message& m) {
  uint64_t nCost = MailCost(m.bytes.size());
  const auto it = m.account.itChannel;
  const auto itSender = m.account.itSender;
  const auto itRecipient = m.account.itRecipient;
  it->second.nBytes -= std::min(it->second.nBytes, nCost);
  if (it->second.nMessages > 0) --it->second.nMessages;
  if (it->second.nMessages == 0) {
    g_mailByChannel.erase(it);
    nCost += kMailChannelOverhead;
    if (itSender->second.nChannels > 0) --itSender->second.nChannels;
  }
  itSender->second.nBytes -= std::min(itSender->second.nBytes, nCost);
  if (itSender->second.nBytes == 0 && itSender->second.nDropped == 0) g_mailBySender.erase(itSender);
  itRecipient->second -= std::min(itRecipient->second, nCost);
  if (itRecipient->second == 0) g_mailByRecipient.erase(itRecipient);
}

// Drops the recipient's whole mail and its counts.
void ClearMailLocked(uint64_t uUser) {
  for (auto it = g_mail.begin(); it != g_mail.end();) {
    if (it->first.first == uUser) {
      NoteWaitingLocked(uUser, it->first.second, -int64_t(it->second.size()));
      it = g_mail.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = g_mailByChannel.begin(); it != g_mailByChannel.end();) {
    if (std::get<0>(it->first) == uUser) it = g_mailByChannel.erase(it);
    else ++it;
  }
  for (auto it = g_mailBySender.begin(); it != g_mailBySender.end();) {
    if (it->first.first == uUser) it = g_mailBySender.erase(it);
    else ++it;
  }
  g_mailByRecipient.erase(uUser);
}

// The first message of the queue that is due (mail sent without a delay always is: the clock
// is read only when the first message was delayed).
// Mail of a later step of the shared clock than this process has ended waits for that step's end
// (a message and those behind it from the same sender).
inline std::deque<Message>::iterator FirstDue(std::deque<Message>& q) {
  if (q.empty() || (q.front().nDueMs == 0 && q.front().uStep == 0)) return q.begin();
  uint64_t nNow = 0;
  const uint64_t uEnded = win32sim::GetSharedClockStep();
  return std::find_if(q.begin(), q.end(), [&](const Message& m) {
    if (m.uStep != 0 && uEnded != 0 && m.uStep > uEnded) return false;
    if (m.nDueMs == 0) return true;
    if (nNow == 0) nNow = NowMs();
    return m.nDueMs <= nNow;
  });
}

void MarkLostLocked(uint64_t uUser) {
  for (auto& [key, st] : g_sessions)
    if (key.second == uUser) st.bLost = true;
  ClearMailLocked(uUser);
}

void NoteRequestLocked(uint64_t uTo, uint64_t uFrom) {
  auto it = g_sessions.find({uTo, uFrom});
  if (it != g_sessions.end() && it->second.bAccepted) return;
  if (std::find(g_requests.begin(), g_requests.end(), std::make_pair(uTo, uFrom)) == g_requests.end()) {
    g_requests.emplace_back(uTo, uFrom);
    const P2PSessionRequest_t r{uFrom};
    steamsim::PostCallback(uTo, P2PSessionRequest_t::k_iCallback, &r, sizeof(r));
  }
}

// The connection to the loopback hub (ORV_STEAM_HUB=port): this process's user talks to users
// of other processes through it. Opened on first use, closed at exit. The setting is read once
// and again after a reset of the stand-in's mail or in a forked child (a child points it at
// its hub before its first call); a new value is then tried, a value already tried is not.
struct Hub {
  std::mutex lock;
  int nTriedPort = -1;  // the port last tried
  int fd = -1;
  uint64_t uUser = 0;
  std::thread reader;
  // Whether the setting was read since the last reset, and the answer it gave: every call of
  // the platform asks, so a settled answer is read without the lock.
  std::atomic<bool> bSettled{false};
  std::atomic<uint64_t> uSettledUser{0};
};
Hub* g_pHub = new Hub;  // never freed: the reader may run until exit

// Answers to lobby calls by sequence, kept only for calls still waiting; bHubGone once the
// reader stopped.
struct Answers {
  std::mutex lock;
  std::condition_variable cv;
  std::set<uint32_t> waiting;
  std::map<uint32_t, std::vector<uint8_t>> byCall;
  uint32_t nNext = 1;
  bool bHubGone = false;
};
Answers* g_pAnswers = new Answers;  // never freed, as the hub

uint64_t Get64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
  return v;
}
void Put(std::vector<uint8_t>& v, uint64_t n, int nBytes) {
  for (int i = 0; i < nBytes; ++i) v.push_back(uint8_t(n >> (8 * i)));
}

bool SendAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

bool RecvAll(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    const ssize_t k = recv(fd, p, n, 0);
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void HubReaderLoop(int fd) {
  std::vector<uint8_t> body;
  for (;;) {
    uint8_t abLen[4];
    if (!RecvAll(fd, abLen, 4)) return;
    const uint32_t n = Get32(abLen);
    if (n == 0 || n > steamhub::kMaxFrame) return;
    // A message's header first: its payload is read from the socket straight into the mail it
    // becomes (one copy of its bytes on the way in).
    uint8_t abHead[steamhub::kMessageHeader];
    const uint32_t nHead = std::min(n, steamhub::kMessageHeader);
    if (!RecvAll(fd, abHead, nHead)) return;
    if (abHead[0] == steamhub::kMessage && n >= steamhub::kMessageHeader &&
        n - steamhub::kMessageHeader <= kMaxMessage) {
      std::vector<uint8_t> payload(n - steamhub::kMessageHeader);
      if (!payload.empty() && !RecvAll(fd, payload.data(), payload.size())) return;
      const uint64_t uTo = Get64(&abHead[1]), uFrom = Get64(&abHead[9]);
      const int nChannel = int(Get32(&abHead[17]));
      std::lock_guard<std::mutex> lock(g_lock);
      NoteRequestLocked(uTo, uFrom);
      MailAccount account;
      if (AdmitMailLocked(uTo, nChannel, uFrom, uint32_t(payload.size()), &account))
        PostMailLocked(uTo, nChannel,
                       Message{uFrom, 0, std::move(payload), account, win32detail::SharedClockMailStep(uFrom)});
      continue;
    }
    body.assign(abHead, abHead + nHead);
    body.resize(n);
    if (n > nHead && !RecvAll(fd, body.data() + nHead, n - nHead)) return;
    if (body[0] == steamhub::kLobbyReply && n >= 5) {
      Answers& a = *g_pAnswers;
      std::lock_guard<std::mutex> lock(a.lock);
      const uint32_t nSeq = Get32(&body[1]);
      if (a.waiting.count(nSeq) == 0) continue;  // late or never asked for
      a.byCall[nSeq].assign(body.begin() + 5, body.end());
      a.cv.notify_all();
      continue;
    }
    if (body[0] == steamhub::kLobbyNotice && n == 1 + 8 + 8 + 8 + 4) {
      const uint64_t uTo = Get64(&body[1]);
      if (Get32(&body[25]) == steamlobby::kInvited) {
        steamsim::ReceiveInvitation(uTo, Get64(&body[9]), Get64(&body[17]));
        continue;
      }
      const LobbyChatUpdate_t u{Get64(&body[9]), Get64(&body[17]), Get64(&body[17]), Get32(&body[25])};
      steamsim::PostCallback(uTo, LobbyChatUpdate_t::k_iCallback, &u, sizeof(u));
      continue;
    }
    if (body[0] == steamhub::kStepMark && n == steamhub::kStepMarkBody) {
      // After every message its sender sent before it (the hub keeps their order).
      win32detail::SharedClockMarkCame(Get64(&body[9]), Get64(&body[17]));
      continue;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    if (body[0] == steamhub::kLost && n == 9) {
      MarkLostLocked(Get64(&body[1]));
    }
  }
}

void HubReader(int fd) {
  HubReaderLoop(fd);
  // No more mail comes: the shared clock no longer waits for this process's marks.
  win32detail::SetSharedClockMailLink(0, nullptr);
  Answers& a = *g_pAnswers;
  std::lock_guard<std::mutex> lock(a.lock);
  a.bHubGone = true;
  a.cv.notify_all();
}

void StopHub() {
  Hub& h = *g_pHub;
  std::lock_guard<std::mutex> lock(h.lock);
  if (h.fd < 0) return;
  win32detail::SetSharedClockMailLink(0, nullptr);
  shutdown(h.fd, SHUT_RDWR);
  if (h.reader.joinable()) h.reader.join();
  close(h.fd);
  h.fd = -1;
  h.uSettledUser.store(0, std::memory_order_relaxed);
}

// The mark of a step's end on the shared clock, to a user of another process, down the hub
// connection after the mail sent before it.
void SendStepMark(uint64_t uTo, uint64_t uStep) {
  Hub& h = *g_pHub;
  std::lock_guard<std::mutex> lock(h.lock);
  if (h.fd < 0) return;
  std::vector<uint8_t> f;
  Put(f, steamhub::kStepMarkBody, 4);
  f.push_back(steamhub::kStepMark);
  Put(f, uTo, 8);
  Put(f, h.uUser, 8);
  Put(f, uStep, 8);
  SendAll(h.fd, f.data(), f.size());
}

// The hub's user when this process is connected to a hub, else 0.
[[gnu::noinline]] uint64_t SettleHub(uint64_t uSelf) {
  Hub& h = *g_pHub;
  std::lock_guard<std::mutex> lock(h.lock);
  const char* psz = std::getenv("ORV_STEAM_HUB");
  const int nPort = psz != nullptr ? std::atoi(psz) : 0;
  if (h.fd < 0 && nPort != h.nTriedPort) {
    h.nTriedPort = nPort;
    if (nPort > 0 && nPort < 65536) {
      const int fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(uint16_t(nPort));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0) {
        // Each frame goes out as it is written: mail is small and waited for within a frame.
        int nOne = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne));
        std::vector<uint8_t> f;
        Put(f, 9, 4);
        f.push_back(steamhub::kHello);
        Put(f, uSelf, 8);
        if (SendAll(fd, f.data(), f.size())) {
          h.fd = fd;
          h.uUser = uSelf;
          h.reader = std::thread(HubReader, fd);
          std::atexit(StopHub);
          win32detail::SetSharedClockMailLink(uSelf, SendStepMark);
        } else {
          close(fd);
        }
      } else if (fd >= 0) {
        close(fd);
      }
    }
  }
  const uint64_t uUser = h.fd >= 0 ? h.uUser : 0;
  h.uSettledUser.store(uUser, std::memory_order_relaxed);
  h.bSettled.store(true, std::memory_order_release);
  return uUser;
}

uint64_t HubUser(uint64_t uSelf) {
  const Hub& h = *g_pHub;
  if (h.bSettled.load(std::memory_order_acquire)) return h.uSettledUser.load(std::memory_order_relaxed);
  return SettleHub(uSelf);
}

// The setting is read again at the next call.
void UnsettleHub() { g_pHub->bSettled.store(false, std::memory_order_release); }

const bool g_bForkWatched = [] {
  pthread_atfork(nullptr, nullptr, UnsettleHub);
  return true;
}();

bool HubSend(uint64_t uTo, uint64_t uFrom, int nChannel, int nType, const uint8_t* p, uint32_t n, int nCopies) {
  std::vector<uint8_t> f;
  Put(f, steamhub::kMessageHeader + n, 4);
  f.push_back(steamhub::kMessage);
  Put(f, uTo, 8);
  Put(f, uFrom, 8);
  Put(f, uint32_t(nChannel), 4);
  f.push_back(uint8_t(nType));
  f.insert(f.end(), p, p + n);
  Hub& h = *g_pHub;
  std::lock_guard<std::mutex> lock(h.lock);
  if (h.fd < 0) return false;
  for (int i = 0; i < nCopies; ++i)
    if (!SendAll(h.fd, f.data(), f.size())) return false;
  return true;
}

class CSteamNetworkingSim : public ISteamNetworking {
public:
  bool SendP2PPacket(uint64_t uRemote, const void* pData, uint32_t nSize, EP2PSend eType, int nChannel) override {
    if (uRemote == 0 || nSize > kMaxMessage || (pData == nullptr && nSize > 0)) return false;
    const uint64_t uSelf = CurrentUser();
    const uint64_t uHubUser = HubUser(uSelf);
    std::unique_lock<std::mutex> lock(g_lock);
    Session& mine = g_sessions[{uSelf, uRemote}];
    if (mine.bLost) return false;
    mine.bAccepted = true;  // sending opens the session from this side
    const bool bRemote = uHubUser != 0 && uRemote != uHubUser;
    if (!bRemote) NoteRequestLocked(uRemote, uSelf);
    const bool bReliable = eType == k_EP2PSendReliable || eType == k_EP2PSendReliableWithBuffering;
    int nCopies = 1;
    uint64_t nDue = 0;
    if (!bReliable) {
      if (g_nLoss > 0 && NextPerMille() < g_nLoss) return true;  // lost on the way
      if (g_nDuplicate > 0 && NextPerMille() < g_nDuplicate) nCopies = 2;
      if (g_nDelayMs > 0) nDue = NowMs() + g_nDelayMs;
    }
    const uint8_t* p = static_cast<const uint8_t*>(pData);
    if (bRemote) {
      lock.unlock();
      // Delay is not carried across processes; loss and duplication are.
      return HubSend(uRemote, uSelf, nChannel, int(eType), p, nSize, nCopies);
    }
    for (int i = 0; i < nCopies; ++i) {
      MailAccount account;
      if (!AdmitMailLocked(uRemote, nChannel, uSelf, nSize, &account)) break;  // sent, and dropped on arrival
      PostMailLocked(uRemote, nChannel, Message{uSelf, nDue, TakeBodyLocked(p, nSize), account});
    }
    return true;
  }

  bool IsP2PPacketAvailable(uint32_t* pnSize, int nChannel) override {
    const uint64_t uSelf = CurrentUser();
    HubUser(uSelf);
    if (!MayHaveMail(uSelf, nChannel)) return false;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_mail.find({uSelf, nChannel});
    if (it == g_mail.end()) return false;
    auto m = FirstDue(it->second);
    if (m == it->second.end()) return false;
    if (pnSize != nullptr) *pnSize = uint32_t(m->bytes.size());
    return true;
  }

  bool ReadP2PPacket(void* pDest, uint32_t nCapacity, uint32_t* pnSize, uint64_t* puRemote, int nChannel) override {
    const uint64_t uSelf = CurrentUser();
    HubUser(uSelf);
    if (!MayHaveMail(uSelf, nChannel)) return false;
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_mail.find({uSelf, nChannel});
    if (it == g_mail.end()) return false;
    auto m = FirstDue(it->second);
    if (m == it->second.end()) return false;
    const uint32_t nSize = uint32_t(m->bytes.size());
    const uint32_t nCopy = std::min(nSize, nCapacity);
    if (nCopy > 0 && pDest != nullptr) std::memcpy(pDest, m->bytes.data(), nCopy);
    if (pnSize != nullptr) *pnSize = nSize;
    if (puRemote != nullptr) *puRemote = m->uSender;
    ReleaseMailLocked(*m);
    KeepBodyLocked(std::move(m->bytes));
    // Mail is almost always read from the front of its queue.
    if (m == it->second.begin()) it->second.pop_front();
    else it->second.erase(m);
    NoteWaitingLocked(uSelf, nChannel, -1);
    if (it->second.empty()) g_mail.erase(it);
    return true;
  }

  bool AcceptP2PSessionWithUser(uint64_t uRemote) override {
    const uint64_t uSelf = CurrentUser();
    std::lock_guard<std::mutex> lock(g_lock);
    g_sessions[{uSelf, uRemote}].bAccepted = true;
    g_requests.erase(std::remove(g_requests.begin(), g_requests.end(), std::make_pair(uSelf, uRemote)),
                     g_requests.end());
    return true;
  }

  bool CloseP2PSessionWithUser(uint64_t uRemote) override {
    const uint64_t uSelf = CurrentUser();
    std::lock_guard<std::mutex> lock(g_lock);
    const bool bHad = g_sessions.erase({uSelf, uRemote}) > 0;
    for (auto it = g_mail.lower_bound({uSelf, INT32_MIN}); it != g_mail.end() && it->first.first == uSelf;) {
      std::deque<Message>& q = it->second;
      const size_t nBefore = q.size();
      q.erase(std::remove_if(q.begin(), q.end(),
                             [&](const Message& m) {
                               if (m.uSender != uRemote) return false;
                               ReleaseMailLocked(m);
                               return true;
                             }),
              q.end());
      NoteWaitingLocked(uSelf, it->first.second, -int64_t(nBefore - q.size()));
      it = q.empty() ? g_mail.erase(it) : std::next(it);
    }
    g_requests.erase(std::remove(g_requests.begin(), g_requests.end(), std::make_pair(uSelf, uRemote)),
                     g_requests.end());
    return bHad;
  }

  bool GetP2PSessionState(uint64_t uRemote, P2PSessionState_t* pState) override {
    const uint64_t uSelf = CurrentUser();
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_sessions.find({uSelf, uRemote});
    if (it == g_sessions.end()) return false;
    if (pState != nullptr) {
      std::memset(pState, 0, sizeof(*pState));
      pState->m_bConnectionActive = it->second.bLost ? 0 : 1;
      pState->m_eP2PSessionError = it->second.bLost ? k_EP2PSessionErrorTimeout : k_EP2PSessionErrorNone;
    }
    return true;
  }
};

CSteamNetworkingSim g_networking;

}  // namespace

ISteamNetworking* SteamNetworking() { return &g_networking; }

namespace steamhubclient {

uint64_t User(uint64_t uSelf) { return HubUser(uSelf); }

bool LobbyCall(const std::vector<uint8_t>& call, std::vector<uint8_t>* pAnswer) {
  Answers& a = *g_pAnswers;
  uint32_t nSeq = 0;
  {
    std::lock_guard<std::mutex> lock(a.lock);
    if (a.bHubGone) return false;
    nSeq = a.nNext++;
    a.waiting.insert(nSeq);
  }
  std::vector<uint8_t> f;
  Put(f, 1 + 4 + call.size(), 4);
  f.push_back(steamhub::kLobbyCall);
  Put(f, nSeq, 4);
  f.insert(f.end(), call.begin(), call.end());
  {
    Hub& h = *g_pHub;
    std::lock_guard<std::mutex> lock(h.lock);
    if (h.fd < 0 || !SendAll(h.fd, f.data(), f.size())) {
      std::lock_guard<std::mutex> answers(a.lock);
      a.waiting.erase(nSeq);
      return false;
    }
  }
  std::unique_lock<std::mutex> lock(a.lock);
  const bool bAnswered = a.cv.wait_for(lock, std::chrono::seconds(3),
                                       [&] { return a.bHubGone || a.byCall.count(nSeq) != 0; });
  a.waiting.erase(nSeq);
  auto it = a.byCall.find(nSeq);
  if (!bAnswered || it == a.byCall.end()) return false;
  *pAnswer = std::move(it->second);
  a.byCall.erase(it);
  return true;
}

}  // namespace steamhubclient

namespace steamsim {

void ResetP2P() {
  UnsettleHub();
  std::lock_guard<std::mutex> lock(g_lock);
  g_mail.clear();
  for (std::atomic<uint32_t>& n : g_anWaiting) n.store(0, std::memory_order_relaxed);
  g_mailByChannel.clear();
  g_mailBySender.clear();
  g_mailByRecipient.clear();
  g_droppedByRecipient.clear();
  g_spareBodies.clear();
  g_spareBodies.shrink_to_fit();
  g_sessions.clear();
  g_requests.clear();
  g_nLoss = g_nDuplicate = g_nDelayMs = 0;
  g_nRandom = 1;
}

void SetP2PUnreliable(uint32_t nLossPerMille, uint32_t nDuplicatePerMille, uint32_t nDelayMs, uint32_t nSeed) {
  std::lock_guard<std::mutex> lock(g_lock);
  g_nLoss = std::min(nLossPerMille, 1000u);
  g_nDuplicate = std::min(nDuplicatePerMille, 1000u);
  g_nDelayMs = nDelayMs;
  g_nRandom = nSeed;
}

std::vector<uint64_t> P2PSessionRequests() {
  const uint64_t uSelf = CurrentUser();
  std::lock_guard<std::mutex> lock(g_lock);
  std::vector<uint64_t> out;
  for (const auto& [uTo, uFrom] : g_requests)
    if (uTo == uSelf) out.push_back(uFrom);
  return out;
}

uint32_t P2PWaiting(uint64_t uUser, int nChannel) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_mail.find({uUser, nChannel});
  return it == g_mail.end() ? 0u : uint32_t(it->second.size());
}

uint64_t P2PMailBytes(uint64_t uUser) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_mailByRecipient.find(uUser);
  return it == g_mailByRecipient.end() ? 0u : it->second;
}

uint64_t P2PDropped(uint64_t uUser) {
  std::lock_guard<std::mutex> lock(g_lock);
  auto it = g_droppedByRecipient.find(uUser);
  return it == g_droppedByRecipient.end() ? 0u : it->second;
}

void P2PUserLost(uint64_t uUser) {
  std::lock_guard<std::mutex> lock(g_lock);
  MarkLostLocked(uUser);
}

void ReadHubFrames(int fd) { HubReaderLoop(fd); }

}  // namespace steamsim
