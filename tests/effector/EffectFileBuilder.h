// Builds small effect-definition, composite-effect and path blocks for the tests.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace effecttest {

// Writes little-endian by shifts, whatever the host's byte order. The vector grows with zeros when
// the word ends past it, so a wrong offset lengthens the block instead of failing.
inline void Put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  if (b->size() < at + 4) b->resize(at + 4);
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
// Unlike Put32 this never grows the vector: the caller must make sure that at + 2 is within its
// size.
inline void Put16(std::vector<uint8_t>* b, size_t at, uint16_t v) {
  (*b)[at] = static_cast<uint8_t>(v);
  (*b)[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void PutF(std::vector<uint8_t>* b, size_t at, float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  Put32(b, at, u);
}

// One 16-byte table entry. The links it owns are linkCount consecutive ones from firstLink; the
// fields are written as given, so tests can build inconsistent blocks too.
struct BfxEntry {
  uint32_t key;
  int16_t firstLink, linkCount, generatorCount;
  uint8_t cameraFlag, slot;
};
// An 8-byte link: the definition is an index into the table of the slot named by the slot byte,
// which need not be the block's own.
struct BfxLink {
  float delay;
  int16_t definition;
  uint8_t group, slot;
};

// Generator definitions are given by their type byte; extra fields are set afterwards.
inline std::vector<uint8_t> BuildBfx(const std::vector<BfxEntry>& entries, const std::vector<uint8_t>& types,
                                     const std::vector<BfxLink>& links) {
  // Header, entries, definitions and links follow one another without gaps. One of each makes 32 +
  // 16 + 352 + 8 = 408 bytes, with the definition at 48 and the link at 400.
  std::vector<uint8_t> b(32 + 16 * entries.size() + 352 * types.size() + 8 * links.size(), 0);
  std::memcpy(b.data(), "BFX 0100", 8);
  Put32(&b, 8, static_cast<uint32_t>(entries.size()));
  Put32(&b, 12, static_cast<uint32_t>(types.size()));
  Put32(&b, 16, static_cast<uint32_t>(links.size()));
  for (size_t j = 0; j < entries.size(); ++j) {
    const size_t e = 32 + 16 * j;
    Put32(&b, e, entries[j].key);
    Put16(&b, e + 4, static_cast<uint16_t>(entries[j].firstLink));
    Put16(&b, e + 6, static_cast<uint16_t>(entries[j].linkCount));
    Put16(&b, e + 8, static_cast<uint16_t>(entries[j].generatorCount));
    b[e + 10] = entries[j].cameraFlag;
    b[e + 11] = entries[j].slot;
  }
  // The type is byte 0 of the definition; the other 351 bytes stay 0.
  for (size_t i = 0; i < types.size(); ++i) b[32 + 16 * entries.size() + 352 * i] = types[i];
  for (size_t k = 0; k < links.size(); ++k) {
    const size_t l = 32 + 16 * entries.size() + 352 * types.size() + 8 * k;
    PutF(&b, l, links[k].delay);
    Put16(&b, l + 4, static_cast<uint16_t>(links[k].definition));
    b[l + 6] = links[k].group;
    b[l + 7] = links[k].slot;
  }
  return b;
}
// Byte offset of definition i, for tests that patch or read a field after the build. nEntries must
// be the count the block was built with.
inline size_t BfxDefinitionAt(size_t nEntries, size_t i) { return 32 + 16 * nEntries + 352 * i; }

// The skip byte goes in at offset 1 and the key at 4; the key names the effect definition the
// element plays.
struct BcfElement {
  uint8_t type, skip;
  uint32_t key;
  int32_t vertices;  // types 2 and 3
};
// Position and packed rotation, 16 bytes in the block.
struct BcfKey {
  float x, y, z;
  uint32_t rotation;
};
struct BcfEntry {
  uint32_t key;
  float interval;
  int32_t loop;
  std::vector<BcfKey> keys;  // the same keys for every element
  std::vector<BcfElement> elements;
};

// A chunk file: header, offset table, entries one after another.
inline std::vector<uint8_t> Chunk(const char* szMagic, const std::vector<std::vector<uint8_t>>& items) {
  std::vector<uint8_t> b(20 + 4 * items.size(), 0);
  std::memcpy(b.data(), szMagic, 4);
  std::memcpy(b.data() + 4, "1000", 4);
  Put32(&b, 8, static_cast<uint32_t>(items.size()));
  uint32_t at = 0;
  for (size_t j = 0; j < items.size(); ++j) {
    // Offsets count from the end of the offset table, not from the start of the file, so the first
    // item is at 0.
    Put32(&b, 20 + 4 * j, at);
    at += static_cast<uint32_t>(items[j].size());
  }
  for (const auto& it : items) b.insert(b.end(), it.begin(), it.end());
  return b;
}

inline std::vector<uint8_t> BuildBcf(const std::vector<BcfEntry>& entries) {
  std::vector<std::vector<uint8_t>> items;
  for (const BcfEntry& e : entries) {
    const size_t E = e.elements.size(), K = e.keys.size();
    // The entry's own element table follows its 28-byte head, and its offsets again count from the
    // table's end.
    std::vector<uint8_t> b(28 + 4 * E, 0);
    Put32(&b, 0, e.key);
    Put32(&b, 4, static_cast<uint32_t>(E));
    Put32(&b, 8, static_cast<uint32_t>(K));
    PutF(&b, 12, e.interval);
    Put32(&b, 16, static_cast<uint32_t>(e.loop));
    uint32_t at = 0;
    std::vector<uint8_t> data;
    for (size_t i = 0; i < E; ++i) {
      const BcfElement& el = e.elements[i];
      Put32(&b, 28 + 4 * i, at);
      // Types 2 and 3 have a longer head, with the vertex count at byte 24; the keys start right
      // after the head in either case.
      const size_t hs = el.type >= 2 ? 36 : 24;
      std::vector<uint8_t> x(hs + 16 * K, 0);
      x[0] = el.type;
      x[1] = el.skip;
      Put16(&x, 2, 0x7777);
      Put32(&x, 4, el.key);
      if (el.type >= 2) Put32(&x, 24, static_cast<uint32_t>(el.vertices));
      for (size_t k = 0; k < K; ++k) {
        PutF(&x, hs + 16 * k, e.keys[k].x);
        PutF(&x, hs + 16 * k + 4, e.keys[k].y);
        PutF(&x, hs + 16 * k + 8, e.keys[k].z);
        Put32(&x, hs + 16 * k + 12, e.keys[k].rotation);
      }
      // Zeroed vertices follow the keys, 20 bytes each for type 2 and 32 for type 3. The count is
      // multiplied unchecked, so it must not be negative.
      if (el.type >= 2) x.resize(x.size() + static_cast<size_t>(el.vertices) * (el.type == 2 ? 20 : 32), 0);
      at += static_cast<uint32_t>(x.size());
      data.insert(data.end(), x.begin(), x.end());
    }
    b.insert(b.end(), data.begin(), data.end());
    items.push_back(b);
  }
  return Chunk("BCF ", items);
}

struct BsoEntry {
  uint32_t key;
  int32_t particles, frames;
};
inline std::vector<uint8_t> BuildBso(const std::vector<BsoEntry>& entries) {
  std::vector<std::vector<uint8_t>> items;
  for (const BsoEntry& e : entries) {
    std::vector<uint8_t> b(32 + 4 * static_cast<size_t>(e.particles), 0);
    Put32(&b, 0, e.key);
    Put32(&b, 4, static_cast<uint32_t>(e.particles));
    Put32(&b, 8, static_cast<uint32_t>(e.frames));
    PutF(&b, 12, 1.0f / 30.0f);
    PutF(&b, 20, 2.0f);
    // A particle is 8 bytes plus 16 per frame, the same size throughout the entry, so particle p
    // starts at p * nPart past the offset table.
    const size_t nPart = 8 + 16 * static_cast<size_t>(e.frames);
    for (int32_t p = 0; p < e.particles; ++p) Put32(&b, 32 + 4 * p, static_cast<uint32_t>(p * nPart));
    for (int32_t p = 0; p < e.particles; ++p) {
      std::vector<uint8_t> x(nPart, 0);
      // The first float holds the particle's own index, so a test can tell which particle a
      // look-up returned.
      PutF(&x, 0, static_cast<float>(p));
      b.insert(b.end(), x.begin(), x.end());
    }
    items.push_back(b);
  }
  return Chunk("BSO ", items);
}

// Stored parts a, b, c (0 to 1023) and the omitted index.
inline uint32_t PackRotation(uint32_t a, uint32_t b, uint32_t c, uint32_t omit) {
  // Three 10-bit parts above a 2-bit index. Nothing is masked: a part above 1023 would spill into
  // its neighbour. The stored parts keep the order x, y, z, w with the omitted one left out.
  return (a << 22) | (b << 12) | (c << 2) | omit;
}

}  // namespace effecttest
