// A network mode's face for the mission packet tests and fuzz targets: what was sent, packets
// waiting to be received, a node list with players, and a session view.
#pragma once
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "online/mission/NetGameInterface.h"

namespace ORV::OnlineGame {

// A network mode's face: what was sent, and packets waiting to be received.
struct SFakeSent {
  uint16_t nNode;
  uint32_t nPlayer;
  bool bReliable;
  uint8_t nKind;
  uint8_t nType;
  std::vector<uint8_t> bytes;
  bool bByPlayer;
};
struct SFakeInbound {
  std::vector<uint8_t> bytes;
  uint16_t nNode;
  uint8_t nKind;
  uint8_t nType;
};

// Sends are only recorded in sent and never come back by themselves; a packet reaches the receiver
// only if the test puts it in inbound.
class CFakeMissionLink final : public IOrv7MissionLink {
public:
  // An empty queue gives -1 and leaves the outputs alone, while an empty packet gives 0 and is
  // still taken off. The copy stops at cap but the full length is returned: a 100-byte packet with
  // a cap of 64 copies 64 bytes and returns 100, so a caller can tell that it was cut.
  int32_t Pop(uint8_t* b, int32_t cap, uint16_t* pn, uint8_t* pk, uint8_t* pt) override {
    if (inbound.empty()) return -1;
    SFakeInbound in = inbound.front();
    inbound.pop_front();
    const int32_t n = static_cast<int32_t>(in.bytes.size());
    if (n > 0) std::memcpy(b, in.bytes.data(), static_cast<size_t>(n < cap ? n : cap));
    *pn = in.nNode;
    *pk = in.nKind;
    *pt = in.nType;
    return n;
  }
  void Discard() override {
    ++nDiscards;
    inbound.clear();
  }
  // Node and player are both recorded as 0 here; 0 is also the host's player number in the fake
  // session below.
  bool SendToHost(const void* p, uint32_t n, bool r, uint8_t k, uint8_t t) override {
    return Record(0, 0, r, k, t, p, n, false);
  }
  bool SendToNode(const void* p, uint32_t n, uint16_t node, bool r, uint8_t k, uint8_t t) override {
    return Record(node, GetNodePlayer(node), r, k, t, p, n, false);
  }
  // The node is recorded as 0 because none was named. bByPlayer is what tells this entry from a
  // send to the host, which also has node 0.
  bool SendByPlayerNo(const void* p, uint32_t n, uint32_t pl, bool r, uint8_t k, uint8_t t) override {
    return Record(0, pl, r, k, t, p, n, true);
  }
  int32_t GetNodeCount() const override { return static_cast<int32_t>(nodes.size()); }
  // The index must be below GetNodeCount(); it is not checked.
  uint16_t GetNodeId(int32_t i) const override { return nodes[static_cast<size_t>(i)]; }
  uint8_t GetNodePlayer(uint16_t node) const override {
    auto it = nodePlayer.find(node);
    // 255 stands for a node with no player.
    return it == nodePlayer.end() ? 255 : it->second;
  }
  uint16_t GetOwnNodeId() const override { return ownNode; }

  bool Record(uint16_t node, uint32_t pl, bool r, uint8_t k, uint8_t t, const void* p, uint32_t n, bool bp) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    // The bytes are copied, so the sender may reuse its buffer at once and the test can still
    // inspect them later.
    sent.push_back({node, pl, r, k, t, std::vector<uint8_t>(b, b + n), bp});
    return true;
  }

  std::vector<SFakeSent> sent;
  std::deque<SFakeInbound> inbound;
  std::vector<uint16_t> nodes;
  std::map<uint16_t, uint8_t> nodePlayer;
  uint16_t ownNode = 1000;
  int nDiscards = 0;
};

class CFakeMissionSession final : public IOrv7MissionSession {
public:
  int32_t GetOwnPlayerNo() const override { return own; }
  int32_t GetHostPlayerNo() const override { return 0; }
  // Numbers outside 0 to 15 read as state 0 instead of running off the array.
  int32_t GetMemberGameState(int32_t n) const override { return n >= 0 && n < 16 ? states[n] : 0; }
  bool IsRoomActive() const override { return true; }
  float GetMissionTime() const override { return time; }
  int32_t own = 0;
  int32_t states[16] = {6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
  float time = 3.0f;
};

}  // namespace ORV::OnlineGame
