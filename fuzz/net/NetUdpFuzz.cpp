// Datagrams from peers through the endpoints' receive pass. Input: datagrams as (2-byte
// little-endian length, bytes).
#include <cstddef>
#include <cstdint>

#include "FuzzTouch.h"
#include "net/KelvNetOpenUdp.h"
#include "steam/networking.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

// Datagrams are all queued under kPeer's identity before the switch to kSelf, because the
// simulated user id decides who sends; one RecvAll then drains them. ResetP2P at both ends keeps
// packets from leaking between inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  constexpr uint64_t kSelf = 0x0110000100000001ull, kPeer = 0x0110000100000002ull;
  steamsim::ResetP2P();
  steamsim::SetUserId(kPeer);
  size_t i = 0;
  while (i + 2 <= nSize) {
    const size_t nLen = size_t(pData[i] | pData[i + 1] << 8);
    i += 2;
    // A length past the end is cut to what remains: bytes 05 01 ask for 261, but with 3 left only
    // 3 go out.
    const size_t nTake = nLen < nSize - i ? nLen : nSize - i;
    SteamNetworking()->SendP2PPacket(kSelf, pData + i, uint32_t(nTake), k_EP2PSendUnreliable, 10000);
    i += nTake;
  }
  steamsim::SetUserId(kSelf);
  volatile uint32_t s = 0;
  {
    KELV::CKelvSteamNetOpenUdpClient client;
    client.Open();
    client.RecvAll();
    const auto& q = client.GetQueue();
    for (size_t k = 0; k < q.GetCount(); ++k) s = s + FuzzTouch(q.Get(k).pSlot, q.Get(k).nLength);
  }
  steamsim::ResetP2P();
  (void)s;
  return 0;
}
