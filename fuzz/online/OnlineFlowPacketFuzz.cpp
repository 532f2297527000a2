// The mission-flow, rule and join payloads (types 22 to 51) as peers send them, applied as the
// host (running the join of member 3) and as a client (member 2, joining): records of {type,
// sender, 16-bit length} and the payload, each cut to its type's size. The join controls step
// between records. Every index the appliers hand on lies within its manager, every name is
// terminated within its field, and the controls stay in their states.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/mission/PlayMode.h"
#include "online/MissionNetwork.h"
#include "online/MissionOnline.h"
#include "online/mission/JumpInControl.h"
#include "online/packets/PacketCatalogue.h"

namespace {

using namespace ORV::OnlineGame;

constexpr int32_t kUnits = 40;
constexpr int32_t kObjects = 120;

// Receives whatever the join control and the packet appliers hand on. It stores nothing: its
// setters only abort when an argument breaks its range, so a bad index or name surfaces at the
// call that passed it on.
struct FuzzWorld : IOrv7JumpInWorld {
  bool bHost = false;
  int32_t anState[16] = {};
  int32_t GetOwnPlayerNo() const override { return bHost ? 0 : 2; }
  int32_t GetHostPlayerNo() const override { return 0; }
  bool HasAuthority() const override { return bHost; }
  // Answers 0 for a member outside 0..15 instead of aborting, so asking about such a member is
  // allowed here, unlike in GetSlot.
  int32_t GetMemberGameState(int32_t n) const override { return n >= 0 && n < 16 ? anState[n] : 0; }
  // The clock stands still, so an interval measured with it is always zero.
  double GetSeconds() const override { return 0.0; }
  void Send(int32_t nType, const void* p, size_t n, uint8_t) override {
    if (!p || n == 0 || n > GetPacketPayloadSize(nType)) std::abort();
  }
  SJumpInEntry GetSlot(int32_t n) const override {
    if (n < 0 || n > 15) std::abort();
    SJumpInEntry e;
    e.nKind = n < 4 ? 1 : 0;
    return e;
  }
  // A null name is accepted; a given one may hold at most 127 characters before its terminator.
  void SetSlot(int32_t n, const SJumpInEntry&, const char* pszName) override {
    if (n < 0 || n > 15 || (pszName && std::strlen(pszName) > 127)) std::abort();
  }
  void ApplyAirframe(int32_t n, const uint8_t* p) override {
    if (n < 0 || n > 15 || !p) std::abort();
  }
  // strnlen stops at the end of the field, so a name without a terminator is measured without
  // reading beyond it.
  void ApplyPlayer(int32_t n, const SJumpInPlayerEntry& e) override {
    if (n < 0 || n > 15 || strnlen(e.acName, sizeof e.acName) > 127) std::abort();
  }
  int32_t GetUnitCount() const override { return kUnits; }
  void ApplyUnitEntry(int32_t n, const SUnitPriorityEntry&) override {
    if (n < 0 || n >= kUnits) std::abort();
  }
  int32_t GetObjectCount() const override { return kObjects; }
  // The negated comparison also catches NaN, which f < 0.0f would let through.
  void ApplyObjPriority(int32_t n, float f) override {
    if (n < 0 || n >= kObjects || !(f >= 0.0f)) std::abort();
  }
  void SetPendingRemotePacket(int32_t n, const STargetEntry& e) override {
    if (n < 0 || n > 15 || e.uMode > 2) std::abort();
  }
  void SetCapitalStage(int32_t n) override {
    if (n != 0 && n != 1) std::abort();
  }
  // A value differs from itself only when it is NaN, so infinities pass. The array must hold 16
  // floats.
  void ApplyDominationState(const int32_t*, const float* af) override {
    for (int i = 0; i < 16; ++i)
      if (!(af[i] == af[i])) std::abort();
  }
  void OnAircraftChange(const SMemberAircraft&, int32_t n, int32_t nKind) override {
    if (n < 0 || n > 15 || nKind < 0 || nKind > 2) std::abort();
  }
  void RemovePlayer(int32_t n) override {
    if (n < 0 || n > 15) std::abort();
  }
  void NotifyMemberLeft(int32_t n) override {
    if (n < 0 || n > 15) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  FuzzWorld world;
  world.bHost = (data[0] & 1) != 0;
  for (int32_t n = 0; n < 4; ++n) world.anState[n] = 6;
  // Member 3 alone differs from the other joined members, and it is the one the host's control is
  // started for below.
  world.anState[3] = 5;
  SetJumpInWorld(&world);
  COrv7PlayMode::Set(false, true, true);
  COrv7PlayMode::SetHost(world.bHost);
  COrv7MissionNetwork::InstallHubReceivers(true);
  COrv7MissionNetwork channel;
  channel.Initialize(world.bHost, true, nullptr);
  COrv7JumpInControl* c = channel.GetJumpInControl();
  c->Start(world.bHost ? 3 : 2);
  c->Update();
  size_t i = 1;
  uint8_t ab[kPacketPayloadSize];
  for (int n = 0; n < 200 && i + 4 <= size; ++n) {
    // The remainder keeps the type in 22..51: a byte of 35 gives 22 + 5 = 27.
    const int32_t nType = 22 + data[i] % 30;
    // Senders run from 0 to 16, so one number past the last member is tried too.
    const int32_t nSender = data[i + 1] % 17;
    size_t nLen = static_cast<size_t>(data[i + 2]) | (static_cast<size_t>(data[i + 3]) << 8);
    i += 4;
    if (nLen > size - i) nLen = size - i;
    const uint32_t nSize = GetPacketPayloadSize(nType);
    // The applier always gets the type's full size, so a short payload must end in zeros and not
    // in bytes left from the previous record.
    std::memset(ab, 0, sizeof ab);
    std::memcpy(ab, data + i, nLen < nSize ? nLen : nSize);
    // Skips the whole declared length, even where the copy above was cut to the type's size, so
    // the next record starts in the right place.
    i += nLen;
    COrv7MissionOnline::ApplyPacket(nType, ab, nSize, 0.0f, nSender);
    c->Update();
    if (c->GetState() < 0 || c->GetState() > 8) std::abort();
  }
  c->Abort();
  c->Update();
  COrv7MissionNetwork::InstallHubReceivers(false);
  COrv7PlayMode::Clear();
  // The world is a local object, so its registration has to end before returning, and only after
  // the control's last update.
  SetJumpInWorld(nullptr);
  return 0;
}
