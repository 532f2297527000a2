// A small generator kind for the tests: it emits every interval (mode 2 unless told otherwise),
// lingers, counts its emissions and updates, and builds a draw record on the construction job.
#pragma once
#include <atomic>
#include <cstring>

#include "effector/EffectGenerator.h"

namespace effecttest {

struct TestKindSettings {
  int32_t nMode = 2;
  float fInterval = 0.1f;
  float fDuration = 1.0f;
  float fLinger = 10.0f;
  float fRadius = 5.0f;
  uint32_t nVertexBytes = 0;
  bool bDrawable = false;
  bool bFail = false;
};
inline TestKindSettings g_testKind;
inline std::atomic<int32_t> g_nBuilds{0};
inline std::atomic<int32_t> g_nDraws{0};

class TestGenerator : public Effector::CGenerator {
public:
  explicit TestGenerator(const Effector::SGeneratorRequest& r) : CGenerator(r), m_settings(g_testKind) {
    m_nEmissionMode = m_settings.nMode;
    m_fEmitInterval = m_settings.fInterval;
    m_fEmitDuration = m_settings.fDuration;
    m_fLingerTime = m_settings.fLinger;
    if (m_settings.bFail) m_bConstructed = 0;
  }
  void Emit(float fAge) override {
    ages[nEmits % 16] = fAge;
    ++nEmits;
  }
  void ContinueEmission() override { ++nContinues; }
  float GetRadius() const override { return m_settings.fRadius; }
  uint32_t GetVertexBytes() const override { return m_settings.nVertexBytes; }
  bool IsDrawable() override { return m_settings.bDrawable; }
  void PrepareDraw() override { Fill(this, m_pDrawRecord); }
  void FillDrawRecord() override { ++nFills; }

  // The record: the node position, the fade and the emission count.
  static void Fill(CGenerator* g, void* pRecord) {
    if (!pRecord) return;
    const zylib::Vector4 p = g->GetPosition();
    const float v[6] = {p.x, p.y, p.z, g->m_fFade, static_cast<float>(static_cast<TestGenerator*>(g)->nEmits),
                        g->m_fElapsed};
    std::memcpy(pRecord, v, sizeof v);
  }
  static void Build(CGenerator* g, void*, void* pRecord, void*) {
    Fill(g, pRecord);
    ++g_nBuilds;
  }
  static void Draw(void*) { ++g_nDraws; }

  TestKindSettings m_settings;
  int32_t nEmits = 0;
  int32_t nContinues = 0;
  int32_t nFills = 0;
  float ages[16] = {};
};

// Registers the test kind for one kind number while it lives.
class ScopedGeneratorKind {
public:
  explicit ScopedGeneratorKind(int32_t nKind) : m_nKind(nKind) {
    if (const Effector::SGeneratorKind* p = Effector::FindGeneratorKind(nKind)) m_saved = *p;
    Effector::SGeneratorKind k;
    k.pfnConstruct = &Effector::ConstructGeneratorIn<TestGenerator>;
    k.pfnBuild = &TestGenerator::Build;
    k.pfnDraw = &TestGenerator::Draw;
    Effector::RegisterGeneratorKind(nKind, &k);
  }
  ~ScopedGeneratorKind() {
    Effector::RegisterGeneratorKind(m_nKind, m_saved.pfnConstruct ? &m_saved : nullptr);
    g_testKind = TestKindSettings{};
  }
  ScopedGeneratorKind(const ScopedGeneratorKind&) = delete;
  ScopedGeneratorKind& operator=(const ScopedGeneratorKind&) = delete;

private:
  int32_t m_nKind;
  Effector::SGeneratorKind m_saved;
};

}  // namespace effecttest
