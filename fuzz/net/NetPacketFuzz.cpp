// Arbitrary received bytes through both packet classes' Parse.
#include <cstddef>
#include <cstdint>

#include "FuzzTouch.h"
#include "net/KelvNetPacket.h"

// Parses up to 4000 bytes into two packets that are static, so each Parse meets the state left by
// earlier inputs. Payloads are read only after a successful Parse, and a copy is read to exercise
// the copy constructor.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static KELV::CKelvNetPacket packet;
  static KELV::CKelvSteamNetPacket steam;
  volatile uint32_t s = 0;
  const int32_t n = nSize > 4000 ? 4000 : int32_t(nSize);
  if (packet.Parse(pData, n)) {
    s = s + FuzzTouch(packet.GetPayload(), packet.GetPayloadLength()) + packet.GetCommand();
    KELV::CKelvNetPacket copy(packet);
    s = s + FuzzTouch(copy.GetBytes(), size_t(copy.GetByteCount()));
  }
  if (steam.Parse(pData, n)) s = s + FuzzTouch(steam.GetPayload(), steam.GetPayloadLength()) + steam.GetFrameLength();
  (void)s;
  return 0;
}
