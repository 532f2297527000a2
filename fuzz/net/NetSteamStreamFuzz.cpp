// Peer messages on a Steam stream socket's channel, read with arbitrary request sizes. Input:
// a small buffer size, then messages as (1-byte length, bytes); requests cycle through the
// buffer size's bits.
#include <cstddef>
#include <cstdint>

#include "FuzzTouch.h"
#include "net/KelvSteamNetSocket.h"
#include "steam/networking.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 2) return 0;
  constexpr uint64_t kSelf = 0x0110000100000001ull, kPeer = 0x0110000100000002ull;
  steamsim::ResetP2P();
  steamsim::SetUserId(kPeer);
  const uint16_t nChannel = KELV::kSteamStreamChannelBase + 1;
  size_t i = 2;
  while (i < nSize) {
    const size_t nLen = pData[i++];
    const size_t nTake = nLen < nSize - i ? nLen : nSize - i;
    SteamNetworking()->SendP2PPacket(kSelf, pData + i, uint32_t(nTake), k_EP2PSendReliable, nChannel);
    i += nTake;
  }
  steamsim::SetUserId(kSelf);
  KELV::CKelvSteamNetSocket sock(0);
  const auto r = KELV::CKelvNetAddress::MakeRecord(0, nChannel, kPeer);
  sock.Bind(&r, sizeof(r));
  sock.SetRecvBufferSize(int32_t(pData[0]) + 1);
  uint8_t ab[300];
  volatile uint32_t s = 0;
  for (int k = 0; k < 2000; ++k) {
    const bool bReadable = sock.IsReadable();
    const int32_t nWant = int32_t((pData[1] * (k + 1)) % 300);
    const int32_t n = sock.Recv(ab, nWant);
    if (n > 0) s = s + FuzzTouch(ab, size_t(n));
    if (!bReadable && n == 0) break;
  }
  (void)s;
  steamsim::ResetP2P();
  return 0;
}
