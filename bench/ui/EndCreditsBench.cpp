// The end credits' draw against the UI's 512 KB draw list: how many glyph quads the list takes
// before its request arena refuses one (one glyph is one batch of six 16-byte vertices), beside
// the glyphs of the credits' longest page, drawn by the end-credits controller as it scrolls a
// credits record of 200 lines of 48 characters at the minimum line height of 24. The counters
// "glyphs" give both; the ratio is the headroom.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/draw/EngineMemory.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/UIBatchRequest.h"
#include "ui/Text.h"
#include "ui/UICtrlEndCredits.h"
#include "ui/UIDrawContext.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/UIRenderManager.h"
#include "ui/UiTestTextSetup.h"
#include "ui/text/Font.h"

namespace {

using QX::Draw::RequestManager;

constexpr int32_t kLines = 200;
constexpr int32_t kLineGlyphs = 48;

// Glyph batches queued into a fresh 512 KB half of the request arena until one is refused.
void BM_GlyphsUntil512KDrawListOverflows(benchmark::State& state) {
  QX::EngineMemory::Get().Initialize(0x4000000);
  RequestManager::DrawSystemStart();
  RequestManager& m = RequestManager::Get();
  const uint8_t vertices[6 * 16] = {};
  int64_t nGlyphs = 0;
  for (auto _ : state) {
    m.InitArena(2 * COrv7UIRenderManager::kMainListBytes);
    nGlyphs = 0;
    while (QX::Sprite::DrawUserBatch(COrv7UIDrawContext::kTriangleList, 16, vertices, 6, 1, 0, nullptr)) ++nGlyphs;
    benchmark::DoNotOptimize(nGlyphs);
    m.DropFrame();
  }
  m.FreeArena();
  RequestManager::DrawSystemStop();
  QX::EngineMemory::Get().Finalize();
  state.counters["glyphs"] = static_cast<double>(nGlyphs);
}
BENCHMARK(BM_GlyphsUntil512KDrawListOverflows)->Unit(benchmark::kMicrosecond);

uitest::Bytes CreditsRecord() {
  uitest::Bytes b = {'C', 'P', 'M', 0};
  for (int32_t v : {kLines, kLines, 24, 60, 1, 1, 1, 4, 16}) uitest::Put32(b, uint32_t(v));
  for (int32_t i = 0; i < kLines; ++i) {
    uitest::Put32(b, uint32_t(i));
    uitest::Put32(b, 1);
    for (int k = 0; k < 4; ++k) b.push_back(1);
  }
  for (int32_t i = 0; i < kLines; ++i) uitest::Put32(b, uint32_t(i));
  return b;
}

// The credits scrolled from start to end, one draw a frame at 60 Hz: the most glyphs a draw made.
void BM_CreditsLongestPage(benchmark::State& state) {
  COrv7UIMemory::Initialize();
  COrv7UIManager ui;
  ui.Initialize(1);
  uitest::LoadedPackage font(uitest::Package({uitest::Item(uitest::FontFile(0, {{"Main", uitest::TextGlyphs()}}))}));
  COrv7FontData fontData;
  fontData.Load(&ui.GetFonts(), &font.node, -1);
  std::vector<uitest::StyleEntry> styles;
  for (int32_t i = 0; i < kLines; ++i) styles.push_back({"CR" + std::to_string(i), "JP", uitest::StyleValues(0xFFFFFFFFu)});
  const uitest::Bytes styleFile = uitest::StyleFile(styles, {"Main"});
  COrv7TextStyleData styleData;
  styleData.Load(&ui.GetStyles(), styleFile.data(), uint32_t(styleFile.size()));
  std::vector<uitest::TextEntry> entries;
  const std::u16string line(kLineGlyphs, u'A');
  for (int32_t i = 0; i < kLines; ++i) entries.push_back({"CR" + std::to_string(i), {line}});
  uitest::LoadedPackage credits(uitest::Package({uitest::Package(
      {uitest::Item(CreditsRecord()), uitest::Item({1}), uitest::Item(uitest::TextTable(0, {"JP"}, entries))})}));
  ui.LoadUIData(&credits.node, 0);
  auto* pCtrl = static_cast<COrv7UICtrlEndCredits*>(ui.CreateCtrl(11));
  size_t nMost = 0;
  COrv7UIDrawContext context;
  for (auto _ : state) {
    pCtrl->m_nState = COrv7UICtrlEndCredits::kStart;
    pCtrl->Update();
    pCtrl->Update();
    nMost = 0;
    for (float f = 0.0f; f <= pCtrl->m_fEndPosition; f += pCtrl->m_fSpeed / 60.0f) {
      pCtrl->m_fScroll = f;
      pCtrl->Draw(&context);
      if (context.GetBatches().size() > nMost) nMost = context.GetBatches().size();
      context.Clear();
    }
    benchmark::DoNotOptimize(nMost);
  }
  state.counters["glyphs"] = static_cast<double>(nMost);
  state.counters["lines"] = static_cast<double>(kLines);
  styleData.Release();
  fontData.Release();
  ui.Finalize();
}
BENCHMARK(BM_CreditsLongestPage)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
