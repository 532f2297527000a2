// Random definitions of the trail and gunfire generator kinds (smoke trail, tracer stream,
// riding tracer, flak burst) built on an owner that moves by the input's steps (any float),
// run through up to 40 worker frames with each kind's draw callback on its record. After the
// frames every effect is cleared and the library's counters and heaps must be back where they
// started.
#include <cstring>
#include <vector>

#include "effect/EffectRuntimeCheck.h"
#include "effector/EffectFiles.h"
#include "effector/EffectGenerator.h"
#include "effector/EffectLibraryScope.h"
#include "effector/EffectNode.h"
#include "effector/EffectObserver.h"
#include "effector/GeneratorKinds.h"
#include "effector/Worker.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n, at = 0;
  uint8_t Byte() { return at < n ? p[at++] : 0; }
  float Float() {
    uint8_t b[4] = {Byte(), Byte(), Byte(), Byte()};
    float f;
    std::memcpy(&f, b, 4);
    return f;
  }
};

struct Owner {
  int32_t nKind = 7;
  zylib::Vector4 position{0, 0, 0, 1};
  float afValues[2] = {};
  bool bActive = false;
};

struct Library {
  Library() {
    Effector::SNodeHooks h;
    h.pfnOwnerKind = [](const void* p) { return static_cast<const Owner*>(p)->nKind; };
    h.pfnOwnerPosition = [](const void* p) { return static_cast<const Owner*>(p)->position; };
    h.pfnOwnerPose = [](const void* p, bool, zylib::Matrix44* m) {
      m->SetIdentity();
      m->row[3] = static_cast<const Owner*>(p)->position;
    };
    h.pfnReuseNumber = [](const void*) { return 1u; };
    Effector::SetNodeHooks(h);
    Effector::SGeneratorOwnerHooks v;
    v.pfnFloatValue = [](const void* p, int32_t k) { return k >= 0 && k < 2 ? static_cast<const Owner*>(p)->afValues[k] : 0.0f; };
    v.pfnDemoActive = [](const void* p) { return static_cast<const Owner*>(p)->bActive; };
    Effector::SetGeneratorOwnerHooks(v);
    nFreeBytes = Effector::CLibrary::GetGeneratorHeap()->GetFreeBytes();
  }
  effecttest::ScopedEffectView library;
  uint32_t nFreeBytes = 0;
};

Library& GetLibrary() {
  static Library s_library;
  return s_library;
}

constexpr uint8_t kKinds[] = {27, 34, 11, 8};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Library& lib = GetLibrary();
  Reader in{pData, nSize};
  const uint8_t nKind = kKinds[in.Byte() % sizeof kKinds];
  Owner owner;
  owner.nKind = in.Byte() % 36;
  owner.bActive = (in.Byte() & 1) != 0;
  owner.afValues[0] = in.Float();
  owner.afValues[1] = in.Float();
  const int32_t nFrames = 1 + in.Byte() % 40;
  // One entry, one link, one definition.
  const size_t nDefBase = 32 + 16;
  std::vector<uint8_t> b(nDefBase + 352 + 8, 0);
  std::memcpy(b.data(), "BFX 0100", 8);
  const int32_t counts[3] = {1, 1, 1};
  std::memcpy(b.data() + 8, counts, sizeof counts);
  const int16_t nOne = 1;
  std::memcpy(b.data() + 32 + 6, &nOne, 2);
  std::memcpy(b.data() + 32 + 8, &nOne, 2);
  uint8_t* d = b.data() + nDefBase;
  for (size_t k = 0; k < 352; ++k) d[k] = in.Byte();
  d[0] = nKind;
  d[4] = 0;  // drawn in render layer 1

  Effector::CBFX& bfx = Effector::CBFX::Get();
  Effector::CWorker& w = *Effector::CWorker::Get();
  if (bfx.Load(b.data(), b.size(), 0)) {
    Effector::EffectRequest r;
    r.pDefinition = bfx.GetEntry(0);
    r.pObject = (owner.nKind & 1) || owner.nKind == 32 ? &owner : nullptr;
    r.nHandle = 1;
    r.nSkillLevel = in.Byte() % 12;
    w.StartEffect(r);
    const Effector::SGeneratorKind* pKind = Effector::FindGeneratorKind(nKind);
    for (int32_t f = 0; f < nFrames; ++f) {
      owner.position.x += in.Float();
      owner.position.y += in.Float();
      owner.position.z += in.Float();
      w.Update(1.0f / 60.0f);
      w.BeginFrame();
      w.SortStep();
      w.NodeWaitStep();
      w.SubmitStep();
      w.NodeRepeatStep();
      for (Effector::CGenerator* g = w.GetObserver(0).GetGenerators(); g; g = g->m_pNext)
        if (g->m_pDrawRecord && pKind && pKind->pfnDraw) pKind->pfnDraw(g->m_pDrawRecord);
    }
  }
  w.ClearAll(false);
  w.Update(1.0f / 60.0f);
  effectfuzz::ReleaseFrameAndCheck(lib.nFreeBytes);
  return 0;
}
