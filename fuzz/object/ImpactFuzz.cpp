// A remote impact record (mode, sender, kind, flags, attacker slot, damage, dealt and result as
// raw float bits) through OnDamage of another player's aircraft, then a remote status record of
// the remaining bytes: hit points stay finite and inside 0..maxHp, and a refused record changes
// nothing.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/object/core/ArmsImpactData.h"
#include "game/flight/ObjDfm.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"

namespace {

// One impact goes through IsAcceptable and OnDamage of a mirror, then ApplyRemoteStatus runs on
// that same mirror, so the second stage starts from the hit points the first one left. Each mirror
// holds its online and dfm parts by value, and the online part points back at it. A broken rule
// aborts, which is how the fuzzer sees a failure.
class Mirror : public ORV::COrv7ObjBase {
public:
  explicit Mirror(int32_t nMember) {
    online.m_nMemberIndex = nMember;
    online.SetOwner(this);
    m_pOnline = &online;
  }
  bool IsOtherPlayer() const override { return true; }
  ORV::COrv7Obj_Dfm* GetDfm() override { return &dfm; }
  ORV::COrv7Obj_Online online;
  ORV::COrv7Obj_Dfm dfm;
};

float TakeFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

void CheckHp(const ORV::COrv7Obj_Life& life) {
  if (!std::isfinite(life.m_fHitPoints) || life.m_fHitPoints < 0.0f || life.m_fHitPoints > life.m_fMaxHp) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  constexpr size_t kHead = 20;
  if (nSize < kHead) return 0;
  static ORV::COrv7ObjManager* s_pManager = new ORV::COrv7ObjManager();
  COrv7PlayMode::Set(false, true, true);
  ORV::SetCurrentObjManager(s_pManager);
  Mirror target(3), shooter(5);
  s_pManager->RegisterObj(&target, 0);
  s_pManager->RegisterObj(&shooter, 1);

  const std::vector<uint8_t> in(pData, pData + nSize);  // exact size: reads past it are caught
  ORV::SArmsImpactData impact;
  const int32_t nMode = 1 + (in[0] & 1);
  const int32_t nSender = static_cast<int8_t>(in[1]);
  // The top bit picks between two ranges: 0x83 gives 1003, while 0x03 stays 3.
  impact.uKind = (in[2] & 0x80) ? 1000u + (in[2] & 0x7) : in[2];
  impact.uFlags = in[3];
  // The signed remainder keeps the id in -2..2, so it can match the indexes 0 and 1 registered
  // above or miss both.
  impact.attacker.m_nId = static_cast<int16_t>(static_cast<int8_t>(in[4]) % 3);
  impact.attacker.m_uGeneration = 0;
  impact.nWeaponSerial = static_cast<int8_t>(in[5]);
  impact.fDamage = TakeFloat(&in[8]);
  impact.fDealt = TakeFloat(&in[12]);
  impact.fResult = TakeFloat(&in[16]);
  if (in[6] & 1) target.m_life.m_uFlags |= ORV::COrv7Obj_Life::kTiedToPosition;

  const float fHp = target.m_life.m_fHitPoints;
  const uint32_t uFlags = target.m_life.m_uFlags;
  // Asked before OnDamage, since the answer must describe the state the impact meets, not the
  // state it leaves.
  const bool bAccepted = target.m_life.IsAcceptable(impact, nMode, nSender);
  target.OnDamage(&impact, nMode, nSender);
  if (!bAccepted && (target.m_life.m_fHitPoints != fHp || target.m_life.m_uFlags != uFlags)) std::abort();
  CheckHp(target.m_life);

  const uint8_t* pRecord = in.data() + kHead;
  const size_t nRecord = nSize - kHead;
  const int32_t nStatusSender = in[7] & 0xF;
  const float fBefore = target.m_life.m_fHitPoints;
  const bool bApplied = target.online.ApplyRemoteStatus(nRecord ? pRecord : nullptr, nRecord, nStatusSender);
  // Status must be applied exactly when it has at least two bytes and comes from member 3, the
  // target's own index.
  if (bApplied != (nRecord >= 2 && nStatusSender == 3)) std::abort();
  if (!bApplied && target.m_life.m_fHitPoints != fBefore) std::abort();
  CheckHp(target.m_life);

  // The manager is static but the mirrors live on this stack frame, so both must leave it before
  // the return.
  s_pManager->UnregisterObj(&shooter, -1);
  s_pManager->UnregisterObj(&target, -1);
  ORV::SetCurrentObjManager(nullptr);
  return 0;
}
