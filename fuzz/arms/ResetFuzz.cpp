// Every weapon kind's launch set-up over fuzzed shooter data: the input gives the slot index,
// the shooter's kind bits, category and airframe class, its gunner values and its weapon entries
// (each entry list handed over in a buffer of exactly its size). Every parameter word of each
// copy is read back, and every float word must stay finite.
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "common/FuzzInput.h"
#include "game/arms/Arms.h"
#include "game/arms/ArmsGenerator.h"
#include "game/arms/classes/ArmsClassTable.h"
#include "game/arms/classes/ArmsParamBlock.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjComponents.h"

namespace {

class Shooter : public ORV::COrv7ObjBase {
public:
  bool IsPlayer() const override { return bPlayer; }
  bool IsInDfm() override { return bInDfm; }
  bool IsSupportAircraft() const override { return bSupport; }
  bool bPlayer = false, bInDfm = false, bSupport = false;
};

// Words that are not floats: the head bytes, the bullet's flag bytes, the missile's two ints and
// the blast's spared object id.
bool IsFloatWord(ORV::EArmsBlockKind eKind, int32_t n) {
  using K = ORV::EArmsBlockKind;
  if (n == 0) return false;
  switch (eKind) {
    case K::kBullet: return n != 22;
    case K::kMissile:
    case K::kVlsMissile: return n != 31 && n != 32;
    case K::kExplosion: return n != 13;
    default: return true;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static Shooter* s_pShooter = [] {
    auto* p = new Shooter;
    p->m_pFlight = new ORV::COrv7Obj_Flight(p);
    return p;
  }();
  static Shooter* s_pTarget = new Shooter;
  ORV::ResetArmsParamAreas();
  if (nSize < 4) return 0;
  const uint8_t uSlot = pData[0];
  const uint8_t uBits = pData[1];
  Shooter& shooter = *s_pShooter;
  shooter.bPlayer = (uBits & 1) != 0;
  shooter.bInDfm = (uBits & 2) != 0;
  shooter.bSupport = (uBits & 16) != 0;
  shooter.m_nCategory = pData[2];
  shooter.m_nAircraftClass = pData[3];
  s_pTarget->bPlayer = s_pTarget->bInDfm = (uBits & 8) != 0;
  size_t at = 4;
  std::unique_ptr<ORV::SArmsGunnerValues> gunner;
  if ((uBits & 4) && nSize - at >= sizeof(ORV::SArmsGunnerValues)) {
    gunner.reset(new ORV::SArmsGunnerValues);
    std::memcpy(gunner.get(), pData + at, sizeof(ORV::SArmsGunnerValues));
    at += sizeof(ORV::SArmsGunnerValues);
  }
  shooter.m_pGunnerValues = gunner.get();
  const size_t nRecords = (nSize - at) / sizeof(ORV::SArmsWeaponRecord);
  std::unique_ptr<ORV::SArmsWeaponRecord[]> records(nRecords ? new ORV::SArmsWeaponRecord[nRecords] : nullptr);
  if (nRecords) std::memcpy(static_cast<void*>(records.get()), pData + at, nRecords * sizeof(ORV::SArmsWeaponRecord));
  shooter.m_pFlight->m_pWeaponRecords = records.get();
  shooter.m_pFlight->m_nWeaponRecords = static_cast<int32_t>(nRecords);

  alignas(16) static unsigned char s_storage[2048];
  for (int32_t t = 0; t < ORV::kArmsTypeCount; ++t) {
    auto* p = static_cast<ORV::COrv7ArmsTemplate*>(ORV::ConstructArms(t, s_storage, s_storage + 1024));
    if (!p) continue;
    p->m_pOwner = &shooter;
    p->m_pTarget = s_pTarget;
    p->m_uSalvoIndex = uSlot;
    p->m_nShotSerial = uBits;
    p->ResetParams();
    const ORV::SArmsParamArea* pArea = ORV::GetArmsParamArea(t);
    if (const uint32_t* w = static_cast<const uint32_t*>(p->GetStateParams()); w && pArea) {
      const int32_t nWords = ORV::GetArmsBlockWords(pArea->eKind);
      fuzzinput::TouchBytes(w, sizeof(uint32_t) * static_cast<size_t>(nWords));
      for (int32_t i = 0; i < nWords; ++i) {
        if (IsFloatWord(pArea->eKind, i) && !std::isfinite(ORV::ArmsWordFloat(w, i))) __builtin_trap();
      }
    }
    if (!std::isfinite(p->m_current.m_vPosition.x) || !std::isfinite(p->m_current.m_vPosition.z)) __builtin_trap();
    p->Terminate();
    p->~COrv7ArmsTemplate();
  }
  shooter.m_pFlight->m_pWeaponRecords = nullptr;
  shooter.m_pFlight->m_nWeaponRecords = 0;
  shooter.m_pGunnerValues = nullptr;
  return 0;
}
