// Session messages of any kind, length and sender into a host's and a client's core: byte 0
// picks the machine and the source, byte 1 the sender, the rest is the record.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzTouch.h"
#include "net/KelvSteamNetwork0.h"
#include "steam/content.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_networking.h"

using namespace KELV;

namespace {

constexpr uint64_t kUser = 0x0110000100000001ull;
uint64_t Member(int i) { return kUser + 0x10 + uint64_t(i); }

// Sends to members go nowhere: the fuzzer checks the receiving side.
class QuietCore : public CKelvSteamNetwork0 {
public:
  bool SendToMember(uint8_t, int32_t) override { return true; }
};

QuietCore* Core(int n) {
  static QuietCore* s_ap[2] = {new QuietCore, new QuietCore};
  return s_ap[n];
}

void Prepare(QuietCore& c, bool bHost) {
  CKelvSteamRoomParam& r = c.SteamRoom();
  r.Reset();
  r.m_nState = 2;
  r.m_bHost = bHost ? 1 : 0;
  r.m_nMaxMembers = 8;
  r.m_nOwnIndex = bHost ? 0 : 1;
  r.m_nHostIndex = 0;
  for (int i = 0; i < 4; ++i) {
    CKelvSteamRoomMember* m = r.Slot(i);
    m->m_nStatus = 16;
    m->User().SetUserId(i == r.m_nOwnIndex ? kUser : Member(i));
    m->GetNodeRecord()->SetUserId(m->User().GetUserId());
    m->GetNodeRecord()->SetNodeId(uint16_t(i == 0 ? 1000 : 2000 + i));
    m->GetNodeRecord()->SetPlatformId(m->User().GetUserId());
  }
  c.Events().Clear();
  c.GameData().Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool bHost = (data[0] & 1) != 0;
  QuietCore& c = *Core(bHost ? 0 : 1);
  Prepare(c, bHost);
  SKelvMessageSender s;
  s.eSource = EKelvMessageSource((data[0] >> 1) & 3);
  const int nWho = data[1] & 7;
  s.nPlatformId = nWho < 4 ? c.SteamRoom().Slot(nWho)->User().GetUserId() : Member(nWho);
  s.nNodeId = uint16_t(nWho == 0 ? 1000 : 2000 + nWho);
  const uint8_t* p = data + 2;
  const size_t n = size - 2;
  uint8_t k = 0;
  const uint8_t* pPayload = nullptr;
  int32_t nPayload = 0;
  if (CKelvNetMessage::Check(p, n, &k, &pPayload, &nPayload)) FuzzTouch(pPayload, size_t(nPayload));
  c.DispatchMessage(p, n, s);
  // Answers went out as peer messages nobody reads: drop them with the session requests.
  steamsim::ResetP2P();
  steamsim::ResetCallbacks();
  return 0;
}
