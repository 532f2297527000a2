// The modules' receive filters and the modes' receive sorting over received packets of any data
// type, parameter and length: records of {side and sender, data type, parameter, subject (2),
// length (2)} and the payload; the host also has three joined links to relay to. The header's
// subject is forged freely; the sender (bits 2-3: one of the links, or none) is the link the
// packet came on.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "FuzzTouch.h"
#include "net/KelvNetContext.h"
#include "net/KelvNetMode.h"
#include "net/KelvNetNode.h"
#include "net/KelvNetPacket.h"
#include "steam/sim.h"
#include "steam/sim_networking.h"

namespace {

using namespace KELV;

// Builds received packets from the input, queues them on the host's or client's module, and lets
// PreProc sort them into session records, voice records and held packets, which are then read byte
// by byte. One World serves every input, so Clear has to empty it after the results are read. The
// simulated platform has one current user, so the matching id is set before either machine runs.
constexpr uint64_t kHost = 0x0110000100000700ull;
constexpr uint64_t kClient = 0x0110000100000701ull;

// Adds at the tail, so packets are sorted in the order of their records. The packet's own next
// link is left as it is.
void Append(CKelvNetPacket** pp, CKelvNetPacket* p) {
  if (*pp == nullptr) {
    *pp = p;
    return;
  }
  CKelvNetPacket* pTail = *pp;
  while (pTail->GetNext() != nullptr) pTail = pTail->GetNext();
  pTail->SetNext(p);
}

// Takes every byte sent to it.
class SinkSocket : public CKelvNetSocket {
public:
  bool IsWritable() override { return true; }
  // Reads each byte but masks the sum to 0, so the result is n: a 5-byte send reports 5 bytes
  // taken.
  int32_t Send(const void* p, int32_t n) override { return int32_t(FuzzTouch(p, size_t(n)) & 0) + n; }
};

struct World {
  SinkSocket sink;
  CKelvSteamNetModeNetworkServer host;
  CKelvSteamNetModeNetworkClient client;
  CKelvNetModuleServer* pHostModule = nullptr;
  CKelvNetModuleClient* pClientModule = nullptr;
  World() {
    steamsim::ResetP2P();
    KelvNetResetContexts();
    steamsim::SetUserId(kHost);
    host.Initialize(kHost);
    pHostModule = host.GetServer()->GetModule();
    CKelvNetNodeProcDatabase* pDb = pHostModule->GetDatabase();
    // Each link is added straight to the database with the shared sink as its socket, then
    // announced as joined. A procedure the database refuses is still owned here and is deleted.
    for (uint16_t id : {20001, 20002, 20003}) {
      auto* p = new CKelvSteamNetNodeProcServer();
      p->Attach(id, new CKelvNetNode(nullptr, &sink, nullptr, nullptr, false), CKelvNetNodeProc::STATUS_BIT_CONNECT);
      p->CreateSpool();
      if (!pDb->Add(p)) {
        delete p;
        continue;
      }
      SKelvNetJoinRecord r{};
      r.an[0] = id;
      pDb->NotifyJoinNode(id, r);
    }
    host.PostProc();
    steamsim::SetUserId(kClient);
    client.Initialize(kHost, 1, 2);
    pClientModule = client.GetClient()->GetModule();
  }
  // Back to the state after construction: records, held packets and queued sends gone.
  void Clear() {
    steamsim::SetUserId(kHost);
    host.ClearSessionList();
    host.ClearVoiceList();
    host.ClearHeldPackets();
    CKelvNetNodeProcDatabase* pDb = pHostModule->GetDatabase();
    // Runs each link's PostProc until its spool is empty, so relayed data does not pile up across
    // inputs. The limit of 1000 ends the loop if a spool never drains.
    for (CKelvNetNodeProc* p = pDb->First(); p != nullptr; p = p->m_pNext)
      for (int k = 0; k < 1000 && p->HasSpoolData(); ++k) p->PostProc(pDb, nullptr, 1);
    steamsim::SetUserId(kClient);
    client.ClearSessionList();
    client.ClearVoiceList();
    client.ClearHeldPackets();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static World* pWorld = new World();
  World& w = *pWorld;
  volatile uint32_t s = 0;
  size_t i = 0;
  while (i + 7 <= nSize) {
    const uint8_t nFlags = pData[i];
    const bool bHost = (nFlags & 1) != 0;
    const uint8_t nType = pData[i + 1];
    const uint8_t nParam = pData[i + 2];
    const uint16_t nSubject = uint16_t(pData[i + 3] | pData[i + 4] << 8);
    // Gives lengths from 0 to 2000, before the cut to the bytes that are left.
    size_t nLen = size_t(pData[i + 5] | pData[i + 6] << 8) % 2001;
    i += 7;
    if (nLen > nSize - i) nLen = nSize - i;
    auto* p = new CKelvNetPacket();
    // The subject also fills the link field. If Build refuses the values, the packet is dropped
    // but its payload bytes are still skipped, so the next record starts in the right place.
    if (!p->Build(0, 3, 1, nSubject, nSubject, nType, nParam, pData + i, uint32_t(nLen), 1)) {
      delete p;
      p = nullptr;
    }
    i += nLen;
    if (p != nullptr) {
      // Flags 0x05 mean the host side with sender value 1, so node 20002; value 3 means no link
      // and gives 0xFFFF. The sender is set apart from the header's subject, so the two can
      // disagree.
      const uint8_t nSender = (nFlags >> 2) & 3;
      p->SetSenderNodeId(nSender < 3 ? uint16_t(20001 + nSender) : uint16_t(0xFFFF));
      // From here the module's receive list holds the packet, and this function no longer deletes
      // it.
      Append(bHost ? w.pHostModule->RecvList() : w.pClientModule->RecvList(), p);
    }
    // Bit 1 sorts at once; without it packets gather, so one PreProc may meet a single packet or a
    // long list.
    if ((nFlags & 2) != 0) {
      steamsim::SetUserId(bHost ? kHost : kClient);
      if (bHost) w.host.PreProc();
      else w.client.PreProc();
    }
  }
  // A last pass on both sides sorts the packets that no record's bit 1 has flushed.
  steamsim::SetUserId(kHost);
  w.host.PreProc();
  steamsim::SetUserId(kClient);
  w.client.PreProc();
  for (const auto* r = w.host.Records().GetSessionList(); r != nullptr; r = r->pNextRcvInfo)
    s = s + FuzzTouch(r->pMsg, r->nLength) + r->nSenderNodeId;
  for (const auto* r = w.client.Records().GetSessionList(); r != nullptr; r = r->pNextRcvInfo)
    s = s + FuzzTouch(r->pMsg, r->nLength);
  for (const auto* v = w.host.Records().GetVoiceList(); v != nullptr; v = v->pNextRcvData)
    s = s + FuzzTouch(v->pRecord, kVoiceRecordSize);
  for (const auto* v = w.client.Records().GetVoiceList(); v != nullptr; v = v->pNextRcvData)
    s = s + FuzzTouch(v->pRecord, kVoiceRecordSize);
  for (CKelvNetPacket* p : w.host.HeldPackets()) s = s + FuzzTouch(p->GetPayload(), p->GetPayloadLength());
  for (CKelvNetPacket* p : w.client.HeldPackets()) s = s + FuzzTouch(p->GetPayload(), p->GetPayloadLength());
  (void)s;
  // Must follow the loops above, because they walk the records and held packets that this call
  // drops.
  w.Clear();
  return 0;
}
