// Builds "DDS " images and QTXR texture packs for the texture tests (and their fuzz seeds).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace qtxrtest {

// Assembles DDS images and QTXR packs byte by byte in little-endian order, whatever the host's
// order. An image goes into an entry description, the description becomes an entry header, and the
// pack makers join headers and images and fill in the sizes or offsets that depend on the final
// layout. The put and get helpers neither grow nor check the buffer, so it must already reach past
// the last byte touched.
inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  // Each byte is widened to unsigned before its shift; otherwise a top byte of 0x80 or more would
  // be shifted into the sign bit of an int.
  return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
         (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// Pixel formats of the images: 'A' A8R8G8B8, 'L' L8, 'a' A8, '1' DXT1, '3' DXT3, '5' DXT5.
inline std::vector<uint8_t> MakeDds(uint32_t w, uint32_t h, char kind = 'A', uint32_t levels = 1, bool cube = false,
                                    uint8_t fill = 0x5A) {
  // The 4-byte magic and the 124-byte DDS header; pixels are added once their size is known.
  std::vector<uint8_t> b(128, 0);
  std::memcpy(b.data(), "DDS ", 4);
  Put32(b, 4, 124);
  Put32(b, 8, 0x1007 | (levels > 1 ? 0x20000 : 0));
  Put32(b, 12, h);
  Put32(b, 16, w);
  Put32(b, 28, levels);
  Put32(b, 76, 32);
  // Zero bytes per pixel marks a block-compressed format, which is sized by blockBytes instead.
  uint32_t bpp = 4;
  uint32_t blockBytes = 8;
  switch (kind) {
    case '3':
    case '5':
      Put32(b, 80, 0x4);
      std::memcpy(b.data() + 84, kind == '3' ? "DXT3" : "DXT5", 4);
      bpp = 0;
      blockBytes = 16;
      break;
    case 'L':
      Put32(b, 80, 0x20000);
      Put32(b, 88, 8);
      bpp = 1;
      break;
    case 'a':
      Put32(b, 80, 0x2);
      Put32(b, 88, 8);
      bpp = 1;
      break;
    case '1':
      Put32(b, 80, 0x4);
      std::memcpy(b.data() + 84, "DXT1", 4);
      bpp = 0;
      break;
    default:
      Put32(b, 80, 0x41);
      Put32(b, 88, 32);
      Put32(b, 92, 0xFF0000);
      Put32(b, 96, 0xFF00);
      Put32(b, 100, 0xFF);
      Put32(b, 104, 0xFF000000u);
      break;
  }
  // The cube map flag with all six face bits, matching the six faces counted below.
  if (cube) Put32(b, 112, 0x200 | 0xFC00);
  size_t n = 0;
  for (uint32_t f = 0; f < (cube ? 6u : 1u); ++f) {
    uint32_t lw = w, lh = h;
    for (uint32_t i = 0; i < levels; ++i) {
      // Block formats round up to whole 4x4 blocks: a 5x5 DXT1 level takes 2 x 2 x 8 = 32 bytes,
      // and a 1x1 level still takes 8.
      n += bpp ? static_cast<size_t>(lw) * lh * bpp : static_cast<size_t>((lw + 3) / 4) * ((lh + 3) / 4) * blockBytes;
      lw = lw > 1 ? lw / 2 : 1;
      lh = lh > 1 ? lh / 2 : 1;
    }
  }
  b.resize(128 + n, fill);
  return b;
}

// The header fields are independent of the image: raising nLevels or setting bCube doesn't rebuild
// it, so a test can describe one thing and store another.
struct Entry {
  bool bHasId = true;
  uint32_t nId = 0x10000001;
  uint8_t nLevels = 1;
  uint8_t nFormat = 19;  // A8R8G8B8
  uint16_t nWidth = 4, nHeight = 4;
  bool bCube = false;
  bool bOtherRecordFirst = false;
  std::vector<uint8_t> image = MakeDds(4, 4);
};

// Sixteen bytes for each started group of four levels, but none for a single level: 4 levels give
// 16, 5 give 32, 9 give 48.
inline uint32_t TableBytes(uint32_t levels) { return levels <= 1 ? 0 : ((levels - 1) / 4 + 1) * 16; }

// The head, level table, cube block and extension block of one entry (header size bytes).
inline std::vector<uint8_t> EntryHeader(const Entry& e) {
  const uint32_t nRecords = e.bHasId ? (e.bOtherRecordFirst ? 2 : 1) : 0;
  const uint32_t nExt = nRecords ? 16 + 16 * nRecords : 0;
  // A default entry comes to 48 + 0 + 0 bytes here plus 32 of extension block, 80 in all.
  const uint32_t nHead = 48 + TableBytes(e.nLevels) + (e.bCube ? 16 : 0);
  std::vector<uint8_t> h(nHead + nExt, 0);
  Put32(h, 0x08, static_cast<uint32_t>(e.image.size()));
  Put16(h, 0x0C, static_cast<uint32_t>(h.size()));
  h[0x11] = e.nLevels;
  h[0x13] = e.nFormat;
  Put16(h, 0x14, e.nWidth);
  Put16(h, 0x16, e.nHeight);
  Put32(h, 0x1C, e.bCube ? 0x200 : 0);
  if (nRecords) {
    std::memcpy(h.data() + nHead, "eXt", 4);
    // Counts the records only, without the block's own 16-byte head.
    Put32(h, nHead + 8, 16 * nRecords);
    size_t r = nHead + 16;
    if (e.bOtherRecordFirst) {
      std::memcpy(h.data() + r, "SIZE", 4);
      Put32(h, r + 8, 0x12345678);
      r += 16;
    }
    std::memcpy(h.data() + r, "GIDX", 4);
    Put32(h, r + 8, e.nId);
  }
  return h;
}

inline std::vector<uint8_t> Header(uint8_t kind, uint8_t layout, size_t count) {
  std::vector<uint8_t> p(16, 0);
  std::memcpy(p.data(), "QTXR", 4);
  p[4] = kind;
  p[5] = layout;
  Put16(p, 6, static_cast<uint32_t>(count));
  return p;
}

// Kind 1, layout 0: each entry holds its image after its header.
inline std::vector<uint8_t> MakePackKind1(const std::vector<Entry>& entries) {
  std::vector<uint8_t> p = Header(1, 0, entries.size());
  for (const Entry& e : entries) {
    std::vector<uint8_t> h = EntryHeader(e);
    // Includes the header, so it leads from one entry to the next: 80 + 192 = 272 for a default
    // entry, which puts the second at 16 + 272 = 288.
    Put32(h, 0x00, static_cast<uint32_t>(h.size() + e.image.size()));
    p.insert(p.end(), h.begin(), h.end());
    p.insert(p.end(), e.image.begin(), e.image.end());
  }
  return p;
}

// Kind 2: the entries, then the images (layout 0), or the images in a separate block laid out
// as they would follow the entries in the file (layout 12).
inline std::vector<uint8_t> MakePackKind2(const std::vector<Entry>& entries, uint8_t layout,
                                          std::vector<uint8_t>* pData = nullptr) {
  std::vector<uint8_t> p = Header(2, layout, entries.size());
  std::vector<size_t> at;
  for (const Entry& e : entries) {
    at.push_back(p.size());
    std::vector<uint8_t> h = EntryHeader(e);
    p.insert(p.end(), h.begin(), h.end());
  }
  std::vector<uint8_t> images;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Offsets count from the entry's own start and need the final size of all headers, hence the
    // second pass and the separate image buffer. Two default entries make 176 bytes, so the first,
    // at 16, gets 160 and the second, at 96, gets 176 + 192 - 96 = 272.
    Put32(p, at[i] + 0x20, static_cast<uint32_t>(p.size() + images.size() - at[i]));
    images.insert(images.end(), entries[i].image.begin(), entries[i].image.end());
  }
  // Without pData, layout 12 also gets its images appended to the pack.
  if (layout == 12 && pData) *pData = images;
  else p.insert(p.end(), images.begin(), images.end());
  return p;
}

}  // namespace qtxrtest
