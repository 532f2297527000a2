// Spawn and launcher packet values (raw bytes into every field, the sender from the input)
// through SpawnFromPacket and CreateGeneratorFromPacket, then a frame: a record whose sender
// does not drive the owner, or with a value out of range, adds nothing.
#include <cmath>
#include <cstring>
#include <vector>

#include "arms/ArmsFuzzWorld.h"
#include "online/OnlineArmsPackets.h"

namespace {

// Copies the next sizeof(T) bytes into the field and moves the read position on. When the input
// runs out the remaining bytes stay zero, so a short input still fills every field: two bytes left
// for a four-byte field give those two, then two zeros.
template <class T>
void Take(const std::vector<uint8_t>& in, size_t* pAt, T* pOut) {
  uint8_t b[sizeof(T)] = {};
  for (size_t i = 0; i < sizeof(T) && *pAt < in.size(); ++i) b[i] = in[(*pAt)++];
  std::memcpy(pOut, b, sizeof(T));
}

bool Finite(const float* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (!std::isfinite(p[i])) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 2) return 0;
  const std::vector<uint8_t> in(pData, pData + nSize);
  armsfuzz::World& w = armsfuzz::GetWorld();
  w.Reset(COrv7ArmsManager::kClient);
  size_t at = 1;
  const bool bLauncher = (in[0] & 1) != 0;
  if (!bLauncher) {
    SOnlineArmsSpawnPacket p;
    Take(in, &at, &p.nSender);
    // The low byte is read as signed and the remainder keeps its sign, so senders run from -3 to
    // 3: 0xFF gives -1, 0x07 gives 3.
    p.nSender = static_cast<int8_t>(p.nSender & 0xFF) % 4;
    Take(in, &at, &p.nWeaponType);
    Take(in, &at, &p.nSerial);
    Take(in, &at, &p.nSalvoIndex);
    Take(in, &at, &p.uLockKind);
    Take(in, &at, &p.uFlags);
    Take(in, &at, &p.nOwnerId);
    // World registers ids 0 to 3 only, so remainders of 4 and 5 name an owner that does not exist.
    p.nOwnerId %= 6;
    Take(in, &at, &p.nOwnerGeneration);
    Take(in, &at, &p.nTargetId);
    p.nTargetId %= 6;
    Take(in, &at, &p.nTargetGeneration);
    Take(in, &at, &p.afPosition);
    Take(in, &at, &p.aafRotation);
    Take(in, &at, &p.afVelocity);
    uint8_t uSpawnFlag = 0;
    Take(in, &at, &uSpawnFlag);
    // A necessary condition, not a sufficient one: a packet with good values may still be refused,
    // for its sender for example, so only a weapon made from bad values aborts.
    const bool bValid = p.nWeaponType >= 0 && p.nWeaponType < ORV::kArmsTypeCount && Finite(p.afPosition, 3) &&
                        Finite(&p.aafRotation[0][0], 9) && Finite(p.afVelocity, 3);
    ORV::COrv7Arms* pWeapon = w.arms.SpawnFromPacket(p, uSpawnFlag);
    if (pWeapon && !bValid) std::abort();
    // Reset emptied the manager, so after a refusal the pending count must still be zero.
    if (!pWeapon && w.arms.GetPendingCount() != 0) std::abort();
  } else {
    SOnlineGeneratorPacket p;
    Take(in, &at, &p.nSender);
    p.nSender = static_cast<int8_t>(p.nSender & 0xFF) % 4;
    Take(in, &at, &p.nLauncherKind);
    Take(in, &at, &p.nWeaponType);
    Take(in, &at, &p.nSerialBase);
    Take(in, &at, &p.nSalvoBase);
    Take(in, &at, &p.uLockKind);
    Take(in, &at, &p.nOwnerId);
    p.nOwnerId = static_cast<int16_t>(p.nOwnerId % 6);
    Take(in, &at, &p.uOwnerGeneration);
    // The count is taken raw and does not limit how much is read into the two target fields after
    // it, so it may disagree with them.
    Take(in, &at, &p.nTargetCount);
    Take(in, &at, &p.anTargetId);
    Take(in, &at, &p.auTargetGeneration);
    Take(in, &at, &p.nPacketValue);
    Take(in, &at, &p.afPosition);
    Take(in, &at, &p.aafRotation);
    Take(in, &at, &p.afVelocity);
    const bool bValid = p.nWeaponType >= 0 && p.nWeaponType < ORV::kArmsTypeCount && p.nLauncherKind >= -1 &&
                        p.nLauncherKind <= 6 && Finite(p.afPosition, 3) && Finite(&p.aafRotation[0][0], 9) &&
                        Finite(p.afVelocity, 3);
    const bool bMade = w.arms.CreateGeneratorFromPacket(p);
    if (bMade && !bValid) std::abort();
    // The list was empty after Reset, so the return value must be true exactly when one launcher
    // is listed.
    if (bMade != (w.arms.m_generators.GetCount() == 1)) std::abort();
  }
  // The frame runs after a refused packet too.
  w.arms.CommitTransforms(0.02f);
  w.arms.Update(0.02f);
  w.arms.LateUpdate(0.02f);
  w.Check();
  return 0;
}
