// The movie text manager's draw of 1024 cached reveal texts ("#U" numbered, one frame each
// iteration: draw every text, then the frame's update) against the same draws with the cached
// text objects kept in a std::unordered_map by key, movie, source and hash.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/NameHash.h"
#include "ui/UIDrawContext.h"
#include "ui/UIMemory.h"
#include "ui/UiTestTextSetup.h"
#include "ui/VexilTextManager.h"

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The four-digit number makes each key distinct, for example "#U0007REVEAL" for 7, so every key
// needs a cache entry of its own.
std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  char sz[32];
  for (int i = 0; i < COrv7VexilTextManager::kCacheSize; ++i) {
    std::snprintf(sz, sizeof(sz), "#U%04dREVEAL", i);
    keys.push_back(sz);
  }
  return keys;
}

struct Fixture {
  Fixture() {
    COrv7UIMemory::Initialize();
    setup = std::make_unique<uitest::TextSetup>();
    texts = std::make_unique<COrv7VexilTextManager>();
    texts->SetSources(&setup->list, &setup->fonts, &setup->styles);
    texts->SetLanguage("US");
  }
  // The text manager was given pointers to the list, fonts and styles inside setup, so it goes
  // first. The UI memory is released last, once both users of it are gone.
  ~Fixture() {
    texts.reset();
    setup.reset();
    COrv7UIMemory::Release();
  }
  std::unique_ptr<uitest::TextSetup> setup;
  std::unique_ptr<COrv7VexilTextManager> texts;
};

void BM_DrawMovieTextCache(benchmark::State& state) {
  Fixture f;
  const std::vector<std::string> keys = Keys();
  COrv7UIDrawContext context;
  for (auto _ : state) {
    for (const std::string& k : keys) f.texts->DrawMovieText(k.c_str(), nullptr, -1, -1, &context, kIdentity, 0x11, 0);
    // Runs once after all the draws, as one frame would, and the context is then cleared so that
    // its output does not pile up over the iterations.
    f.texts->Update(1.0f / 60.0f);
    context.Clear();
  }
  // Checked after the timing: with fewer texts cached than keys drawn, the figure would not be
  // that of a full cache.
  if (f.texts->GetCachedCount() != COrv7VexilTextManager::kCacheSize) state.SkipWithError("not cached");
  state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_DrawMovieTextCache);

// The source string is compared by address, not by content, so equal text at another address is a
// different key.
struct Key {
  int32_t a, b;
  const void* pMovie;
  const char16_t* pSource;
  uint32_t uHash;
  bool operator==(const Key& o) const {
    return a == o.a && b == o.b && pMovie == o.pMovie && pSource == o.pSource && uHash == o.uHash;
  }
};
struct KeyHash {
  size_t operator()(const Key& k) const {
    // The shift binds tighter than the xor, so a = 1 and b = 2 combine to 0x100000002. In this
    // benchmark only the number and the source pointer vary, the other fields being zero or null.
    return std::hash<int64_t>()(int64_t(k.a) << 32 ^ k.b) ^ std::hash<const void*>()(k.pMovie) ^
           std::hash<const void*>()(k.pSource) ^ k.uHash;
  }
};
struct Entry {
  COrv7VexilText text;
  bool bUsed = false;
};

void BM_DrawUnorderedMapCache(benchmark::State& state) {
  Fixture f;
  const std::vector<std::string> keys = Keys();
  COrv7UIDrawContext context;
  std::unordered_map<Key, std::unique_ptr<Entry>, KeyHash> cache;
  for (auto _ : state) {
    for (const std::string& k : keys) {
      const COrv7VexilTextManager::SResolved r = f.texts->ResolveText(k.c_str());
      // The style is resolved afresh for each draw in a temporary text and copied into the cached
      // one below, so a cache hit still pays for it.
      COrv7Text probe;
      probe.SetStyleManager(&f.setup->styles);
      probe.SetLanguage("US");
      probe.ApplyStyle(r.pszStyle);
      // A missing key inserts a null pointer here, which the next line fills, so the entry is
      // allocated only on the first draw.
      auto& slot = cache[Key{r.nNumber, 0, nullptr, r.pszText, 0}];
      if (!slot) slot = std::make_unique<Entry>();
      slot->bUsed = true;
      COrv7Text& t = slot->text.m_text;
      t.SetFontManager(&f.setup->fonts);
      t.SetStyleManager(&f.setup->styles);
      t.SetLanguage("US");
      t.GetStyle() = probe.GetStyle();
      t.SetRevealTime(slot->text.m_fReveal);
      t.SetDrawContext(&context);
      t.SetTransform(kIdentity);
      t.SetStateWord(0x11);
      t.SetColour(0);
      t.DrawString(r.pszText);
    }
    // The sweep drops entries not drawn since the last one and clears the mark on the rest.
    // Erasing returns the next iterator, so only the kept branch advances. With every key drawn
    // each frame, nothing is dropped.
    for (auto it = cache.begin(); it != cache.end();) {
      if (!it->second->bUsed) {
        it = cache.erase(it);
        continue;
      }
      it->second->bUsed = false;
      it->second->text.m_fReveal += 1.0f / 60.0f;
      ++it;
    }
    context.Clear();
  }
  state.SetItemsProcessed(state.iterations() * int64_t(keys.size()));
}
BENCHMARK(BM_DrawUnorderedMapCache);

}  // namespace
