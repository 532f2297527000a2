// Random 352-byte generator definitions through the generator factory and one frame of the
// effect worker: the input gives up to eight definitions, up to four entries with their links,
// choice groups, delays and generator counts. Every kind number has a generator whose schedule,
// sizes and draw data come from its definition's bytes. After the frame every effect is cleared
// and the library's counters and heaps must be back where they started.
#include <cstring>
#include <vector>

#include "effect/EffectRuntimeCheck.h"
#include "effector/EffectFiles.h"
#include "effector/EffectGenerator.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"
#include "effector/EffectLibraryScope.h"
#include "effector/EffectObserver.h"
#include "effector/Worker.h"

namespace {

struct Reader {
  const uint8_t* p;
  size_t n, at = 0;
  uint8_t Byte() { return at < n ? p[at++] : 0; }
};

float FloatAt(const uint8_t* d, uint32_t at) {
  float f;
  std::memcpy(&f, d + at, 4);
  return f;
}

// Schedule and sizes from the definition: mode at 12, interval at 100, duration at 104, linger at
// 108, radius at 112, record and vertex sizes at 116 and 118, heap bytes at 120, drawable bit 0
// and failing bit 1 of byte 122.
class FuzzGenerator : public Effector::CGenerator {
public:
  explicit FuzzGenerator(const Effector::SGeneratorRequest& r) : CGenerator(r) {
    const uint8_t* d = r.pDefinition;
    m_nEmissionMode = d[12] % 4;
    m_fEmitInterval = FloatAt(d, 100);
    m_fEmitDuration = FloatAt(d, 104);
    m_fLingerTime = FloatAt(d, 108);
    m_fRad = FloatAt(d, 112);
    m_nRecord = static_cast<uint32_t>(Effector::ReadI16(d + 116) & 0x7FFF) % 20000u;
    m_nVertices = static_cast<uint32_t>(Effector::ReadI16(d + 118) & 0x7FFF) % 20000u;
    m_bDrawable = d[122] & 1;
    m_nDrawDataMode = d[123] % 6;
    const int32_t nHeap = Effector::ReadI16(d + 120) & 0x0FFF;
    if (nHeap > 0) {
      Effector::CHeap* h = Effector::CLibrary::GetHeap();
      m_pHeapBlock = h ? h->Alloc(nHeap) : nullptr;
      if (!m_pHeapBlock) m_bConstructed = 0;
    }
    if (d[122] & 2) {
      Release();  // a kind that fails gives back what it took
      m_bConstructed = 0;
    }
  }
  float GetRadius() const override { return m_fRad; }
  uint32_t GetVertexBytes() const override { return m_nVertices; }
  uint32_t GetDrawRecordSize() const override { return m_nRecord; }
  bool IsDrawable() override { return m_bDrawable; }
  void Emit(float fAge) override { m_fLast = fAge; }
  void PrepareDraw() override { Build(this, GetHeapData(), m_pDrawRecord, m_pVertexData); }
  static void Build(CGenerator* g, void* pParticles, void* pRecord, void* pVertices) {
    if (!g->HasDrawBuffers()) return;
    std::memset(pRecord, 0x5A, g->GetDrawRecordSize());
    if (pVertices) std::memset(pVertices, 0x33, g->GetVertexBytes());
    if (pParticles) std::memset(pParticles, 0x11, g->GetAllocatedCount());
  }

private:
  float m_fRad = 0.0f;
  float m_fLast = 0.0f;
  uint32_t m_nRecord = 0, m_nVertices = 0;
  bool m_bDrawable = false;
};

struct Library {
  Library() {
    Effector::SGeneratorKind k;
    k.pfnConstruct = &Effector::ConstructGeneratorIn<FuzzGenerator>;
    k.pfnBuild = &FuzzGenerator::Build;
    for (int32_t kind = 0; kind < Effector::kGeneratorKinds; ++kind) Effector::RegisterGeneratorKind(kind, &k);
    nFreeBytes = Effector::CLibrary::GetGeneratorHeap()->GetFreeBytes();
  }
  ~Library() {
    for (int32_t kind = 0; kind < Effector::kGeneratorKinds; ++kind) Effector::RegisterGeneratorKind(kind, nullptr);
  }
  effecttest::ScopedEffectView library;
  uint32_t nFreeBytes = 0;
};

Library& GetLibrary() {
  static Library s_library;
  return s_library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  Library& lib = GetLibrary();
  Reader in{pData, nSize};
  const int32_t nDefs = 1 + in.Byte() % 8;
  const int32_t nEntries = 1 + in.Byte() % 4;
  struct Entry {
    int32_t nLinks, nGenerators;
    uint8_t bCamera;
  };
  std::vector<Entry> entries(static_cast<size_t>(nEntries));
  int32_t nLinks = 0;
  for (Entry& e : entries) {
    e.nLinks = in.Byte() % 9;
    e.nGenerators = in.Byte() % 11;
    e.bCamera = in.Byte() & 1;
    nLinks += e.nLinks;
  }
  const size_t nDefBase = 32 + 16 * static_cast<size_t>(nEntries);
  const size_t nLinkBase = nDefBase + 352 * static_cast<size_t>(nDefs);
  std::vector<uint8_t> b(nLinkBase + 8 * static_cast<size_t>(nLinks), 0);
  std::memcpy(b.data(), "BFX 0100", 8);
  const int32_t counts[3] = {nEntries, nDefs, nLinks};
  std::memcpy(b.data() + 8, counts, sizeof counts);
  int16_t nFirst = 0;
  for (int32_t j = 0; j < nEntries; ++j) {
    uint8_t* e = b.data() + 32 + 16 * j;
    const uint32_t uKey = 0x100u + static_cast<uint32_t>(j);
    std::memcpy(e, &uKey, 4);
    std::memcpy(e + 4, &nFirst, 2);
    const int16_t nL = static_cast<int16_t>(entries[j].nLinks), nG = static_cast<int16_t>(entries[j].nGenerators);
    std::memcpy(e + 6, &nL, 2);
    std::memcpy(e + 8, &nG, 2);
    e[10] = entries[j].bCamera;
    nFirst = static_cast<int16_t>(nFirst + nL);
  }
  for (int32_t k = 0; k < nLinks; ++k) {
    uint8_t* l = b.data() + nLinkBase + 8 * k;
    const float fDelay = static_cast<float>(static_cast<int8_t>(in.Byte())) / 16.0f;
    std::memcpy(l, &fDelay, 4);
    const int16_t d = static_cast<int16_t>(in.Byte() % nDefs);
    std::memcpy(l + 4, &d, 2);
    l[6] = in.Byte();  // choice group, any value
  }
  for (int32_t i = 0; i < nDefs; ++i)
    for (size_t k = 0; k < 352; ++k) b[nDefBase + 352 * i + k] = in.Byte();

  Effector::CBFX& bfx = Effector::CBFX::Get();
  Effector::CWorker& w = *Effector::CWorker::Get();
  if (bfx.Load(b.data(), b.size(), 0)) {
    for (int32_t j = 0; j < nEntries; ++j) {
      Effector::EffectRequest r;
      r.pDefinition = bfx.GetEntry(j);
      r.nHandle = j;
      r.fDelayOffset = static_cast<float>(static_cast<int8_t>(pData[nSize ? j % nSize : 0])) / 8.0f;
      w.StartEffect(r);
    }
    w.SetParallelNodes((nSize & 1) != 0);
    w.Update(1.0f / 60.0f);
    w.BeginFrame();
    w.SortStep();
    w.NodeWaitStep();
    w.SubmitStep();
    w.NodeRepeatStep();
    w.Update(1.0f / 60.0f);
  }
  w.ClearAll(false);
  effectfuzz::ReleaseFrameAndCheck(lib.nFreeBytes);
  return 0;
}
