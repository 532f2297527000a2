// The loopback hub fed by three clients: the input is a list of steps, each a byte (client in
// the low two bits; bit 2 set: that client goes away and comes back unnamed), a 16-bit
// little-endian length and that many bytes the client sent. Whatever the hub queues for a client
// must be whole frames no longer than a frame may be, and the held frames must add up to the
// count the hub keeps, within its limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Hub.h"
#include "common/FuzzInput.h"
#include "steam/hub_protocol.h"

namespace {

constexpr size_t kClients = 3;

void CheckFrames(const std::vector<uint8_t>& v) {
  size_t at = 0;
  while (at < v.size()) {
    if (v.size() - at < 4) std::abort();
    const uint32_t n = uint32_t(v[at]) | uint32_t(v[at + 1]) << 8 | uint32_t(v[at + 2]) << 16 |
                       uint32_t(v[at + 3]) << 24;
    if (n == 0 || v.size() - at - 4 < n) std::abort();
    at += 4 + n;
  }
}

void Check(const p2phub::Hub& hub) {
  size_t nHeld = 0;
  for (const auto& [user, frames] : hub.held)
    for (const auto& f : frames) {
      CheckFrames(f);
      nHeld += f.size();
    }
  if (nHeld != hub.nHeldBytes || nHeld > p2phub::kMaxHeldBytes) std::abort();
  for (const p2phub::Client& c : hub.clients) {
    CheckFrames(c.out);
    // What waits for the rest of a frame is shorter than the longest frame.
    if (c.in.size() >= steamhub::kMaxFrame + 4) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  p2phub::Hub hub;
  hub.clients.resize(kClients);
  size_t at = 0;
  while (nSize - at >= 3) {
    const uint8_t op = pData[at];
    const size_t n = size_t(pData[at + 1]) | size_t(pData[at + 2]) << 8;
    at += 3;
    const size_t take = n < nSize - at ? n : nSize - at;
    p2phub::Client& c = hub.clients[(op & 3) % kClients];
    bool bGone = (op & 4) != 0;
    if (!bGone) {
      c.in.insert(c.in.end(), pData + at, pData + at + take);
      bGone = !p2phub::Drain(hub, c);
    }
    at += take;
    if (bGone) {
      // As the hub's loop: the client is dropped, then its user is lost to the others.
      const uint64_t user = c.user;
      c = p2phub::Client();
      p2phub::Lost(hub, user);
    }
    Check(hub);
    // What a client reads it takes out of its queue.
    for (p2phub::Client& k : hub.clients) {
      fuzzinput::TouchBytes(k.out.data(), k.out.size());
      k.out.clear();
    }
  }
  return 0;
}
