// The demo mission's HUD layout as a folder tree (folders are nested packages, files items):
//   <out>/00/00  the "HUD " block: draw objects 2 (flight-path marker), 10 (speed frame) and
//                16 (altitude frame), each one lines item in one variant of no language, and
//                the frames' anchors 12, 14, 18 and 20 (one sprite item each, no texture)
//   <out>/00/01  the "HSM " string map (empty)
//   <out>/00/02/00  the texture set: a "UIID" header with no texture, or with a radar map (the
//                terrain importer's 256 x 256 pack and image block, items 00/02/01 and 00/02/02)
//                one texture and one rect over it, and draw object 350, the radar's map image:
//                one sprite item of that texture, 256 x 256 units
//   <out>/02     the "RTP " block: UI render target 1 (the radar's square) over the whole of the
//                512 x 512 render texture 0x8900 in pass 0
#include "HudLayout.h"

#include "UiText.h"
#include "core/NameHash.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v) {
  const size_t at = b.size();
  b.resize(at + 4);
  std::memcpy(b.data() + at, &v, 4);
}
void PutF(Bytes& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}
void Set32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// Kind 1: colour, flags, a zero word, the point count, the points.
Bytes Lines(const std::vector<std::pair<float, float>>& points) {
  Bytes b;
  Put32(b, 1);
  Put32(b, 0xFF40FF40u);
  Put32(b, 1);
  Put32(b, 0);
  Put32(b, static_cast<uint32_t>(points.size()));
  for (const auto& p : points) {
    PutF(b, p.first);
    PutF(b, p.second);
  }
  return b;
}

// Kind 3 with no texture: a sprite item only read for its position (the flight HUD's anchors).
Bytes Anchor(float x, float y) {
  Bytes b;
  Put32(b, 3);
  Put32(b, 0xFFFFFFFFu);
  Put32(b, 1);
  Put32(b, 0);
  Put32(b, 0xFFFFFFFFu);
  b.resize(b.size() + 8, 0);
  for (float f : {x, y, 16.0f, 16.0f, 1.0f, 1.0f, 0.0f}) PutF(b, f);
  Put32(b, 0);
  return b;
}

// Kind 3 of texture slot 0: the radar's map image, all of its 256 x 256 texels, centred.
Bytes MapImage() {
  Bytes b;
  Put32(b, 3);
  Put32(b, 0xFFFFFFFFu);
  Put32(b, 1);
  Put32(b, 0);
  Put32(b, 0);  // texture slot 0
  Put32(b, 0);  // u 0, v 0
  Put32(b, 256u | 256u << 16);  // width, height
  for (float f : {0.0f, 0.0f, 256.0f, 256.0f, 1.0f, 1.0f, 0.0f}) PutF(b, f);
  Put32(b, 4);  // centred on its point (the radar's middle)
  return b;
}

bool ReadSmallFile(const char* pszPath, Bytes* pOut) {
  std::ifstream in(pszPath, std::ios::binary);
  if (!in) return false;
  pOut->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !pOut->empty() && pOut->size() <= (4u << 20);
}

// Kind 4: a text item at its draw point; the text id names its label (and so its style).
Bytes TextItem(const char* pszLabel) {
  Bytes b;
  Put32(b, 4);
  Put32(b, 0xFF40FF40u);
  Put32(b, 1);  // alpha blending: the glyphs' texels cut them out
  Put32(b, 0);
  PutF(b, 0.0f);
  PutF(b, 0.0f);
  Put32(b, CalcCrc32N(pszLabel, 64));
  return b;
}

// A kind-6 record of one variant (no language) holding one item.
Bytes Record(const Bytes& item) {
  Bytes b;
  Put32(b, 6);
  Put32(b, 1);
  b.resize(b.size() + 12, 0);
  const size_t variant = b.size();
  Set32(b, 8 + 4, static_cast<uint32_t>(variant));
  Put32(b, 1);
  b.resize(b.size() + 8, 0);
  Set32(b, variant + 4, static_cast<uint32_t>(b.size() - variant));
  b.insert(b.end(), item.begin(), item.end());
  return b;
}

Bytes HudBlock(const std::vector<std::pair<uint32_t, Bytes>>& entries) {
  Bytes b = {'H', 'U', 'D', ' '};
  Put32(b, static_cast<uint32_t>(entries.size()));
  const size_t table = b.size();
  b.resize(table + 12 * entries.size(), 0);
  for (size_t e = 0; e < entries.size(); ++e) {
    Set32(b, table + 12 * e, entries[e].first);
    Set32(b, table + 12 * e + 4, static_cast<uint32_t>(b.size()));
    b.insert(b.end(), entries[e].second.begin(), entries[e].second.end());
  }
  return b;
}

bool Write(const std::filesystem::path& path, const Bytes& b) { return demoui::WriteBytes(path, b); }

// "HSM ": the message slots and the ids of their labels.
Bytes StringMap() {
  Bytes b = {'H', 'S', 'M', ' '};
  const auto slots = demoui::HudMessageSlots();
  Put32(b, static_cast<uint32_t>(slots.size()));
  for (const auto& [slot, label] : slots) {
    Put32(b, slot);
    Put32(b, CalcCrc32N(label.c_str(), 64));
  }
  return b;
}

}  // namespace

int WriteHudLayout(const char* pszOut, const char* pszRadarPack, const char* pszRadarData) {
  Bytes radarPack, radarData;
  const bool bRadar = pszRadarPack && pszRadarData;
  if (bRadar && (!ReadSmallFile(pszRadarPack, &radarPack) || !ReadSmallFile(pszRadarData, &radarData))) {
    std::fprintf(stderr, "missiontable: cannot read the radar map %s and %s (at most 4 MiB each)\n", pszRadarPack,
                 pszRadarData);
    return 1;
  }
  const std::vector<std::pair<float, float>> frame = {{-60, -14}, {60, -14}, {60, 14}, {-60, 14}, {-60, -14}};
  const std::vector<std::pair<float, float>> marker = {{0, -10}, {10, 0}, {0, 10}, {-10, 0}, {0, -10}};
  // Speed and altitude frames left and right of the centre: anchors A and B of each (draw objects
  // 12/14 and 18/20) at the same point of the virtual screen.
  std::vector<std::pair<uint32_t, Bytes>> objects = {{2, Record(Lines(marker))},
                                                     {10, Record(Lines(frame))},
                                                     {11, Record(TextItem(demoui::kSpeedLabel))},
                                                     {12, Record(Anchor(400.0f, 360.0f))},
                                                     {14, Record(Anchor(400.0f, 360.0f))},
                                                     {16, Record(Lines(frame))},
                                                     {17, Record(TextItem(demoui::kAltitudeLabel))},
                                                     {18, Record(Anchor(880.0f, 360.0f))},
                                                     {20, Record(Anchor(880.0f, 360.0f))}};
  if (bRadar) objects.push_back({350, Record(MapImage())});
  const Bytes hud = HudBlock(objects);
  Bytes targets = {'R', 'T', 'P', ' '};
  Put32(targets, 0);
  Put32(targets, 1);
  for (uint32_t v : {1u, 0u, 0x8900u}) Put32(targets, v);
  Put32(targets, 0);                   // x 0, y 0
  Put32(targets, 512u | 512u << 16);  // width, height
  const Bytes strings = StringMap();
  Bytes textures = {'U', 'I', 'I', 'D', 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0};
  if (bRadar) {
    // One texture (its pack item 1, image item 2) at 20, one rect over its 256 x 256 texels at 32.
    textures = {'U', 'I', 'I', 'D'};
    for (uint32_t v : {1u, 20u, 1u, 32u, 1u, 2u, 0u, 0u, 256u | 256u << 16, 0u}) Put32(textures, v);
  }
  std::error_code ec;
  const std::filesystem::path root(pszOut);
  std::filesystem::remove_all(root, ec);
  if (!Write(root / "00" / "00", hud) || !Write(root / "00" / "01", strings) ||
      !Write(root / "00" / "02" / "00", textures) ||
      !demoui::WriteFontPackage(root / "00" / "03", demoui::kHudFont, 0) ||
      !Write(root / "00" / "04", demoui::HudTextTable()) || !Write(root / "01", demoui::HudStyles()) ||
      !Write(root / "02", targets) ||
      (bRadar && (!Write(root / "00" / "02" / "01", radarPack) || !Write(root / "00" / "02" / "02", radarData)))) {
    std::fprintf(stderr, "missiontable: cannot write the HUD layout under %s\n", pszOut);
    return 1;
  }
  return 0;
}
