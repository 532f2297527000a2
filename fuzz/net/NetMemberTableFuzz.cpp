// Member tables and keep-alive blocks from arbitrary bytes: byte 0 picks what the rest is
// (a member table applied or merged by a client, a keep-alive received by the host, a
// keep-alive reply received by a client, or any of them as a whole record through the
// dispatch). The game-parameter callback walks the blocks it is handed by their sizes and
// reads every byte of them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzTouch.h"
#include "net/KelvSteamNetwork0.h"
#include "steam/sim.h"
#include "steam/sim_callbacks.h"
#include "steam/sim_networking.h"

using namespace KELV;

namespace {

// Feeds the input to one of two long-lived cores, one acting as host and one as client, and then
// reads what it left in the room slots. Prepare rebuilds the same four-member room before each
// call, because the cores outlive the input. Game parameters pass through ApplyBlocks and
// WriteBlock, which share one layout with the factory: a 4-byte size that counts itself, then the
// rest of the block.
constexpr uint64_t kUser = 0x0110000100000001ull;
uint64_t Member(int i) { return kUser + 0x10 + uint64_t(i); }

class QuietCore : public CKelvSteamNetwork0 {
public:
  bool SendToMember(uint8_t, int32_t) override { return true; }
};

volatile uint32_t g_nSink = 0;

// Reaches block nMember by stepping over the blocks before it, as they vary in size. With sizes 8
// and 60, nMember 1 and n 68, at goes from 0 to 8 and the 60 bytes from there are read. A table
// that ends before nMember is still accepted.
bool ApplyBlocks(CKelvNetwork0*, int32_t nMember, const uint8_t* p, uint32_t n) {
  uint32_t at = 0;
  for (int32_t i = 0; i <= nMember && at + 4 <= n; ++i) {
    uint32_t nSize = 0;
    std::memcpy(&nSize, p + at, 4);
    // A size below 4 could not cover its own field, and 0 would leave at in place. The loop
    // condition keeps at below n, so n - at cannot wrap.
    if (nSize < 4 || nSize > n - at) return false;
    if (i == nMember) g_nSink = g_nSink + FuzzTouch(p + at, nSize);
    at += nSize;
  }
  g_nSink = g_nSink + FuzzTouch(p, n);
  return true;
}

// A missing block is written as a bare size of 4, so a reader that steps by sizes can still pass
// over it. Returns 0 and writes nothing if the block does not fit.
uint16_t WriteBlock(CKelvNetwork0*, const CKelvSharedBlock* pBlock, uint8_t* pOut, uint32_t nCapacity) {
  const uint32_t n = pBlock != nullptr && pBlock->Get() != nullptr ? pBlock->Size() : 4u;
  if (n > nCapacity) return 0;
  if (pBlock != nullptr && pBlock->Get() != nullptr) std::memcpy(pOut, pBlock->Get(), n);
  else std::memcpy(pOut, &n, 4);
  return uint16_t(n);
}

class Factory : public CGameParamFactory {
public:
  CGameParamFactory* CreateInstance(IAllocator*) override { return new Factory; }
  // Kind 1 gets 60 bytes, kinds 0 and 2 get 100, zeroed and with the size in the first four bytes;
  // other kinds give null.
  void* CreateBlock(int32_t nKind, IAllocator*) override {
    if (nKind < 0 || nKind > 2) return nullptr;
    const uint32_t n = nKind == 1 ? 60u : 100u;
    void* p = KelvAlloc(n);
    std::memset(p, 0, n);
    std::memcpy(p, &n, 4);
    return p;
  }
  void Release() override { delete this; }
};

QuietCore* Core(int n) {
  static QuietCore* s_ap[2] = {nullptr, nullptr};
  if (s_ap[n] == nullptr) {
    steamsim::SetUserId(kUser);
    s_ap[n] = new QuietCore;
    Factory f;
    s_ap[n]->SetGameParamFactory(&f);
    SKelvNetCallbacks cb;
    cb.pfnApplyGameParam = ApplyBlocks;
    cb.pfnWriteGameParam = WriteBlock;
    s_ap[n]->SetCallbacks(cb);
    s_ap[n]->StartPlatformCheck();
  }
  return s_ap[n];
}

// Fills slots 0 to 3 and makes slot 0 the host; the core's own slot is 0 as host and 1 as client.
// Slot 3, for example, gets node id 2003 and user id Member(3), while the own slot takes the
// core's user id and is marked local.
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
    const bool bOwn = i == r.m_nOwnIndex;
    m->User().SetUserId(bOwn ? c.OwnUser().GetUserId() : Member(i));
    m->User().m_bLocal = bOwn ? 1 : 0;
    m->GetNodeRecord()->SetUserId(m->User().GetUserId());
    m->GetNodeRecord()->SetNodeId(uint16_t(i == 0 ? 1000 : 2000 + i));
    m->GetNodeRecord()->SetPlatformId(m->User().GetUserId());
    m->m_gameParam = c.CreateGameParam(2);
  }
  // Leaving records are reset too, so that members leaving in one input do not carry over to the
  // next.
  for (int i = 0; i < kRoomSlots; ++i) r.Leaving(i)->Reset();
  c.Events().Clear();
}

// Reads what the table left in the slots.
void TouchSlots(QuietCore& c) {
  CKelvSteamRoomParam& r = c.SteamRoom();
  for (int i = 0; i < kRoomSlots; ++i) {
    const CKelvSteamRoomMember* m = r.Slot(i);
    g_nSink = g_nSink + FuzzTouch(m->User().m_szName, sizeof(m->User().m_szName)) + uint32_t(m->m_nStatus) +
              uint32_t(m->m_nAttribute) + uint32_t(m->m_nReady) + uint32_t(m->m_fLatency) + m->m_nVoiceChannel;
    if (m->m_gameParam.Get() != nullptr) g_nSink = g_nSink + FuzzTouch(m->m_gameParam.Get(), m->m_gameParam.Size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int nOp = data[0] % 5;
  const uint8_t* p = data + 1;
  const int32_t n = size - 1 > 4000 ? 4000 : int32_t(size - 1);
  const bool bHost = nOp == 2;
  QuietCore& c = *Core(bHost ? 0 : 1);
  steamsim::SetUserId(kUser);
  Prepare(c, bHost);
  switch (nOp) {
    case 0: c.ApplyMemberTable(p, n, (data[0] & 0x80) != 0); break;
    case 1: c.MergeMemberTable(p, n); break;
    case 2:
      // The top three bits pick a member slot from 1 to 3, never the host's own slot 0: 0x43 is
      // 67, 67 % 5 selects this case, and 1 + 2 % 3 gives slot 3.
      if (n >= 24) c.OnKeepAlive(p, 1 + (data[0] >> 5) % 3);
      break;
    case 3: c.OnKeepAliveReply(p, n); break;
    case 4: {
      SKelvMessageSender s;
      s.eSource = (data[0] & 0x80) != 0 ? EKelvMessageSource::ClientMode : EKelvMessageSource::ServerMode;
      // The node id Prepare gives slot 1, which is the core's own slot here, since only case 2
      // uses the host core.
      s.nNodeId = 2001;
      uint8_t k = 0;
      const uint8_t* pPayload = nullptr;
      int32_t nPayload = 0;
      if (CKelvNetMessage::Check(p, size_t(n), &k, &pPayload, &nPayload)) FuzzTouch(pPayload, size_t(nPayload));
      c.DispatchMessage(p, size_t(n), s);
      break;
    }
    default: break;
  }
  TouchSlots(c);
  steamsim::ResetP2P();
  return 0;
}
