// UI packages built in memory and loaded into a package node.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplTestUtil.h"
#include "file/dpl/DplWriter.h"

namespace uitest {

using Bytes = std::vector<uint8_t>;

// Writes the low byte first whatever the host's byte order, so 0x0E000001 becomes 01 00 00 0E.
inline void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

inline ORV::DplBuildItem Item(const Bytes& data) {
  ORV::DplBuildItem i;
  i.data = data;
  return i;
}
inline ORV::DplBuildItem Package(std::vector<ORV::DplBuildItem> children) {
  ORV::DplBuildItem i;
  i.bPackage = true;
  i.children = std::move(children);
  return i;
}

struct LoadedPackage {
  ORV::DplBuiltPackage built;
  std::unique_ptr<TestBlocks> blocks;
  // Declared after built and blocks, so it is destroyed before the header and blocks that Begin
  // receives pointers to.
  CDplPackage node{};
  bool ok = false;
  explicit LoadedPackage(const ORV::DplBuildItem& root) {
    ORV::BuildDplPackage(root, built);
    blocks = std::make_unique<TestBlocks>(built.blocks);
    // Feed runs only if Begin returned 0, and it gets the whole stream in one call. A failure in
    // either leaves ok false, which tests check before they use node.
    ok = node.Begin(&built.header, blocks->desc.data()) == 0 &&
         node.Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0;
  }
};

struct Rect {
  uint16_t x, y, w, h;
  uint32_t uSlot;
};

// A texture-set header: tag, texture table of (pack item, data item) pairs, rectangles.
inline Bytes TextureHeader(const char* pszTag, const std::vector<std::pair<int32_t, int32_t>>& textures,
                           const std::vector<Rect>& rects) {
  // Copies exactly four characters and no terminator, so the tag must have at least four.
  Bytes b(pszTag, pszTag + 4);
  // Offsets count from the tag: its 4 bytes plus four 4-byte fields make 20. A texture entry takes
  // 12 bytes, so with one texture the rectangles start at 32.
  const uint32_t uTexOffset = 20, uRectOffset = 20 + 12 * static_cast<uint32_t>(textures.size());
  Put32(b, static_cast<uint32_t>(textures.size()));
  Put32(b, uTexOffset);
  Put32(b, static_cast<uint32_t>(rects.size()));
  Put32(b, uRectOffset);
  for (const auto& t : textures) {
    Put32(b, static_cast<uint32_t>(t.first));
    Put32(b, static_cast<uint32_t>(t.second));
    Put32(b, 0);
  }
  for (const Rect& r : rects) {
    Put16(b, r.x);
    Put16(b, r.y);
    Put16(b, r.w);
    Put16(b, r.h);
    Put32(b, r.uSlot);
  }
  return b;
}

}  // namespace uitest
