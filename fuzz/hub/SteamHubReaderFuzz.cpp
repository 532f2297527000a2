// The Steam stand-in's reader of hub frames: the input is what the hub sent on the connection,
// written into one end of a socket pair (as much as its buffer takes) before the reader takes it
// from the other.
// Its mailboxes and callbacks are dropped after each input.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "steam/hub_protocol.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_networking.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
  const int nBuffer = 1 << 20;
  setsockopt(fds[1], SOL_SOCKET, SO_SNDBUF, &nBuffer, sizeof(nBuffer));
  size_t at = 0;
  while (at < nSize) {
    const ssize_t k = send(fds[1], pData + at, nSize - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (k <= 0) break;
    at += size_t(k);
  }
  shutdown(fds[1], SHUT_WR);
  steamsim::ReadHubFrames(fds[0]);
  close(fds[0]);
  close(fds[1]);
  steamsim::ResetP2P();
  steamsim::ResetCallbacks();
  return 0;
}
