// HUD layout blocks built in memory: items, language-table records, "HUD " and "HSM " blocks,
// and whole layout packages loaded into a package node.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplTestUtil.h"
#include "file/dpl/DplWriter.h"

namespace hudtest {

using Bytes = std::vector<uint8_t>;

// Appends four bytes in the host's byte order. The old size is taken before the resize and the
// pointer after it, because growing may move the storage.
inline void Put32(Bytes& b, uint32_t v) {
  const size_t at = b.size();
  b.resize(at + 4);
  std::memcpy(b.data() + at, &v, 4);
}
// Stores the float's bit pattern, not its value converted to an integer.
inline void PutF(Bytes& b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  Put32(b, v);
}
// Overwrites in place and never grows the block: at + 4 must not exceed the size.
inline void Set32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// The four leading words (kind, colour, flags, zero) are the same in the other item builders. Here
// a point count and the x, y pairs follow, so two points make 20 + 16 = 36 bytes.
inline Bytes LinesItem(uint32_t colour, uint32_t flags, const std::vector<std::pair<float, float>>& pts) {
  Bytes b;
  Put32(b, 1);
  Put32(b, colour);
  Put32(b, flags);
  Put32(b, 0);
  Put32(b, static_cast<uint32_t>(pts.size()));
  for (auto& p : pts) {
    PutF(b, p.first);
    PutF(b, p.second);
  }
  return b;
}
inline Bytes SpriteItem(uint32_t texture, float x, float y, float w = 16, float h = 16) {
  Bytes b;
  Put32(b, 3);
  Put32(b, 0xFFFFFFFF);
  Put32(b, 1);
  Put32(b, 0);
  Put32(b, texture);
  // The rectangle is four 16-bit values, 8 bytes in all, which keeps the floats after it on a
  // four-byte boundary.
  const int16_t rect[4] = {0, 0, 16, 16};
  b.resize(b.size() + 8);
  std::memcpy(b.data() + b.size() - 8, rect, 8);
  PutF(b, x);
  PutF(b, y);
  PutF(b, w);
  PutF(b, h);
  PutF(b, 1);
  PutF(b, 1);
  PutF(b, 0);
  Put32(b, 0);
  return b;
}
inline Bytes TextItem(uint32_t textId, float x = 0, float y = 0) {
  Bytes b;
  Put32(b, 4);
  Put32(b, 0xFF00FF00);
  Put32(b, 1);
  Put32(b, 0);
  PutF(b, x);
  PutF(b, y);
  Put32(b, textId);
  return b;
}
inline Bytes RingItem(float radius, float band, float start, float end, float ratio) {
  Bytes b;
  Put32(b, 5);
  Put32(b, 0xFFFFFFFF);
  Put32(b, 1);
  Put32(b, 0);
  PutF(b, 100);
  PutF(b, 100);
  PutF(b, radius);
  PutF(b, band);
  PutF(b, start);
  PutF(b, end);
  PutF(b, ratio);
  return b;
}

// The first two characters of the language are stored; missing ones become zero, so an empty
// string gives a variant with no language code.
struct Variant {
  std::string language;
  std::vector<Bytes> items;
};

// Kind 6 record: the variant table, then each variant's item table and items.
inline Bytes Record(const std::vector<Variant>& variants) {
  Bytes b;
  Put32(b, 6);
  Put32(b, static_cast<uint32_t>(variants.size()));
  const size_t table = b.size();
  // The table is reserved as zeros and filled in later, as an offset is known once the data before
  // it has been appended. Each row is 12 bytes: two language characters, then the offset at byte
  // 4.
  b.resize(table + 12 * variants.size(), 0);
  for (size_t v = 0; v < variants.size(); ++v) {
    const size_t at = b.size();
    b[table + 12 * v] = static_cast<uint8_t>(variants[v].language.size() > 0 ? variants[v].language[0] : 0);
    b[table + 12 * v + 1] = static_cast<uint8_t>(variants[v].language.size() > 1 ? variants[v].language[1] : 0);
    // Counted from the start of the record: with two variants the first begins at 8 + 24 = 32.
    Set32(b, table + 12 * v + 4, static_cast<uint32_t>(at));
    const auto& items = variants[v].items;
    Put32(b, static_cast<uint32_t>(items.size()));
    b.resize(b.size() + 8 * items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
      // Counted from the start of this variant, not of the record: a single item sits at 4 + 8 =
      // 12. Mixing up the two bases would send a reader to the wrong bytes.
      Set32(b, at + 4 + 8 * i, static_cast<uint32_t>(b.size() - at));
      b.insert(b.end(), items[i].begin(), items[i].end());
    }
  }
  return b;
}

// "HUD " block of (number, record) entries.
inline Bytes HudBlock(const std::vector<std::pair<uint32_t, Bytes>>& entries) {
  Bytes b = {'H', 'U', 'D', ' '};
  Put32(b, static_cast<uint32_t>(entries.size()));
  const size_t table = b.size();
  b.resize(table + 12 * entries.size(), 0);
  for (size_t e = 0; e < entries.size(); ++e) {
    Set32(b, table + 12 * e, entries[e].first);
    // Counted from the start of the block, magic included: a lone record begins at 8 + 12 = 20.
    // Offsets inside the record stay relative to the record, so it can be copied in unchanged.
    Set32(b, table + 12 * e + 4, static_cast<uint32_t>(b.size()));
    b.insert(b.end(), entries[e].second.begin(), entries[e].second.end());
  }
  return b;
}

// Entries follow the count directly, 8 bytes each, with order and duplicates kept. A negative slot
// keeps its bits, so -1 is stored as 0xFFFFFFFF.
inline Bytes HsmBlock(const std::vector<std::pair<int32_t, uint32_t>>& entries) {
  Bytes b = {'H', 'S', 'M', ' '};
  Put32(b, static_cast<uint32_t>(entries.size()));
  for (auto& e : entries) {
    Put32(b, static_cast<uint32_t>(e.first));
    Put32(b, e.second);
  }
  return b;
}

// A loaded layout package: item 0 the "HUD " block, item 1 the "HSM " block, item 2 a texture
// package whose one item is a "UIID" header with no texture and no rectangle.
struct LayoutPackage {
  ORV::DplBuiltPackage built;
  std::unique_ptr<TestBlocks> blocks;
  // Declared after the built data and the blocks, so it is destroyed before the memory it was
  // given.
  CDplPackage node{};
  LayoutPackage(const Bytes& hud, const Bytes& hsm) {
    ORV::DplBuildItem root;
    root.bPackage = true;
    ORV::DplBuildItem a, b, tex, texItem;
    a.data = hud;
    b.data = hsm;
    tex.bPackage = true;
    texItem.data = {'U', 'I', 'I', 'D', 0, 0, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0};
    tex.children.push_back(texItem);
    root.children = {a, b, tex};
    ORV::BuildDplPackage(root, built);
    blocks = std::make_unique<TestBlocks>(built.blocks);
    // Feeding starts once Begin has returned 0. Tests should look at ok before using the node.
    ok = node.Begin(&built.header, blocks->desc.data()) == 0 &&
         node.Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0;
  }
  bool ok = false;
};

}  // namespace hudtest
