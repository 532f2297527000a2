// Input: one byte selecting the layout language, then a block handed to the draw-object table
// (as a "HUD " block) and to the string map (as an "HSM " block, magic forced on half the runs).
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/math/ScreenSize.h"
#include "ui/HudRenderer.h"
#include "ui/UIDrawContext.h"

namespace {
COrv7HudRenderer& Renderer() {
  static std::unique_ptr<COrv7HudRenderer> s_r = [] {
    auto r = std::make_unique<COrv7HudRenderer>();
    r->Initialize();
    zylib::SetScreenSize(1280.0f, 720.0f);
    return r;
  }();
  return *s_r;
}

// Reads every field of an item so each byte the accessors hand out is touched.
uint32_t Touch(const void* pItem) {
  uint32_t h = HudItemKind(pItem);
  HudLinesItem l;
  HudPolygonItem p;
  HudSpriteItem s;
  HudTextItem t;
  HudRingItem g;
  float x, y;
  if (ReadHudItem(pItem, &l)) {
    h ^= l.uColour ^ l.uFlags;
    for (uint32_t i = 0; i < l.uCount; ++i) {
      HudItemPoint(l.pPoints, i, &x, &y);
      uint32_t ax[2];
      std::memcpy(&ax[0], &x, 4);
      std::memcpy(&ax[1], &y, 4);
      h += ax[0] + ax[1];
    }
  } else if (ReadHudItem(pItem, &p)) {
    h ^= p.uColour ^ p.uSubKind;
    for (uint32_t i = 0; i < p.uCount; ++i) {
      HudItemPoint(p.pPoints, i, &x, &y);
      uint32_t ax[2];
      std::memcpy(&ax[0], &x, 4);
      std::memcpy(&ax[1], &y, 4);
      h += ax[0] + ax[1];
    }
  } else if (ReadHudItem(pItem, &s)) {
    h ^= s.uTexture ^ s.uAnchor ^ static_cast<uint32_t>(s.anRect[2]);
  } else if (ReadHudItem(pItem, &t)) {
    h ^= t.uTextId;
  } else if (ReadHudItem(pItem, &g)) {
    uint32_t uRatio;
    std::memcpy(&uRatio, &g.fRatio, 4);
    h ^= uRatio;
  }
  return h;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kLanguages[4] = {"EN", "FR", "JA", ""};
  SetHudLayoutLanguage(kLanguages[data[0] & 3]);
  const bool bForceHsm = (data[0] & 4) != 0;
  // An exact-size copy so reads past the block are caught.
  std::vector<uint8_t> block(data + 1, data + size);
  const uint32_t n = static_cast<uint32_t>(block.size());
  COrv7HudRenderer& r = Renderer();
  r.BeginFrame();
  r.GetDrawObjects().Clear();
  uint8_t* pBlock = block.empty() ? nullptr : block.data();
  r.GetDrawObjects().Register(pBlock, n, nullptr);
  volatile uint32_t sink = 0;
  const zylib::Vector2 zero{0, 0}, one{1, 1};
  for (uint32_t o = 0; o < COrv7HudDrawObjects::kCount; ++o) {
    const COrv7HudDrawObject* d = r.GetDrawObject(o);
    if (!d) continue;
    const uint32_t uCount = d->GetItemCount();
    for (uint32_t i = 0; i < uCount; ++i) sink = sink + Touch(d->GetItem(i));
    for (uint32_t k = 1; k <= 5; ++k) sink = sink + Touch(d->FindItem(k, 0)) + Touch(d->FindItem(k, 1));
    r.DrawObject(o, zero, nullptr, 0, one, 1.0f, nullptr, o & 1, (o >> 1) & 1);
    r.DrawRingItem(o, zero, nullptr, nullptr, nullptr, nullptr, false, false, false);
    r.DrawBarItemV(o, 0, 0.5f, zero, nullptr, 0, one, 1.0f, nullptr, false, false);
    r.DrawNumberItem(12, 3, o, 1, zero, nullptr, nullptr, false, false);
  }
  COrv7UIDrawContext ctx;
  r.Execute(&ctx, 0);
  if (bForceHsm && n >= 4) std::memcpy(pBlock, "HSM ", 4);
  r.GetStringMap().Load(pBlock, n);
  return 0;
}
