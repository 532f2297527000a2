// Random definitions of the trail, smoke, gunfire, spark, board, weather and thunder generator kinds and
// of decals (on the camera or handed to the decal system) built on an owner that answers what
// weapons and weather objects give and moves by the input's steps (any float),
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
#include "effector/ImpactGenerators.h"
#include "effector/LightGenerators.h"
#include "effector/TrailSegments.h"
#include "effector/GeneratorWorldHooks.h"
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
  int32_t nClass = 0;
  zylib::Vector4 normal{0, 1, 0, 0};
  Effector::SGunTable table;
  bool bGun = false;
  int32_t nWeather = 0;
  float fIntensity = 1.0f;
};
const Owner* O(const void* p) { return static_cast<const Owner*>(p); }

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
    v.pfnAfterburnerLevel = [](const void* p) { return O(p)->afValues[0]; };
    v.pfnVapourLevel = [](const void* p) { return O(p)->afValues[1]; };
    v.pfnTrailValues = [](const void* p, float* pSpeed, float* pLife) {
      *pSpeed = O(p)->afValues[0];
      *pLife = O(p)->afValues[1];
      return O(p)->bActive;
    };
    v.pfnDamageStage = [](const void* p) { return O(p)->nClass + 5; };
    v.pfnStageSmoke = [](const void* p, int32_t) { return O(p)->fIntensity; };
    v.pfnOnlineRuleKind = [] { return 4; };
    v.pfnComponentValue = [](const void* p, int32_t) { return O(p)->fIntensity; };
    Effector::SetGeneratorOwnerHooks(v);
    Effector::SGeneratorWorldHooks g;
    g.pfnArmsClass = [](const void* p) { return O(p)->nClass; };
    g.pfnVectorValue = [](const void* p, int32_t, zylib::Vector4* pOut) {
      *pOut = O(p)->normal;
      return true;
    };
    g.pfnTarget = [](const void* p) -> const void* { return O(p)->nClass == 2 ? p : nullptr; };
    g.pfnLaunchDirection = [](const void* p, zylib::Vector4* pOut) {
      *pOut = O(p)->normal;
      return O(p)->bActive;
    };
    g.pfnGunTable = [](const void* p, Effector::SGunTable* pOut) {
      *pOut = O(p)->table;
      return O(p)->bGun;
    };
    g.pfnGunShot = [](const void* p, int32_t n, Effector::SGunShot* pOut) {
      pOut->position = O(p)->position;
      pOut->direction = O(p)->normal;
      pOut->fLife = O(p)->afValues[n & 1];
    };
    g.pfnMissionId = [] { return 8; };
    g.pfnPlayType = [] { return 3; };
    g.pfnWeatherDrift = [](float* a, float* b, float* s) {
      *a = 30.0f;
      *b = 60.0f;
      *s = 5.0f;
      return true;
    };
    g.pfnWeatherIndex = [](const void* p) { return O(p)->nWeather; };
    g.pfnWeatherRow = [](const void* p, float* pIntensity, zylib::Vector4* pColour) {
      *pIntensity = O(p)->fIntensity;
      *pColour = O(p)->normal;
    };
    Effector::SetGeneratorWorldHooks(g);
    nFreeBytes = Effector::CLibrary::GetGeneratorHeap()->GetFreeBytes();
  }
  effecttest::ScopedEffectView library;
  uint32_t nFreeBytes = 0;
};

Library& GetLibrary() {
  static Library s_library;
  return s_library;
}

// Trail and gunfire kinds first (the seeds pick them by 0 to 3), then flash, light, impact,
// spark, local-decal and weather kinds, then the engine flame, line vapour and smoke kinds.
constexpr uint8_t kKinds[] = {27, 34, 11, 8,  3,  13, 9, 24, 33, 23, 4,  5,  19, 20, 41, 14, 28,
                              10, 21, 7,  12, 17, 22, 26, 30, 36, 38, 18, 15, 1,  2,  16, 29, 39};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Library& lib = GetLibrary();
  Reader in{pData, nSize};
  const uint8_t nKindByte = in.Byte();
  const uint8_t nKind = kKinds[(nKindByte & 0x7F) % sizeof kKinds];
  const uint8_t bCamera = nKindByte >> 7;  // the entry's node fixed to the camera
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
  b[32 + 10] = bCamera;
  uint8_t* d = b.data() + nDefBase;
  for (size_t k = 0; k < 352; ++k) d[k] = in.Byte();
  d[0] = nKind;
  d[4] = 0;  // drawn in render layer 1
  // The map's light count for map-light definitions (a byte no kind reads).
  Effector::CMapLightSprightSet::Get().SetLightCount(static_cast<int8_t>(d[351]));

  Effector::CBFX& bfx = Effector::CBFX::Get();
  Effector::CWorker& w = *Effector::CWorker::Get();
  if (bfx.Load(b.data(), b.size(), 0)) {
    Effector::EffectRequest r;
    r.pDefinition = bfx.GetEntry(0);
    r.pObject = (owner.nKind & 1) || owner.nKind == 32 ? &owner : nullptr;
    r.nHandle = 1;
    r.nSkillLevel = in.Byte() % 12;
    // What weapons and weather objects answer.
    owner.nClass = in.Byte() % 8;
    owner.normal = {in.Float(), in.Float(), in.Float(), 0.0f};
    owner.bGun = (in.Byte() & 1) != 0;
    owner.table.fInterval = in.Float();
    owner.table.nKindValue = static_cast<int32_t>(in.Byte());
    owner.table.nCount = static_cast<int32_t>(in.Byte()) * 97 - 500;
    owner.nWeather = in.Byte() % 4 - 1;
    owner.fIntensity = in.Float();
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
      Effector::TrailSegments::Get().Fill();
      for (Effector::CGenerator* g = w.GetObserver(0).GetGenerators(); g; g = g->m_pNext)
        if (g->m_pDrawRecord && pKind && pKind->pfnDraw) pKind->pfnDraw(g->m_pDrawRecord);
      w.ResetTrailCounters();
    }
  }
  w.ClearAll(false);
  w.Update(1.0f / 60.0f);
  Effector::CMapLightSprightSet::Get().Clear();
  effectfuzz::ReleaseFrameAndCheck(lib.nFreeBytes);
  return 0;
}
