/*
 * Tests the debug data-swapper service from both ends: as a tool on a loopback socket and through
 * direct calls to its parser and dispatcher. A message is the bytes 'O' 'B', a 16-bit kind, a
 * 32-bit payload length and the payload, low byte first; small helpers build these. Most socket
 * tests start the service on a free port, connect a client and wait for the recorded connect event
 * before they send. Recorders turn the listener callbacks into text, so that whole event sequences
 * can be compared.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/debug/DataSwapperService.h"

using namespace ORV;

namespace {

using Clock = std::chrono::steady_clock;
// Reads that expect an answer wait this long at most: a guard against a hang, not a limit tested.
constexpr int kAnswerGuardMs = 120000;

// Keeps each callback as one line of text. The callbacks come from the service's thread while the
// test reads the list, so both sides go through m_lock.
class Recorder : public IDataSwapperListener {
public:
  void OnDataMessage(uint32_t id, uint32_t a0, uint32_t a1, uint32_t a2, uint16_t a16, uint32_t a32, const void* p,
                     uint32_t n) override {
    Add("data " + std::to_string(id) + " " + std::to_string(a0) + " " + std::to_string(a1) + " " +
        std::to_string(a2) + " " + std::to_string(a16) + " " + std::to_string(a32) + " " +
        std::string(static_cast<const char*>(p), n));
  }
  void OnRawBlock(uint32_t id, const void* p, uint32_t n) override {
    Add("raw " + std::to_string(id) + " " + std::string(static_cast<const char*>(p), n));
  }
  void OnValues(uint32_t a, uint32_t b) override { Add("values " + std::to_string(a) + " " + std::to_string(b)); }
  void OnConnect() override { Add("connect"); }
  void OnDisconnect() override { Add("disconnect"); }

  // Returns a copy, so the caller can go through it while further events arrive.
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_events;
  }
  // Waits until n events were recorded (the test's time-out guards against a hang).
  bool WaitFor(size_t n) {
    while (Events().size() < n) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }

private:
  void Add(std::string s) {
    std::lock_guard<std::mutex> g(m_lock);
    m_events.push_back(std::move(s));
  }
  std::mutex m_lock;
  std::vector<std::string> m_events;
};

void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// Low byte first whatever the host's order: 0x01020304 is stored as 04 03 02 01.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// The length counts the payload alone, not the eight header bytes: Message(4, {}) is 'O' 'B' 4 0 0
// 0 0 0.
std::vector<uint8_t> Message(uint16_t kind, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> m = {'O', 'B'};
  Put16(m, kind);
  Put32(m, static_cast<uint32_t>(payload.size()));
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}
// Kind 1, sub-kind 1, with a data length word that may disagree with the data.
std::vector<uint8_t> DataMessage(uint32_t id, const std::string& data, uint32_t n) {
  // The fixed part is 30 bytes: five 32-bit words, one 16-bit word and two more 32-bit words. With
  // "hello" the payload is 35 bytes and the whole message 43.
  std::vector<uint8_t> p;
  Put32(p, id);
  Put32(p, 1);
  Put32(p, 10);
  Put32(p, 20);
  Put32(p, 30);
  Put16(p, 40);
  Put32(p, 50);
  Put32(p, n);
  p.insert(p.end(), data.begin(), data.end());
  return Message(1, p);
}
// Sub-kind 2 has no length word: the data is whatever follows the first eight payload bytes.
std::vector<uint8_t> RawMessage(uint32_t id, const std::string& data) {
  std::vector<uint8_t> p;
  Put32(p, id);
  Put32(p, 2);
  p.insert(p.end(), data.begin(), data.end());
  return Message(1, p);
}
std::vector<uint8_t> ValuesMessage(uint32_t a, uint32_t b) {
  std::vector<uint8_t> p;
  Put32(p, a);
  Put32(p, b);
  return Message(2, p);
}
// The left side is taken by value, so a chain of messages grows in a copy and the operands stay as
// they were.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A tool on the other end of the loopback connection.
class Client {
public:
  // The result of connect is kept for Ok(), since the ASSERT macros cannot be used in a
  // constructor. Tests check it before going on.
  explicit Client(uint16_t port) {
    m_h = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    m_bOk = connect(m_h, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
  }
  ~Client() { close(m_h); }
  bool Ok() const { return m_bOk; }
  // MSG_NOSIGNAL makes a send to a closed connection fail with an error; without it SIGPIPE could
  // end the whole test program.
  void Send(const std::vector<uint8_t>& b) { ASSERT_EQ(send(m_h, b.data(), b.size(), MSG_NOSIGNAL), ssize_t(b.size())); }
  // Reads until n bytes arrived, the peer closed or the time ran out.
  std::vector<uint8_t> Read(size_t n, int ms, bool* pClosed = nullptr) {
    std::vector<uint8_t> out;
    auto end = Clock::now() + std::chrono::milliseconds(ms);
    if (pClosed) *pClosed = false;
    while (out.size() < n && Clock::now() < end) {
      pollfd f{m_h, POLLIN, 0};
      // Short waits of 20 ms let the loop look at the deadline again even when nothing arrives.
      if (poll(&f, 1, 20) <= 0) continue;
      uint8_t b[65536];
      // Never takes more than the bytes still wanted, so anything after them stays in the socket
      // for the next Read.
      ssize_t r = recv(m_h, b, std::min(sizeof(b), n - out.size()), 0);
      // Zero is an orderly close and a negative value an error such as a reset; both count as
      // closed.
      if (r <= 0) {
        if (pClosed) *pClosed = true;
        break;
      }
      out.insert(out.end(), b, b + r);
    }
    return out;
  }
  bool WaitClosed(int ms) {
    bool closed = false;
    // Asks for far more than will come, so that in practice only a close or the deadline ends the
    // read. Bytes that arrive meanwhile are dropped.
    Read(1 << 30, ms, &closed);
    return closed;
  }

private:
  int m_h = -1;
  bool m_bOk = false;
};

class DataSwapperServiceTest : public ::testing::Test {
protected:
  // The service is a single shared instance. TearDown destroys it, so each test begins with a new
  // one that has just these two listeners; the recorders are fixture members and outlive it.
  void SetUp() override {
    m_pService = CDataSwapperService::GetInstance();
    m_pService->AddListener(&m_first);
    m_pService->AddListener(&m_second);
  }
  void StartOnFreePort() {
    m_pService->SetPort(0);  // parallel test runs must not fight over the default port
    // The bound port may still be 0 when Start returns, and clients need the real number, so the
    // loop below waits for it.
    m_pService->Start();
    while (m_pService->GetBoundPort() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_NE(m_pService->GetBoundPort(), 0);
  }
  void TearDown() override { CDataSwapperService::DestroyInstance(); }

  CDataSwapperService* m_pService = nullptr;
  Recorder m_first, m_second;
};

}  // namespace

TEST_F(DataSwapperServiceTest, RegisteredWhileItLives) {
  EXPECT_EQ(GetRegisteredDataSwapperService(), m_pService);
  EXPECT_EQ(CDataSwapperService::GetInstance(), m_pService);
  EXPECT_TRUE(m_pService->IsStopped());  // created, not started
}

TEST_F(DataSwapperServiceTest, HelloGetsExactlyOneAnswer) {
  StartOnFreePort();
  Client c(m_pService->GetBoundPort());
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(m_first.WaitFor(1));
  c.Send(Message(4, {}));
  std::vector<uint8_t> answer = c.Read(8, kAnswerGuardMs);
  EXPECT_EQ(answer, (std::vector<uint8_t>{'O', 'B', 9, 0, 0, 0, 0, 0}));
  // A second answer would show up within these 300 ms; an empty result means the time ran out with
  // nothing received.
  EXPECT_TRUE(c.Read(1, 300).empty());
  // RequestStop only asks for the stop, so the state is polled until the service reports it.
  m_pService->RequestStop();
  while (!m_pService->IsStopped()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_TRUE(m_pService->IsStopped());
}

TEST_F(DataSwapperServiceTest, MessagesReachEveryListener) {
  StartOnFreePort();
  Client c(m_pService->GetBoundPort());
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(m_first.WaitFor(1));
  // Three messages in one send, then one split over two sends.
  c.Send(DataMessage(7, "hello", 5) + RawMessage(8, "rawbytes") + ValuesMessage(11, 22));
  std::vector<uint8_t> split = ValuesMessage(33, 44);
  // Five bytes end inside the header, after the first byte of the length, so the service has to
  // keep a partial header until the rest comes.
  c.Send(std::vector<uint8_t>(split.begin(), split.begin() + 5));
  // The pause makes it likely that the two parts are received separately; sent back to back, TCP
  // could join them.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  c.Send(std::vector<uint8_t>(split.begin() + 5, split.end()));
  const std::vector<std::string> expected = {"connect", "data 7 10 20 30 40 50 hello", "raw 8 rawbytes",
                                             "values 11 22", "values 33 44"};
  for (Recorder* r : {&m_first, &m_second}) {
    ASSERT_TRUE(r->WaitFor(expected.size()));
    EXPECT_EQ(r->Events(), expected);
  }
}

TEST_F(DataSwapperServiceTest, SecondClientReplacesTheFirst) {
  StartOnFreePort();
  Client a(m_pService->GetBoundPort());
  ASSERT_TRUE(a.Ok());
  ASSERT_TRUE(m_first.WaitFor(1));
  Client b(m_pService->GetBoundPort());
  ASSERT_TRUE(b.Ok());
  EXPECT_TRUE(a.WaitClosed(3000));
  b.Send(Message(4, {}));
  // The full eight-byte answer shows that the second client is really being served before the
  // events are checked.
  EXPECT_EQ(b.Read(8, kAnswerGuardMs).size(), 8u);
  // The connection was replaced, never absent: one connect, no disconnect.
  EXPECT_EQ(m_first.Events(), std::vector<std::string>{"connect"});
}

TEST_F(DataSwapperServiceTest, BadMessagesCloseOnlyThatConnection) {
  StartOnFreePort();
  std::vector<uint8_t> overCap = {'O', 'B', 2, 0};
  // One byte over the cap and no payload behind it: the header alone must be enough for the
  // service to close the connection.
  Put32(overCap, kDataSwapMaxPayload + 1);
  const std::vector<std::vector<uint8_t>> bad = {
      overCap,
      DataMessage(1, "abc", 4),           // n beyond the payload
      DataMessage(1, "abc", 0xFFFFFFFF),  // n far beyond it
      {'X', 'Y', 4, 0, 0, 0, 0, 0},       // no magic
      Message(2, {1, 2, 3}),              // values cut short
  };
  size_t seen = 0;
  for (const auto& m : bad) {
    Client c(m_pService->GetBoundPort());
    ASSERT_TRUE(c.Ok());
    ASSERT_TRUE(m_first.WaitFor(seen + 1));
    c.Send(m);
    EXPECT_TRUE(c.WaitClosed(3000));
    // Waits for the disconnect before the next client comes. A client that arrived earlier would
    // replace the connection, and the strict connect, disconnect pairs would be lost.
    ASSERT_TRUE(m_first.WaitFor(seen + 2));
    seen += 2;
  }
  for (size_t i = 0; i < m_first.Events().size(); ++i)
    EXPECT_EQ(m_first.Events()[i], i % 2 ? "disconnect" : "connect");
  // The service still serves the next tool.
  Client c(m_pService->GetBoundPort());
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(m_first.WaitFor(seen + 1));
  c.Send(Message(4, {}));
  EXPECT_EQ(c.Read(8, kAnswerGuardMs).size(), 8u);
}

TEST_F(DataSwapperServiceTest, ValuesFromSeveralThreadsNeverInterleave) {
  StartOnFreePort();
  Client c(m_pService->GetBoundPort());
  ASSERT_TRUE(c.Ok());
  ASSERT_TRUE(m_first.WaitFor(1));
  m_pService->SendValueKind5(1);  // disabled: nothing goes out
  m_pService->Enable();
  constexpr int kThreads = 4, kPer = 200;
  std::vector<std::thread> t;
  for (int id = 0; id < kThreads; ++id)
    t.emplace_back([this, id] {
      // Each thread has its own letter and length, 100 to 103 bytes, so a block mixed with another
      // thread's bytes is noticed.
      std::string block(100 + id, static_cast<char>('a' + id));
      for (int i = 0; i < kPer; ++i) {
        if (i % 2)
          m_pService->SendValueKind6(static_cast<uint32_t>(id * 1000 + i));
        else
          m_pService->SendData(static_cast<uint32_t>(id), 0, 1, 2, 3, 4, 5, block.data(), static_cast<uint32_t>(block.size()));
      }
    });
  for (auto& th : t) th.join();
  size_t total = 0;
  // Half of each thread's 200 sends are 12-byte values and half are blocks of 138 + id bytes.
  // Thread 0 gives 1200 + 13800 = 15000 bytes, and the four together 60600.
  for (int id = 0; id < kThreads; ++id) total += kPer / 2 * (8 + 4) + kPer / 2 * (8 + 30 + 100 + id);
  std::vector<uint8_t> in = c.Read(total, kAnswerGuardMs);
  ASSERT_EQ(in.size(), total);
  size_t pos = 0;
  int values = 0, blocks = 0;
  // Walks the stream by each header's length. A single misplaced byte would break the next 'O' 'B'
  // check or the block contents.
  while (pos < in.size()) {
    ASSERT_EQ(in[pos], 'O');
    ASSERT_EQ(in[pos + 1], 'B');
    uint16_t kind = static_cast<uint16_t>(in[pos + 2] | in[pos + 3] << 8);
    uint32_t len;
    std::memcpy(&len, &in[pos + 4], 4);
    if (kind == 8) {
      uint32_t id, n;
      std::memcpy(&id, &in[pos + 8], 4);
      // The data length is at 34, after the 8 header bytes and 26 payload bytes; the data itself
      // starts at 38.
      std::memcpy(&n, &in[pos + 34], 4);
      ASSERT_EQ(len, 30 + n);
      ASSERT_EQ(n, 100 + id);
      for (uint32_t k = 0; k < n; ++k) ASSERT_EQ(in[pos + 38 + k], 'a' + id);
      ++blocks;
    } else {
      ASSERT_EQ(kind, 6);
      ASSERT_EQ(len, 4u);
      ++values;
    }
    pos += 8 + len;
  }
  EXPECT_EQ(values, kThreads * kPer / 2);
  EXPECT_EQ(blocks, kThreads * kPer / 2);
  m_pService->Disable();
  m_pService->SendValueKind5(2);
  EXPECT_TRUE(c.Read(1, 300).empty());
}

// Counts its calls, and the calls that came while it was not listed.
class ListedCounter : public IDataSwapperListener {
public:
  void OnDataMessage(uint32_t, uint32_t, uint32_t, uint32_t, uint16_t, uint32_t, const void*, uint32_t) override {}
  void OnRawBlock(uint32_t, const void*, uint32_t) override {}
  void OnValues(uint32_t, uint32_t) override {
    ++nCalls;
    // A call that finds the flag down came after RemoveListener had returned.
    if (!bListed) ++nLate;
  }
  void OnConnect() override {}
  void OnDisconnect() override {}
  std::atomic<bool> bListed{false};
  std::atomic<int> nCalls{0};
  std::atomic<int> nLate{0};
};

// Listeners come and go on one thread while another delivers, as the worker does: the list is
// never read half-changed, and a listener is not called once RemoveListener has returned.
TEST_F(DataSwapperServiceTest, ListenersComeAndGoWhileMessagesAreDelivered) {
  // Takes out the two recorders from SetUp, so the counters can fill all kMaxListeners places and
  // the count can end at 0.
  m_pService->ClearListeners();
  ListedCounter counters[CDataSwapperService::kMaxListeners];
  std::atomic<bool> bStop{false};
  std::thread deliver([&] {
    const std::vector<uint8_t> m = ValuesMessage(1, 2);
    while (!bStop) m_pService->Dispatch(m.data(), m.size());
  });
  const auto end = Clock::now() + std::chrono::milliseconds(500);
  int rounds = 0;
  while (Clock::now() < end) {
    for (auto& c : counters) {
      // The flag goes up before AddListener and comes down only after RemoveListener. The other
      // way round, permitted calls at either edge would count as late.
      c.bListed = true;
      m_pService->AddListener(&c);
    }
    for (auto& c : counters) {
      m_pService->RemoveListener(&c);
      c.bListed = false;
    }
    ++rounds;
  }
  bStop = true;
  // Joined before the counters are read and go out of scope, since the thread may still be calling
  // them.
  deliver.join();
  EXPECT_EQ(m_pService->GetListenerCount(), 0);
  int calls = 0;
  for (auto& c : counters) {
    EXPECT_EQ(c.nLate.load(), 0);
    calls += c.nCalls.load();
  }
  // Without at least one delivered call, the zero late counts would prove nothing.
  EXPECT_GT(calls, 0) << rounds << " rounds";
}

TEST_F(DataSwapperServiceTest, ParserWithoutSocket) {
  size_t size = 0;
  std::vector<uint8_t> hello = Message(4, {});
  // Seven bytes are one short of a header, so the parser asks for more; the eighth completes a
  // message with no payload.
  EXPECT_EQ(DataSwapParseHeader(hello.data(), 7, &size), DataSwapParse::kNeedMore);
  EXPECT_EQ(DataSwapParseHeader(hello.data(), 8, &size), DataSwapParse::kMessage);
  EXPECT_EQ(size, 8u);
  // Unknown kinds and unknown sub-kinds are skipped; nothing is queued without a client.
  std::vector<uint8_t> sub3 = {0, 0, 0, 0, 3, 0, 0, 0};
  std::vector<uint8_t> all = Message(77, {1, 2}) + Message(1, sub3) + ValuesMessage(5, 6) + hello;
  EXPECT_EQ(m_pService->ProcessReceived(all.data(), all.size()), ptrdiff_t(all.size()));
  EXPECT_EQ(m_first.Events(), std::vector<std::string>{"values 5 6"});
  std::vector<uint8_t> part = all;
  part.pop_back();
  // The return value is the number of bytes used up by whole messages. Here 49 of the 50 bytes are
  // given: the first three messages take 10 + 16 + 16 = 42, and the cut hello is left over.
  EXPECT_EQ(m_pService->ProcessReceived(part.data(), part.size()), ptrdiff_t(all.size() - 8));
  // The length word claims two bytes where one follows, which gives -1 instead of a count.
  std::vector<uint8_t> bad = DataMessage(1, "x", 2);
  EXPECT_EQ(m_pService->ProcessReceived(bad.data(), bad.size()), -1);
}
