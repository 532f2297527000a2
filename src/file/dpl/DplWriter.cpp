/*
 * Builds the packed form of data in two separate ways. The segment side cuts a plain stream into
 * pieces, runs each through the LZ encoder and appends a header plus payload, XORed when a key
 * index is given. The package side flattens an item tree into a table, then goes over that table
 * again to fill in stream offsets and block numbers before the data is appended. A composer object
 * carries the block list and the header totals through these passes, so their order decides which
 * block each allocation gets.
 */
#include "file/dpl/DplWriter.h"

#include <cstring>

#include "file/dpl/DplExtract.h"
#include "file/dpl/SegmentKey.h"

namespace ORV {

namespace {

// Overwrites four bytes in place in host byte order; the vector must already reach at + 4.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) { std::memcpy(v.data() + at, &x, 4); }

// Each run starts with two bytes, length - 1 and a zero whose low bit tells it from a reference.
// With n = 300 the output is FF 00 and 256 bytes, then 2B 00 and 44 bytes. n = 0 writes nothing.
void FlushLiterals(const uint8_t* p, uint32_t n, std::vector<uint8_t>& out) {
  while (n > 0) {
    const uint32_t k = n < 256 ? n : 256;
    out.push_back(static_cast<uint8_t>(k - 1));
    out.push_back(0);
    out.insert(out.end(), p, p + k);
    p += k;
    n -= k;
  }
}

}  // namespace

// Greedy matcher over hash chains: head holds the newest position for a hash of three bytes, prev
// the one before it with the same hash. Different bytes can share a hash, so candidates are
// compared byte by byte.
void LzCompress(const uint8_t* pIn, uint32_t uSize, std::vector<uint8_t>& out) {
  constexpr uint32_t kHashBits = 15;
  constexpr uint32_t kWindow = 32767;
  constexpr uint32_t kMaxChain = 32;
  std::vector<int32_t> head(1u << kHashBits, -1);
  std::vector<int32_t> prev(uSize, -1);
  auto hash = [&](uint32_t i) {
    return ((pIn[i] << 16 | pIn[i + 1] << 8 | pIn[i + 2]) * 2654435761u) >> (32 - kHashBits);
  };
  uint32_t uLitStart = 0;
  uint32_t i = 0;
  auto insert = [&](uint32_t k) {
    // The last two positions have no three bytes left to hash and stay out of the chains.
    if (k + 3 > uSize) return;
    const uint32_t h = hash(k);
    prev[k] = head[h];
    head[h] = static_cast<int32_t>(k);
  };
  while (i < uSize) {
    uint32_t uBestLen = 0, uBestDist = 0;
    if (i + 3 <= uSize) {
      int32_t c = head[hash(i)];
      // The length field has 8 bits and stores length - 3, hence 258; near the end the remaining
      // input is the bound.
      const uint32_t uMax = (uSize - i) < 258 ? (uSize - i) : 258;
      // Chains run from new to old, so distances only grow and the first one past the window ends
      // the search.
      for (uint32_t n = 0; c >= 0 && n < kMaxChain && i - c <= kWindow; ++n, c = prev[c]) {
        uint32_t L = 0;
        while (L < uMax && pIn[c + L] == pIn[i + L]) ++L;
        // Only a longer match replaces the best, so of equal lengths the nearest wins. A match may
        // run past i into itself, as with distance 1 in a run of one byte.
        if (L > uBestLen) {
          uBestLen = L;
          uBestDist = i - c;
          if (L == uMax) break;
        }
      }
    }
    if (uBestLen >= 3) {
      // Pending literals must go out first, since a distance counts back from the output position
      // of the reference.
      FlushLiterals(pIn + uLitStart, i - uLitStart, out);
      // Bits 0-7 hold length - 3, bit 8 marks a reference and bits 9-23 hold the distance. Length
      // 10 at distance 5 gives 0xB07, written as 07 0B 00.
      const uint32_t v = (uBestLen - 3) | 0x100 | (uBestDist << 9);
      out.push_back(static_cast<uint8_t>(v));
      out.push_back(static_cast<uint8_t>(v >> 8));
      out.push_back(static_cast<uint8_t>(v >> 16));
      // Positions inside the match are entered too, so later matches can start there.
      for (uint32_t k = 0; k < uBestLen; ++k) insert(i + k);
      i += uBestLen;
      uLitStart = i;
    } else {
      insert(i);
      ++i;
    }
  }
  FlushLiterals(pIn + uLitStart, uSize - uLitStart, out);
}

// pPacked must not point into stream, because the resize may move its storage.
void AppendSegmentRecord(std::vector<uint8_t>& stream, uint8_t uCompType, uint32_t uTag, uint32_t uPlainSize,
                         const uint8_t* pPacked, uint32_t uPackedSize, int32_t nKeyIndex) {
  SegmentHeader h{};
  h.uCompType = uCompType;
  h.uTag = uTag;
  h.uPlainSize = uPlainSize;
  h.uPackedSize = uPackedSize;
  const size_t at = stream.size();
  stream.resize(at + sizeof(h) + uPackedSize);
  std::memcpy(stream.data() + at, &h, sizeof(h));
  if (uPackedSize) std::memcpy(stream.data() + at + sizeof(h), pPacked, uPackedSize);
  if (nKeyIndex >= 0) {
    uint8_t abKey[8];
    BuildSegmentKey(nKeyIndex, abKey);
    // The header stays unscrambled and the key starts at byte 0 in each record, so a payload can
    // be restored without its neighbours.
    ScrambleXor(stream.data() + at + sizeof(h), uPackedSize, abKey, 0);
  }
}

// The tag is the segment's plain offset: 100000 bytes cut at 65536 give tags 0 and 65536, the
// second with 34464 bytes. uSegmentSize must be above 0 or the loop does not advance.
void AppendLzSegments(std::vector<uint8_t>& stream, const uint8_t* pPlain, uint32_t uSize, uint32_t uSegmentSize,
                      int32_t nKeyIndex) {
  std::vector<uint8_t> packed;
  for (uint32_t at = 0; at < uSize; at += uSegmentSize) {
    const uint32_t n = (uSize - at) < uSegmentSize ? (uSize - at) : uSegmentSize;
    packed.clear();
    // Each call starts with empty chains, so no reference reaches back into an earlier segment.
    LzCompress(pPlain + at, n, packed);
    if (packed.size() < n)
      AppendSegmentRecord(stream, 0, at, n, packed.data(), static_cast<uint32_t>(packed.size()), nKeyIndex);
    else
      AppendSegmentRecord(stream, 2, at, n, pPlain + at, n, nKeyIndex);
  }
}

namespace {

struct Composer {
  DplBuiltPackage& out;
  uint32_t auLimit[3];
  struct Block {
    uint32_t uClass, uUsed, uAlign;
  };
  std::vector<Block> blocks;

  static uint64_t RoundUp(uint64_t v, uint32_t a) { return a ? (v + a - 1) / a * a : v; }

  // First fit among the blocks of the class, otherwise a new block. A new one counts uAlign extra
  // bytes unless the item reaches the limit: 100 bytes at 16 open a block at 116, and 50 more go
  // to 128 and end at 178. Classes above 2 skip the search and open a class 0 block.
  uint16_t AllocBlock(uint32_t uClass, uint32_t uSize, uint32_t uAlign) {
    for (size_t i = 0; i < blocks.size() && uClass <= 2; ++i) {
      Block& b = blocks[i];
      if (b.uClass != uClass) continue;
      const uint64_t uNew = RoundUp(b.uUsed, uAlign) + uSize;
      if (uNew <= auLimit[uClass]) {
        b.uUsed = static_cast<uint32_t>(uNew);
        if (b.uAlign < uAlign) b.uAlign = uAlign;
        return static_cast<uint16_t>(i);
      }
    }
    const uint32_t c = uClass > 2 ? 0 : uClass;
    const uint32_t uUsed = uSize < auLimit[c] ? uSize + uAlign : uSize;
    blocks.push_back({c, uUsed, uAlign});
    return static_cast<uint16_t>(blocks.size() - 1);
  }
  // The class total grows without the extra bytes a new block gets, so it can be lower than the
  // sum of the blocks.
  void AccountAlloc(uint32_t uClass, uint32_t uSize, uint32_t uAlign) {
    uint32_t& t = out.header.auClassTotal[uClass];
    t = static_cast<uint32_t>(RoundUp(t, uAlign) + uSize);
    AllocBlock(uClass, uSize, uAlign);
  }

  // Table bytes of a node: count, entries, then each child's bytes.
  void ComposeNode(const DplBuildItem& node, std::vector<uint8_t>& t, std::vector<const DplBuildItem*>& order) {
    const size_t at = t.size();
    const uint32_t n = static_cast<uint32_t>(node.children.size());
    t.resize(at + 4 + 8ull * n);
    Put32(t, at, n);
    for (uint32_t i = 0; i < n; ++i) {
      const DplBuildItem& c = node.children[i];
      // Offsets count from the start of this node, not of the whole table. Positions are kept as
      // indexes because t may move while children append.
      const uint32_t ofs = static_cast<uint32_t>(t.size() - at);
      Put32(t, at + 4 + 8 * i, c.bPackage ? kDplKindPackage : kDplKindData);
      Put32(t, at + 8 + 8 * i, ofs);
      if (c.bPackage) {
        ComposeNode(c, t, order);
      } else {
        DplItemRecord r{};
        r.uClass = c.uClass;
        r.uAlignment = c.uAlignment;
        r.uSize = static_cast<uint32_t>(c.data.size());
        const size_t ra = t.size();
        t.resize(ra + sizeof(r));
        std::memcpy(t.data() + ra, &r, sizeof(r));
        order.push_back(&c);
      }
    }
  }
  void AccountNodes(const DplBuildItem& node) {
    if (!node.children.empty()) AccountAlloc(0, 4 * static_cast<uint32_t>(node.children.size()), 16);
    for (const DplBuildItem& c : node.children) {
      AccountAlloc(0, 16, 16);
      if (c.bPackage) AccountNodes(c);
    }
  }
};

}  // namespace

void BuildDplPackage(const DplBuildItem& root, DplBuiltPackage& out, uint32_t uClass1Limit) {
  out = DplBuiltPackage{};
  std::memcpy(out.header.acMagic, "FHM", 3);
  out.header.uByteOrder = kFhmByteOrderNative;
  out.header.uVersion = kFhmVersion;
  Composer c{out, {0xFFFFFFFFu, uClass1Limit, 0xFFFFFFFFu}, {}};

  std::vector<uint8_t> table;
  std::vector<const DplBuildItem*> order;
  c.ComposeNode(root, table, order);
  const uint32_t uTableSize = static_cast<uint32_t>(table.size());

  // Stream offsets follow the table, consecutive in table order; records are
  // found again by walking the table in the same order.
  std::vector<size_t> recordAt;
  {
    struct Walk {
      std::vector<uint8_t>& t;
      std::vector<size_t>& rec;
      void Node(size_t at) {
        uint32_t n;
        std::memcpy(&n, t.data() + at, 4);
        for (uint32_t i = 0; i < n; ++i) {
          uint32_t k, o;
          std::memcpy(&k, t.data() + at + 4 + 8 * i, 4);
          std::memcpy(&o, t.data() + at + 8 + 8 * i, 4);
          if (k == kDplKindPackage)
            Node(at + o);
          else
            rec.push_back(at + o);
        }
      }
    } w{table, recordAt};
    w.Node(0);
  }
  uint64_t uRunning = uTableSize;
  // Items follow each other without padding: a 100-byte table with items of 30 and 50 bytes gives
  // offsets 100 and 130 and a stream of 180.
  for (size_t i = 0; i < order.size(); ++i) {
    DplItemRecord r;
    std::memcpy(&r, table.data() + recordAt[i], sizeof(r));
    r.uOffset = static_cast<uint32_t>(uRunning);
    uRunning += r.uSize;
    std::memcpy(table.data() + recordAt[i], &r, sizeof(r));
  }

  out.header.uTableSize = uTableSize;
  out.header.uStreamSize = static_cast<uint32_t>(uRunning);
  for (const DplBuildItem* p : order) {
    const uint32_t k = p->uClass <= 2 ? p->uClass : 0;
    if (!p->data.empty() && out.header.auClassAlign[k] < p->uAlignment) out.header.auClassAlign[k] = p->uAlignment;
  }
  // Block 0's bookkeeping, then the data items, then the descriptor array.
  c.AccountAlloc(0, 16, 16);
  // The first request opened block 0 at 16 + 16 = 32 bytes; this one ends at 40 and the table
  // starts at 48. Running before the data items is what gives this block index 0.
  c.AccountAlloc(0, 8, 16);
  c.AccountAlloc(0, uTableSize, 16);
  c.AccountNodes(root);
  for (size_t i = 0; i < order.size(); ++i) {
    const DplBuildItem* p = order[i];
    DplItemRecord r;
    std::memcpy(&r, table.data() + recordAt[i], sizeof(r));
    // Empty items take no room and do not affect totals, but still have a table record.
    if (r.uSize == 0) {
      r.uBlock = 0;
    } else {
      const uint32_t k = p->uClass <= 2 ? p->uClass : 0;
      uint32_t& t = out.header.auClassTotal[k];
      t = static_cast<uint32_t>(Composer::RoundUp(t, p->uAlignment) + r.uSize);
      r.uBlock = c.AllocBlock(p->uClass, r.uSize, p->uAlignment);
    }
    std::memcpy(table.data() + recordAt[i], &r, sizeof(r));
  }
  const uint32_t uBlocks = static_cast<uint32_t>(c.blocks.size());
  out.header.uBlockCount = uBlocks;
  c.AccountAlloc(0, 20 * uBlocks, 16);
  // Placing the descriptor array may itself open a block, so the count is read again.
  out.header.uBlockCount = static_cast<uint32_t>(c.blocks.size());

  for (const Composer::Block& b : c.blocks) out.blocks.push_back({b.uClass, b.uUsed, b.uAlign});
  // The table is copied only now, after its records have received their offsets and block numbers.
  out.stream = table;
  for (const DplBuildItem* p : order) out.stream.insert(out.stream.end(), p->data.begin(), p->data.end());
}

}  // namespace ORV
