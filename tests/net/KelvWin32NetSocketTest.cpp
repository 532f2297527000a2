/*
 * Drives the socket wrapper over real loopback connections from a single thread: a stream pair, a
 * datagram pair and the error mapping. Each test binds to port 0 and reads the chosen port back,
 * so no fixed port has to be free. Waiting for readiness before accepting or receiving lets one
 * thread play both ends.
 */
#include "net/KelvWin32NetSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "winsock/winsock.h"

namespace {

using namespace KELV;

// The port is expected in network byte order, the form GetRecord gives back, so a port read from a
// bound socket can be passed on unswapped. Port 0 asks the system to pick a free one.
SKelvNetAddressRecord Loopback(uint16_t nPortNetworkOrder) {
  SKelvNetAddressRecord r;
  std::memset(&r, 0, sizeof(r));
  r.nFamily = 2;
  r.nPort = nPortNetworkOrder;
  r.nHostLow = htonl(INADDR_LOOPBACK);
  return r;
}

// Until the socket state holds, however long loopback takes under load (the test's time-out
// guards against a hang).
template <class F>
bool WaitFor(F f) {
  while (!f()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return true;
}

TEST(KelvWin32NetSocketTest, StreamPairTalksOverLoopback) {
  CKelvWin32NetSocket listener(0);
  ASSERT_TRUE(listener.SetReuseAddress(true));
  const auto any = Loopback(0);
  ASSERT_TRUE(listener.Bind(&any, sizeof(any)));
  ASSERT_TRUE(listener.Listen(4));
  CKelvNetAddress bound;
  ASSERT_TRUE(listener.GetSockName(&bound));
  SKelvNetAddressRecord r;
  ASSERT_TRUE(bound.GetRecord(&r));
  ASSERT_NE(r.nPort, 0);

  CKelvWin32NetSocket client(0);
  // Set before Connect so that the call need not wait for the handshake, and so that the later
  // Recv with nothing waiting returns an error instead of hanging.
  ASSERT_TRUE(client.SetBlocking(false));
  ASSERT_TRUE(client.Connect(&r, sizeof(r)));  // in progress counts as success
  ASSERT_TRUE(WaitFor([&] { return listener.IsReadable(); }));
  CKelvNetAddress peer;
  // The accepted socket belongs to the caller, hence the unique_ptr.
  std::unique_ptr<CKelvNetSocket> server(listener.Accept(&peer));
  ASSERT_NE(server, nullptr);
  EXPECT_TRUE(peer.IsValid());
  ASSERT_TRUE(WaitFor([&] { return client.IsWritable(); }));
  EXPECT_TRUE(client.SetDelay(false));
  EXPECT_TRUE(client.SetSharedAddress(true));
  EXPECT_TRUE(client.SetSendBufferSize(65536));
  ASSERT_EQ(client.Send("hello", 5), 5);
  ASSERT_TRUE(WaitFor([&] { return server->IsReadable(); }));
  // Zero-filled, so the five received bytes are followed by a terminator and can be compared as a
  // string.
  char ab[16] = {};
  EXPECT_EQ(server->Recv(ab, sizeof(ab)), 5);
  EXPECT_STREQ(ab, "hello");
  // Nothing waiting on a non-blocking socket: the mapped error is "would block".
  EXPECT_EQ(client.Recv(ab, sizeof(ab)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  server->CloseSocket();
  // A close by the peer also makes the socket readable; Recv then gives 0, unlike the SOCKET_ERROR
  // of an idle connection.
  ASSERT_TRUE(WaitFor([&] { return client.IsReadable(); }));
  EXPECT_EQ(client.Recv(ab, sizeof(ab)), 0);  // orderly close seen by the peer
}

TEST(KelvWin32NetSocketTest, DatagramPairTalksOverLoopback) {
  // Type 1 makes a datagram socket, where the stream test passes 0.
  CKelvWin32NetSocket a(1), b(1);
  const auto any = Loopback(0);
  ASSERT_TRUE(a.Bind(&any, sizeof(any)));
  ASSERT_TRUE(b.Bind(&any, sizeof(any)));
  CKelvNetAddress bAddr, aAddr;
  ASSERT_TRUE(b.GetSockName(&bAddr));
  ASSERT_TRUE(a.GetSockName(&aAddr));
  ASSERT_EQ(a.SendTo("dgram", 5, &bAddr), 5);
  ASSERT_TRUE(WaitFor([&] { return b.IsReadable(); }));
  char ab[16] = {};
  CKelvNetAddress from;
  EXPECT_EQ(b.RecvFrom(ab, sizeof(ab), &from), 5);
  EXPECT_STREQ(ab, "dgram");
  SKelvNetAddressRecord rf, ra;
  ASSERT_TRUE(from.GetRecord(&rf));
  ASSERT_TRUE(aAddr.GetRecord(&ra));
  // The sender address reported to b must be the one a was bound to, so a reply could be sent
  // straight to it.
  EXPECT_EQ(rf.nPort, ra.nPort);
  EXPECT_EQ(rf.nFamily, 2);
  CKelvNetAddress none;
  // An address that was never filled in yields 0 bytes sent, not SOCKET_ERROR.
  EXPECT_EQ(a.SendTo("x", 1, &none), 0);
  a.CloseSocket();
}

TEST(KelvWin32NetSocketTest, ErrorsMapToWinsockCodes) {
  struct Case { int nErrno; int nWsa; };
  // EINPROGRESS and EWOULDBLOCK share one code, so a caller sees a pending connect as "would
  // block".
  for (const Case& c : {Case{0, 0}, Case{EWOULDBLOCK, WSAEWOULDBLOCK}, Case{EINPROGRESS, WSAEWOULDBLOCK},
                        Case{ENOBUFS, WSAENOBUFS}, Case{ECONNRESET, WSAECONNRESET}, Case{ECONNREFUSED, WSAECONNREFUSED},
                        Case{EADDRINUSE, WSAEADDRINUSE}})
    EXPECT_EQ(WinsockErrorFromErrno(c.nErrno), c.nWsa) << c.nErrno;
  // A connect to a closed port fails with "refused".
  CKelvWin32NetSocket probe(0);
  const auto any = Loopback(0);
  ASSERT_TRUE(probe.Bind(&any, sizeof(any)));
  CKelvNetAddress addr;
  ASSERT_TRUE(probe.GetSockName(&addr));
  SKelvNetAddressRecord r;
  addr.GetRecord(&r);
  // Closing the probe leaves a port that was just free and has no listener; r still holds its
  // address.
  probe.Close();
  CKelvWin32NetSocket client(0);
  // The client is not switched to non-blocking here, since a connect still in progress would count
  // as success and hide the refusal.
  EXPECT_FALSE(client.Connect(&r, sizeof(r)));
}

}  // namespace
