// Control and data messages dispatched to the node procedures of a host and a client: records of
// {procedure, command, phase, subject (2), link (2), data type, payload length} and the payload.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "FuzzTouch.h"
#include "net/KelvNetNode.h"
#include "net/KelvNetNodeProc.h"
#include "net/KelvNetPacket.h"

namespace {

using namespace KELV;

// Runs each record through Dispatch on either one of three host links or the client's connect
// procedure, chosen by the lowest bit of the record's first byte. The host database starts with
// three links, and the client is first taken through a join answer. Dispatch may add packets to
// the two lists, which are read and freed at the end. The owner sums what the databases report, so
// those values are read as well.
struct Owner : CKelvNetNodeNotify {
  uint32_t n = 0;
  void NotifyAddNode(const SKelvNetJoinRecord& r) override { n += r.an[0] + r.an[2] + r.an[3]; }
  void NotifyDelNode(uint16_t id) override { n += id; }
};

CKelvNetNodeProc* NewServer(uint16_t nId) {
  auto* p = new CKelvSteamNetNodeProcServer();
  p->Attach(nId, new CKelvNetNode(nullptr), CKelvNetNodeProc::STATUS_BIT_CONNECT);
  p->CreateSpool();
  return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Owner hostOwner, clientOwner;
  CKelvSteamNetNodeProcDatabase hostDb(&hostOwner), clientDb(&clientOwner);
  for (uint16_t id : {20001, 20002, 20003}) hostDb.Add(NewServer(id));
  CKelvSteamNetNodeProcConnect connect;
  connect.Attach(-1, new CKelvNetNode(nullptr), 0);
  connect.CreateSpool();
  connect.SetJoinValues(1, 2);
  {
    CKelvSteamNetPacket ok;
    const uint8_t ports[4] = {0x29, 0x4F, 0x21, 0x4E};
    ok.Build(0, 0, 2, 20001, 20001, 4, 255, ports, 4, 1);
    // The join answer is taken before the loop, so the fuzzed records reach a client that has
    // already been through this step.
    connect.TakeConnectOk(ok);
    connect.RegisterDatabase(&clientDb);
  }
  CKelvNetPacket* pHostList = nullptr;
  CKelvNetPacket* pClientList = nullptr;
  CKelvSteamNetPacket packet;
  size_t i = 0;
  while (i + 9 <= nSize) {
    const uint8_t nSel = pData[i];
    const uint8_t nCommand = pData[i + 1];
    const uint8_t nPhase = pData[i + 2] % 4;
    const uint16_t nSubject = uint16_t(pData[i + 3] | pData[i + 4] << 8);
    const uint16_t nLink = uint16_t(pData[i + 5] | pData[i + 6] << 8);
    const uint8_t nType = pData[i + 7];
    size_t nLen = pData[i + 8];
    i += 9;
    // A length beyond the end is cut to the bytes left, so the last record may carry a shorter
    // payload than it states.
    if (nLen > nSize - i) nLen = nSize - i;
    packet.Build(0, nCommand, nPhase, nSubject, nLink, nType, 255, pData + i, uint32_t(nLen), 1);
    i += nLen;
    if (nSel % 2 == 0) {
      // One of the host's links (the first that is left), then the host's refresh.
      CKelvNetNodeProc* p = hostDb.First();
      // Steps 0 to 2 links forward but stops at the last one: nSel 4 asks for the third link and
      // gets the second if only two are left.
      for (int k = 0; p != nullptr && k < (nSel / 2) % 3 && p->m_pNext != nullptr; ++k) p = p->m_pNext;
      if (p != nullptr) p->SetStatusBits(p->Dispatch(&hostDb, &pHostList, packet));
      hostDb.Refresh();
    } else {
      connect.SetStatusBits(connect.Dispatch(&clientDb, &pClientList, packet));
      // After a disconnect the other nodes are dropped and the connect and stream bits are set
      // again, so later records can go on using the same procedure.
      if (connect.IsDisconnected()) {
        uint16_t nOwn = 0xFFFF;
        connect.GetNode(&nOwn);
        clientDb.RemoveAllExcept(nOwn);
        connect.SetStatusBits(CKelvNetNodeProc::STATUS_BIT_CONNECT | CKelvNetNodeProc::STATUS_BIT_STREAM);
      }
    }
  }
  volatile uint32_t s = hostOwner.n + clientOwner.n;
  for (CKelvNetPacket** pp : {&pHostList, &pClientList}) {
    // The head moves to the next packet before the current one is deleted, since the link is
    // stored in the packet itself.
    while (CKelvNetPacket* p = *pp) {
      *pp = p->GetNext();
      s = s + FuzzTouch(p->GetPayload(), p->GetPayloadLength());
      delete p;
    }
  }
  for (const CKelvNetNodeProc* p = clientDb.First(); p != nullptr; p = p->m_pNext)
    s = s + uint32_t(p->ClientInfo().Host()) + p->ClientInfo().nPlayerNo;
  (void)s;
  return 0;
}
