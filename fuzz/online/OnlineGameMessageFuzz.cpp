// Game messages as a peer sends them: records of {role (host or client), sender member, length
// (16-bit)} and the bytes, delivered to the network game object over a room of four joined
// members. Nothing may be read past the bytes given, no slot past 15 touched, and the state's
// counters stay in their ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "OnlineFuzzRoom.h"
#include "net/KelvNetwork2.h"
#include "net/KelvSteamNetwork0.h"
#include "net/KelvSteamNetwork2.h"
#include "online/NetGame.h"
#include "online/NetworkError.h"
#include "online/netgame/GameParamFactory.h"

namespace {

using namespace KELV;

double g_dNow = 10.0;
double Now() { return g_dNow; }


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CKelvSteamNetwork2* s_pNet = MakeFuzzRoom();
  COrv7NetGame::SetClock(Now);
  COrv7NetGame::AttachNetwork(s_pNet);
  COrv7NetGame::GetState() = COrv7NetGame::State();
  COrv7NetworkError::Create()->Reset();
  size_t at = 0;
  while (size - at >= 4) {
    const bool bHost = (data[at] & 1) != 0;
    const int32_t nSender = static_cast<int8_t>(data[at + 1]);
    size_t n = size_t(data[at + 2]) | size_t(data[at + 3]) << 8;
    at += 4;
    if (n > size - at) n = size - at;
    COrv7NetGame::GetState().bHost = bHost ? 1 : 0;
    static_cast<CKelvSteamNetwork0*>(s_pNet->GetCore())->SteamRoom().m_nOwnIndex = bHost ? 0 : 1;
    // An exact-size copy, so a read past the message is caught.
    uint8_t* p = static_cast<uint8_t*>(std::malloc(n != 0 ? n : 1));
    if (n != 0) std::memcpy(p, data + at, n);
    COrv7NetGame::OnGameMessage(p, uint32_t(n), nSender);
    std::free(p);
    at += n;
    g_dNow += 0.05;
    const COrv7NetGame::State& s = COrv7NetGame::GetState();
    if (s.joinQueue.size() > size_t(COrv7NetGame::kMembers)) std::abort();
    for (int32_t m : s.joinQueue)
      if (m < 0 || m >= COrv7NetGame::kMembers) std::abort();
    if (s.nAircraftChangeStep < 0 || s.nAircraftChangeStep > 4) std::abort();
  }
  COrv7NetGame::AttachNetwork(nullptr);
  return 0;
}
