// Mission packets as peers send them: records of {role, kind, type, node, length (16-bit)} and the
// bytes, handed to the host's or a client's transport poll, then expanded, built by the catalogue
// and applied. Nothing may be read past the bytes given, the queues stay within their capacities,
// and every queued record passed the checks (a sender and, unless broadcast, a target of 0..15,
// a finite time, the side type at byte 2).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../../tests/online/FakeMissionLink.h"
#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"

namespace {

using namespace ORV::OnlineGame;

bool Take(const uint8_t*, uint32_t, float fTime, int32_t nSender) {
  if (!std::isfinite(fTime) || nSender < 0 || nSender > 15) std::abort();
  return true;
}

void CheckQueue(CPacketQueue& q, int32_t nOwn, bool bHost) {
  if (q.GetCount() > q.GetCapacity()) std::abort();
  for (int32_t i = 0; i < q.GetCount(); ++i) {
    const SPacketData& r = q.At(i);
    if (!IsPacketType(r.uType) || r.uSender > 15 || !std::isfinite(r.fTime) || r.uSender == nOwn) std::abort();
    if (bHost && IsHostOnlyPacketType(r.uType)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool bHost = (data[0] & 1) != 0;
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(bHost);
  for (int32_t t = 1; t <= kPacketTypeCount; ++t) COrv7MissionOnline::SetPacketApply(t, Take);
  CFakeMissionSession session;
  session.own = bHost ? 0 : 1 + (data[0] >> 4) % 15;
  session.states[2] = 5;
  CFakeMissionLink link;
  link.nodes = {1000, 20001, 20002, 20003};
  link.nodePlayer = {{1000, 0}, {20001, 1}, {20002, 2}, {20003, 3}};
  COrv7MissionNetwork channel;
  channel.Initialize(bHost, true, &link, &session);
  channel.Reset();
  size_t i = 1;
  // At most 300 packets a run: the receive queue (256) must fill.
  for (int n = 0; n < 300 && i + 6 <= size; ++n) {
    const uint8_t uKind = data[i] % 10;
    const uint8_t uType = data[i + 1];
    const uint16_t nNode = static_cast<uint16_t>(20000 + data[i + 2] % 5);
    size_t nLen = static_cast<size_t>(data[i + 3]) | (static_cast<size_t>(data[i + 4]) << 8);
    i += 5;
    if (nLen > size - i) nLen = size - i;
    link.inbound.push_back({std::vector<uint8_t>(data + i, data + i + nLen), nNode, uKind, uType});
    i += nLen;
  }
  channel.PollReceived();
  CheckQueue(channel.ReceiveQueue(), session.own, bHost);
  if (channel.SendQueue().GetCount() > COrv7MissionNetwork::kSendQueueSize) std::abort();
  channel.ApplyReceived();
  if (channel.ReceiveQueue().GetCount() != 0) std::abort();
  channel.DiscardReceived();
  channel.Flush();
  for (const SFakeSent& s : link.sent)
    if (s.bytes.size() != GetPacketWireSize(s.nType) || s.bytes[2] != s.nType) std::abort();
  for (int32_t t = 1; t <= kPacketTypeCount; ++t) COrv7MissionOnline::SetPacketApply(t, nullptr);
  COrv7PlayMode::Clear();
  return 0;
}
