// The flight-path database over mission items 8 and 9: bytes 0-3 give the size of item 8 (the
// descriptor stream), the rest after it is item 9 (the keys). A damaged stream must leave the
// database empty; a loaded one is walked whole: every path evaluated along its keys, sampled,
// traced, every ASM course evaluated, its legs cleared and rebuilt and a cursor run over it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/flight/path/FlightPathDataBase.h"
#include "game/flight/path/FlightPathTrace.h"
#include "game/flight/path/OffsetFlightPath.h"

namespace {
void Walk(const COrv7FlightPathBase& p) {
  const int32_t n = p.GetKeyCount();
  const int32_t nSteps = n < 64 ? n : 64;
  zylib::Vector4 pos, rot, dir;
  SFlightPathKey k;
  for (int32_t i = 0; i < nSteps; ++i) {
    const float t = p.GetKeyTime(i * (n / (nSteps ? nSteps : 1)));
    p.Evaluate(t, 0, &pos, &rot, true, 1.0f);
    p.Evaluate(t + 0.25f, i, &pos, &rot, false, 0.0f);
    p.EvaluateDirection(t, 0, &dir);
    p.SampleLinear(&k, t);
    p.GetKeyAnchored(&k, i);
    p.FindKeyIndex(t, i);
  }
  float t = 0.0f;
  p.TimeAtPosition(&t, {1.0f, 2.0f, 3.0f, 1.0f});
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 4) return 0;
  uint32_t uDesc = 0;
  std::memcpy(&uDesc, pData, 4);
  if (uDesc > nSize - 4) uDesc = static_cast<uint32_t>(nSize - 4);
  // Each item in a block of its own, so a read past either one is seen.
  std::vector<uint8_t> desc(pData + 4, pData + 4 + uDesc);
  std::vector<uint8_t> keys(pData + 4 + uDesc, pData + nSize);
  COrv7FlightPathDataBase db;
  db.Load(desc.empty() ? nullptr : desc.data(), static_cast<uint32_t>(desc.size()),
          keys.empty() ? nullptr : keys.data(), static_cast<uint32_t>(keys.size()));
  for (int32_t g = 0; g < db.GetGroupCount(); ++g) {
    const COrv7FlightPathGroup* pGroup = db.GetGroup(g);
    for (int32_t i = 0; i < pGroup->m_nPathCount; ++i) {
      const COrv7FlightPath* p = pGroup->GetPath(i);
      if (p->GetKeyCount() > 0 && !p->GetKey(p->GetKeyCount() - 1)) std::abort();
      Walk(*p);
      ORV::COrv7FlightPathTrace trace;
      trace.Start(static_cast<const COrv7FlightPathBase*>(p));
      for (int f = 0; f < 16 && trace.IsRunning(); ++f) trace.Update(1.0f / 60.0f);
      if (db.FindPath(p->GetGroupId(), p->GetPathId()) == nullptr) std::abort();
      if (p->GetKeyCount() > 0 && p->GetKeyCount() < 4096) {
        COrv7OffsetFlightPath o;
        o.Build(p->GetKeyCount(), p->GetKey(0));
      }
    }
    db.GetRandomPathOfGroup(pGroup->m_nGroupId);
    db.GetRandomPathForPhase(static_cast<uint32_t>(g) & 31u, pGroup->m_nGroupId);
  }
  for (int32_t a = 0; a < db.GetAsmPathCount(); ++a) {
    COrv7AsmPath* p = db.GetAsmPath(a);
    if (p->GetLegCount() > COrv7AsmPath::kMaxLegs) std::abort();
    Walk(*p);
    p->MarkLegCleared(p->GetLeg(0)->GetPathId());
    p->RebuildActiveLegs();
    COrv7AsmPathCursor cursor;
    cursor.Init(p, 0, 0.0f);
    SFlightPathKey k;
    for (int32_t i = 0; i < cursor.GetKeyCount() && i < 64; ++i) {
      cursor.CopyKey(i, &k);
      cursor.GetTime(i);
    }
    p->ClassifyTime(1.0f);
    p->GetLinkedPathAfter(p->GetLeg(0)->GetPathId());
    p->Reset();
  }
  if (db.GetGroupCount() == 0 && db.GetAsmPathCount() != 0) std::abort();
  return 0;
}
