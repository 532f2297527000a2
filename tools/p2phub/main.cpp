// The loopback hub of the Steam stand-in: processes connect on 127.0.0.1, name their user, and
// the hub routes each peer-to-peer message (and each step mark of the processes' shared clock,
// in its order among them) to the process of its recipient. Messages for a user
// not connected yet are held (up to a limit). The hub also keeps the lobbies of every connected
// process. When a process goes away, its user leaves its lobbies and every other process is told
// that the user is lost. On SIGTERM or SIGINT it writes its figures to stderr and ends.
//   p2phub [port]     port 0 (default) picks a free one; the port is printed as "port N".
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Hub.h"

namespace {
volatile std::sig_atomic_t g_bStop = 0;
void OnStop(int) { g_bStop = 1; }
}  // namespace

int main(int argc, char** argv) {
  const int nPort = argc > 1 ? std::atoi(argv[1]) : 0;
  if (nPort < 0 || nPort > 65535) {
    std::fprintf(stderr, "p2phub: bad port\n");
    return 2;
  }
  const int ls = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(ls, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(nPort));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (ls < 0 || bind(ls, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0 || listen(ls, 16) != 0) {
    std::perror("p2phub");
    return 1;
  }
  socklen_t nLen = sizeof(a);
  getsockname(ls, reinterpret_cast<sockaddr*>(&a), &nLen);
  std::printf("port %d\n", int(ntohs(a.sin_port)));
  std::fflush(stdout);
  // No restart: a stop interrupts the wait and the loop ends with the figures.
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // The stop signals are let through only inside the wait, so none comes between the loop's test
  // and the wait.
  sigset_t stops, waitMask;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigprocmask(SIG_BLOCK, &stops, &waitMask);
  sigdelset(&waitMask, SIGTERM);
  sigdelset(&waitMask, SIGINT);
  p2phub::Hub hub;
  while (g_bStop == 0) {
    std::vector<pollfd> fds;
    fds.push_back({ls, POLLIN, 0});
    for (p2phub::Client& c : hub.clients) fds.push_back({c.fd, short(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
    if (ppoll(fds.data(), fds.size(), nullptr, &waitMask) < 0) continue;  // a stop is seen at the loop's test
    std::vector<size_t> gone;
    for (size_t i = 1; i < fds.size(); ++i) {
      p2phub::Client& c = hub.clients[i - 1];
      bool bGone = false;
      if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
        uint8_t ab[65536];
        const ssize_t n = recv(c.fd, ab, sizeof(ab), 0);
        if (n <= 0) bGone = true;
        else {
          c.in.insert(c.in.end(), ab, ab + n);
          if (!p2phub::Drain(hub, c)) bGone = true;
        }
      }
      if (!bGone && (fds[i].revents & POLLOUT) && !c.out.empty()) {
        const ssize_t n = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        if (n < 0) bGone = true;
        else c.out.erase(c.out.begin(), c.out.begin() + n);
      }
      if (bGone) gone.push_back(i - 1);
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
      const uint64_t user = hub.clients[*it].user;
      hub.nDroppedGone += hub.clients[*it].nDropped;
      close(hub.clients[*it].fd);
      hub.clients.erase(hub.clients.begin() + long(*it));
      p2phub::Lost(hub, user);
    }
    if (fds[0].revents & POLLIN) {
      const int fd = accept(ls, nullptr, nullptr);
      if (fd >= 0) {
        // Frames are relayed as they come, not held back to fill a segment.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        p2phub::Client c;
        c.fd = fd;
        hub.clients.push_back(std::move(c));
      }
    }
  }
  p2phub::WriteFigures(hub, stderr);
  return 0;
}
