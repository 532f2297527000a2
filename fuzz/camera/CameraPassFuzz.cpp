// Camera-pass data of any size and content: a pass table (ORV_FUZZ_PASS_TABLE) loaded with its
// fix-up, as the common table and (a copy) as the aircraft table, and copies set as the three
// cockpit passes; or one pass record bound, fixed up twice; then each record sampled before, along
// and past its keys in both directions, every sampled value read.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPassRecord.h"

namespace {

uint32_t Touch(const CameraPassSample& s) {
  unsigned char bytes[sizeof(CameraPassSample)];
  std::memcpy(bytes, &s, sizeof(s));
  uint32_t u = 0;
  for (unsigned char b : bytes) u += b;
  return u;
}

uint32_t SampleAll(const CameraPassRecord* r) {
  if (!r) return 0;
  uint32_t u = static_cast<uint32_t>(r->GetKindGroup()) + static_cast<uint32_t>(r->NeedsObject()) +
               static_cast<uint32_t>(r->GetTargetMode());
  const int32_t nKeys = r->GetKeyCount();
  const float d = r->GetKeyInterval();
  const int32_t nSteps = nKeys < 64 ? nKeys + 1 : 64;
  for (int32_t i = -1; i <= nSteps; ++i) {
    const float t = std::isfinite(d) ? (static_cast<float>(i) + 0.5f) * d : static_cast<float>(i);
    for (bool bReverse : {false, true}) {
      CameraPassSample s;
      if (ORV::COrv7CameraPassDataBase::Sample(r, t, bReverse, &s)) u += 1;
      u += Touch(s);
    }
  }
  // Every key, lens block, time scale and target of a sampled record is inside it.
  if (r->IsValid() && r->IsFixedUp() && !r->GetKeys()) std::abort();
  return u;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 64 * 1024) return 0;
  std::vector<uint8_t> item(pData, pData + nSize);  // exact size: reads past it are caught
  uint8_t* p = item.empty() ? nullptr : item.data();
  uint32_t u = 0;
#ifdef ORV_FUZZ_PASS_TABLE
  ORV::COrv7CameraPassDataBase* db = ORV::COrv7CameraPassDataBase::Create();
  db->LoadCommonTable(p, nSize);
  const std::vector<uint8_t> once = item;
  db->LoadCommonTable(p, nSize);
  if (item != once) std::abort();  // the fix-up is idempotent
  for (int32_t i = 0; i < db->GetPassCount() && i < 256; ++i) u += SampleAll(db->GetCommonPass(i));
  u += static_cast<uint32_t>(db->FindInFirstTable(nSize > 4 ? pData[0] : 0));
  // The game resource's items: the aircraft table and the cockpit passes, each in its own copy.
  std::vector<uint8_t> aircraft(pData, pData + nSize);
  db->LoadAircraftTable(aircraft.empty() ? nullptr : aircraft.data(), nSize);
  for (int32_t i = 0; i < db->GetAircraftPassCount() && i < 256; ++i) u += SampleAll(db->GetAircraftPassByIndex(i));
  u += static_cast<uint32_t>(db->FindInSecondTable(nSize > 4 ? pData[1] : 0));
  std::vector<std::vector<uint8_t>> cockpit(3, std::vector<uint8_t>(pData, pData + nSize));
  for (int32_t w = 0; w < 3; ++w) db->SetCockpitPass(w, cockpit[w].empty() ? nullptr : cockpit[w].data(), nSize);
  for (int32_t w = 0; w < 3; ++w) u += SampleAll(db->GetCockpitPass(w));
  ORV::COrv7CameraPassDataBase::Destroy();
#else
  CameraPassRecord r;
  if (r.Bind(p, nSize)) {
    if (!r.Fixup()) std::abort();
    const std::vector<uint8_t> once = item;
    CameraPassRecord again;
    if (!again.Bind(p, nSize) || !again.Fixup() || item != once) std::abort();
  } else if (r.Fixup()) {
    std::abort();
  }
  u += SampleAll(&r);
#endif
  volatile uint32_t uSink = u;
  (void)uSink;
  return 0;
}
