/*
 * Checks that an extractor turns a stream of segment records back into plain bytes in stream
 * order, wherever the input is cut into chunks. Helpers build streams from LZ, DEFLATE and stored
 * segments, optionally scrambled with a key, and drive the extractor by polling Feed, taking and
 * releasing finished units, and offering the next chunk once no work is pending. Units come from a
 * pool outside the extractor, so several tests end by checking that its free count is full again.
 * Further tests cover refused offers, corrupt records, units passed straight into a package, and
 * the XOR scrambling.
 */
#include "file/dpl/DplExtract.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <vector>

#include "file/dpl/DplPackage.h"
#include "file/dpl/DplTestUtil.h"
#include "file/dpl/DplWriter.h"
#include "file/dpl/SegmentKey.h"

using namespace ORV;

namespace {

using Bytes = std::vector<uint8_t>;

// Alternates 64 bytes of noise with 128 bytes of text, where letters 'a' to 'g' come in runs of up
// to 5 bytes. A stream built from it holds parts that shrink well and parts that do not. The
// result depends on size and seed alone, so two calls with the same arguments agree.
Bytes Pattern(size_t n, uint32_t seed) {
  Bytes v(n);
  uint32_t x = seed;
  for (size_t i = 0; i < n; ++i) {
    x = x * 214013u + 2531011u;
    v[i] = (i / 64) % 3 == 0 ? static_cast<uint8_t>(x >> 16) : static_cast<uint8_t>('a' + (i / 5) % 7);
  }
  return v;
}

Bytes RawDeflate(const uint8_t* p, size_t n) {
  z_stream z{};
  // Negative window bits select raw DEFLATE, without the zlib header and checksum that a segment
  // payload does not carry.
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // The bound plus 16 spare bytes leaves room for a single Z_FINISH call to write the whole
  // result.
  Bytes out(deflateBound(&z, n) + 16);
  z.next_in = const_cast<Bytef*>(p);
  z.avail_in = static_cast<uInt>(n);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Literals only: every byte of the plain text ends a symbol.
Bytes LiteralDeflate(const Bytes& in) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY);
  Bytes out(deflateBound(&z, in.size()) + 16);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Segment stream of a plain stream, cycling through the three compression types.
Bytes MakeStream(const Bytes& plain, uint32_t segment, int32_t key, bool withEmpty = false) {
  Bytes s;
  int kind = 0;
  // The segment number picks the coder: 50000 bytes in segments of 10000 become LZ, DEFLATE,
  // stored, LZ, DEFLATE. The last segment takes whatever is left and may be shorter.
  for (size_t at = 0; at < plain.size(); at += segment, ++kind) {
    const uint32_t n = static_cast<uint32_t>(std::min<size_t>(segment, plain.size() - at));
    const uint8_t* p = plain.data() + at;
    // The empty record goes in ahead of the third segment without advancing kind, so it is third
    // in the stream and the segment after it is still stored.
    if (withEmpty && kind == 2) AppendSegmentRecord(s, 1, 0, 0, nullptr, 0, key);
    switch (kind % 3) {
      case 0: {
        Bytes lz;
        LzCompress(p, n, lz);
        AppendSegmentRecord(s, 0, 1, n, lz.data(), static_cast<uint32_t>(lz.size()), key);
        break;
      }
      case 1: {
        const Bytes d = RawDeflate(p, n);
        AppendSegmentRecord(s, 1, 2, n, d.data(), static_cast<uint32_t>(d.size()), key);
        break;
      }
      default:
        // A stored segment is its own payload, so plain and packed size are both n.
        AppendSegmentRecord(s, 2, 3, n, p, n, key);
    }
  }
  return s;
}

// The package file's loop: poll, take finished units in order, offer the next
// chunk when idle. Returns false when the extractor reported a failure.
bool Extract(COrv7DplExtract& ex, const Bytes& stream, size_t chunk, int32_t key, Bytes& out,
             std::vector<uint32_t>* pSizes = nullptr) {
  ex.Reset();
  // The key is set after Reset, and a negative key sets none, matching a stream written with key
  // -1.
  if (key >= 0) ex.SetKeyIndex(key);
  out.clear();
  size_t at = 0;
  // Two buffers take turns, so filling one with the next chunk leaves the bytes of the chunk
  // offered just before it in place.
  Bytes buffers[2];
  int which = 0;
  // The bound makes an extractor that never leaves kFeedWorking fail the test instead of hanging
  // it.
  for (int guard = 0; guard < 1000000; ++guard) {
    // A call without data offers nothing; it moves pending work along and reports the state.
    int32_t r = ex.Feed(nullptr, 0, false);
    // Finished units are collected before the state is looked at, so output that became ready in
    // the same poll as the final kFeedIdle is not lost.
    while (SegmentUnit* u = ex.TakeNextUnit()) {
      out.insert(out.end(), u->abOutput, u->abOutput + u->header.uPlainSize);
      if (pSizes) pSizes->push_back(u->header.uPlainSize);
      ReleaseSegmentUnit(u);
    }
    if (r == COrv7DplExtract::kFeedBusy) return false;
    if (r == COrv7DplExtract::kFeedWorking) continue;
    // Ending in kFeedCut means the stream stopped inside a record, so only kFeedIdle counts as
    // success.
    if (at >= stream.size()) return r == COrv7DplExtract::kFeedIdle;
    const size_t n = std::min(chunk, stream.size() - at);
    which ^= 1;
    buffers[which].assign(stream.begin() + at, stream.begin() + at + n);
    at += n;
    r = ex.Feed(buffers[which].data(), static_cast<uint32_t>(n), false);
    if (r == COrv7DplExtract::kFeedBusy) return false;
  }
  return false;
}

}  // namespace

TEST(DplExtract, SegmentsComeBackInOrderWhateverTheChunkCuts) {
  // One extractor serves all the runs, so state left over from one key or chunk size would show up
  // in the next.
  static COrv7DplExtract ex;
  const Bytes plain = Pattern(400000, 5);
  for (int32_t key : {-1, 0, 173}) {
    // 400000 bytes in segments of 20000 give 20 records. Chunks of 7 bytes spread each 16-byte
    // header over at least three chunks.
    const Bytes stream = MakeStream(plain, 20000, key);
    // Chunks that cut headers and payloads in many places; the whole stream at
    // once holds far more than 8 segments in one chunk.
    for (size_t chunk : {size_t(7), size_t(4099), size_t(65536), size_t(524288), stream.size()}) {
      SCOPED_TRACE(testing::Message() << "key " << key << " chunk " << chunk);
      Bytes out;
      ASSERT_TRUE(Extract(ex, stream, chunk, key, out));
      ASSERT_EQ(out.size(), plain.size());
      EXPECT_TRUE(out == plain);
    }
  }
  // A unit taken but not released, or kept by the extractor, would leave this count short and
  // starve the tests that follow.
  EXPECT_EQ(GetFreeSegmentUnitCount(), kSegmentUnitCount);
}

TEST(DplExtract, CutRecordsDecodeLikeWholeOnes) {
  static COrv7DplExtract ex;
  const Bytes plain = Pattern(60000, 6);
  // Two segments: the first record, which gets cut, is LZ and the second is DEFLATE.
  const Bytes stream = MakeStream(plain, 30000, 5);
  // First record: header 16 bytes, then the payload. Cut inside the header and
  // inside the payload.
  for (size_t cut : {size_t(1), size_t(9), size_t(16), size_t(17), size_t(500)}) {
    SCOPED_TRACE(cut);
    Bytes out;
    COrv7DplExtract* p = &ex;
    p->Reset();
    p->SetKeyIndex(5);
    // Both parts stay alive until the end of the iteration, so neither buffer goes away while the
    // extractor may be reading it.
    Bytes a(stream.begin(), stream.begin() + cut), b(stream.begin() + cut, stream.end());
    // Even one byte of a header is accepted as work; it is the next poll that reports the record
    // as cut and asks for more.
    EXPECT_EQ(p->Feed(a.data(), static_cast<uint32_t>(a.size()), false), COrv7DplExtract::kFeedWorking);
    EXPECT_EQ(p->Feed(nullptr, 0, false), COrv7DplExtract::kFeedCut);
    EXPECT_EQ(p->Feed(b.data(), static_cast<uint32_t>(b.size()), false), COrv7DplExtract::kFeedWorking);
    int32_t r;
    while ((r = p->Feed(nullptr, 0, false)) == COrv7DplExtract::kFeedWorking) {
      while (SegmentUnit* u = p->TakeNextUnit()) {
        out.insert(out.end(), u->abOutput, u->abOutput + u->header.uPlainSize);
        ReleaseSegmentUnit(u);
      }
    }
    // The poll that ended the loop skipped its body, so units finished by that poll are still
    // waiting here.
    while (SegmentUnit* u = p->TakeNextUnit()) {
      out.insert(out.end(), u->abOutput, u->abOutput + u->header.uPlainSize);
      ReleaseSegmentUnit(u);
    }
    EXPECT_EQ(r, COrv7DplExtract::kFeedIdle);
    EXPECT_TRUE(out == plain);
  }
}

// Records of the largest size the writer makes (stored segments of a full unit, 16 + 131072
// bytes) are cut by the reader's 512 KiB chunks and by chunks that cut their headers and
// payloads; each is carried and decodes like an uncut one.
TEST(DplExtract, FullUnitStoredRecordsAreCarriedAcrossChunkEnds) {
  static COrv7DplExtract ex;
  // 656359 bytes: five full segments and one of 999 bytes.
  Bytes plain(5 * kSegmentUnitSize + 999);
  uint32_t x = 77;
  // Takes the top byte of the generator, as its low bits repeat after short periods and could give
  // the coder something to shrink.
  for (uint8_t& b : plain) b = static_cast<uint8_t>((x = x * 1664525u + 1013904223u) >> 24);
  for (int32_t key : {-1, 9}) {
    Bytes stream;
    AppendLzSegments(stream, plain.data(), static_cast<uint32_t>(plain.size()), kSegmentUnitSize, key);
    // The header can be read directly even with a key, as it is checked here for key 9 as well as
    // for the unscrambled stream.
    SegmentHeader h;
    std::memcpy(&h, stream.data(), sizeof(h));
    ASSERT_EQ(h.uCompType, 2);  // stored: the noise does not shrink
    ASSERT_EQ(h.uPackedSize, kSegmentUnitSize);
    // A full record is 131088 bytes. Three fit in 524288 and leave 131024 bytes of the fourth,
    // which is thus cut 64 bytes before its end. Chunks of 100000 are smaller than a record, and
    // the last two sizes lie on either side of the carry buffer's size.
    for (size_t chunk : {size_t(524288), size_t(100000), size_t(kSegmentCarrySize + 5), size_t(kSegmentCarrySize - 1)}) {
      SCOPED_TRACE(testing::Message() << "key " << key << " chunk " << chunk);
      Bytes out;
      EXPECT_TRUE(Extract(ex, stream, chunk, key, out));
      EXPECT_TRUE(out == plain);
      ex.Reset();  // a failed stream keeps its units until then
    }
  }
  EXPECT_EQ(GetFreeSegmentUnitCount(), kSegmentUnitCount);
}

TEST(DplExtract, EmptySegmentKeepsItsPlace) {
  static COrv7DplExtract ex;
  const Bytes plain = Pattern(100000, 7);
  const Bytes stream = MakeStream(plain, 10000, -1, true);
  Bytes out;
  std::vector<uint32_t> sizes;
  // The joined output is the same with or without an empty segment, so the sizes are recorded unit
  // by unit to show where it came out.
  ASSERT_TRUE(Extract(ex, stream, stream.size(), -1, out, &sizes));
  EXPECT_TRUE(out == plain);
  ASSERT_GT(sizes.size(), 3u);
  EXPECT_EQ(sizes[2], 0u);
}

TEST(DplExtract, OfferingAChunkWhileBusyIsRefused) {
  static COrv7DplExtract ex;
  const Bytes plain = Pattern(300000, 8);
  const Bytes stream = MakeStream(plain, 10000, -1);
  // Both chunks hold the same valid records. Had the second offer been taken by mistake, the
  // output would come out longer than the plain data.
  Bytes chunk = stream, other = stream;
  ex.Reset();
  EXPECT_EQ(ex.Feed(chunk.data(), static_cast<uint32_t>(chunk.size()), false), COrv7DplExtract::kFeedWorking);
  // Here kFeedBusy is only a refusal and the first chunk carries on. After a failure the same
  // value comes back too, and HasFailed tells the two apart.
  EXPECT_EQ(ex.Feed(other.data(), static_cast<uint32_t>(other.size()), false), COrv7DplExtract::kFeedBusy);
  // A flush once the batch is back, with the chunk not parsed to its end.
  EXPECT_EQ(ex.Feed(nullptr, 0, true), COrv7DplExtract::kFeedBusy);
  // Drain the rest with polls, then flushing an idle extractor ends at once.
  Bytes out;
  for (;;) {
    const int32_t r = ex.Feed(nullptr, 0, false);
    while (SegmentUnit* u = ex.TakeNextUnit()) {
      out.insert(out.end(), u->abOutput, u->abOutput + u->header.uPlainSize);
      ReleaseSegmentUnit(u);
    }
    if (r != COrv7DplExtract::kFeedWorking) {
      EXPECT_EQ(r, COrv7DplExtract::kFeedIdle);
      break;
    }
  }
  EXPECT_TRUE(out == plain);
  EXPECT_EQ(ex.Feed(nullptr, 0, true), COrv7DplExtract::kFeedIdle);
  ex.Reset();
  EXPECT_EQ(GetFreeSegmentUnitCount(), kSegmentUnitCount);
}

TEST(DplExtract, CorruptStreamsFailTheirPackage) {
  static COrv7DplExtract ex;
  const Bytes plain = Pattern(50000, 9);
  // Each mangle edits an unscrambled stream in place. A chunk of 1 << 20 offers the stream in one
  // go, so only the last case, with chunks of 100, has its bad record cut.
  struct Case {
    const char* name;
    size_t chunk;
    void (*mangle)(Bytes&);
  };
  const Case cases[] = {
      {"segment that does not decode", 1 << 20,
       [](Bytes& s) {
         SegmentHeader h;
         std::memcpy(&h, s.data(), sizeof(h));
         // The LZ data still yields 10000 bytes while the header now asks for 10001.
         h.uPlainSize += 1;  // decodes one byte short of its plain size
         std::memcpy(s.data(), &h, sizeof(h));
       }},
      {"DEFLATE segment that decodes to more than its plain size", 1 << 20,
       [](Bytes& s) {
         Bytes text(200);
         for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>('a' + i % 7);
         const Bytes d = LiteralDeflate(text);
         Bytes rec;  // the output fills one symbol before the data ends
         // Declares 199 bytes for data that decodes to 200, so one literal is left over when the
         // output is full.
         AppendSegmentRecord(rec, 1, 9, static_cast<uint32_t>(text.size() - 1), d.data(),
                             static_cast<uint32_t>(d.size()), -1);
         s.insert(s.begin(), rec.begin(), rec.end());
       }},
      {"unknown compression type", 1 << 20, [](Bytes& s) { s[1] = 3; }},
      {"plain size above the unit", 1 << 20,
       [](Bytes& s) {
         const uint32_t big = kSegmentUnitSize + 1;
         std::memcpy(s.data() + 8, &big, 4);
       }},
      {"cut record larger than the carry buffer", 100,
       [](Bytes& s) {
         SegmentHeader h{};
         h.uCompType = 2;
         h.uPlainSize = 100;
         // With its 16-byte header the record is 16 bytes longer than the carry buffer.
         h.uPackedSize = kSegmentCarrySize;
         Bytes rec(sizeof(h) + h.uPackedSize);
         std::memcpy(rec.data(), &h, sizeof(h));
         s.insert(s.begin(), rec.begin(), rec.end());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes stream = MakeStream(plain, 10000, -1);
    c.mangle(stream);
    Bytes out;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Extract(ex, stream, c.chunk, -1, out));
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ex.HasFailed());
    // A failed extractor hands out no more units, and polls keep answering kFeedBusy until Reset
    // clears the failure and returns the units to the pool.
    EXPECT_EQ(ex.TakeNextUnit(), nullptr);
    EXPECT_EQ(ex.Feed(nullptr, 0, false), COrv7DplExtract::kFeedBusy);
    ex.Reset();
    EXPECT_FALSE(ex.HasFailed());
    EXPECT_EQ(GetFreeSegmentUnitCount(), kSegmentUnitCount);
  }
}

TEST(DplExtract, StreamsIntoAPackage) {
  static COrv7DplExtract ex;
  DplBuildItem root;
  root.bPackage = true;
  // Sizes from 3000 to 27500, alignments from 16 to 256 and classes 0 to 2, so items cross segment
  // borders and land in different blocks.
  for (int i = 0; i < 50; ++i) {
    DplBuildItem it;
    it.data = Pattern(3000 + i * 500, i);
    it.uAlignment = 16u << (i % 5);
    it.uClass = static_cast<uint16_t>(i % 3);
    root.children.push_back(it);
  }
  DplBuiltPackage pkg;
  BuildDplPackage(root, pkg);
  const Bytes stream = MakeStream(pkg.stream, 65536, 42);
  TestBlocks blocks(pkg.blocks);
  CDplPackage node;
  ASSERT_EQ(node.Begin(&pkg.header, blocks.desc.data()), 0);
  ex.Reset();
  ex.SetKeyIndex(42);
  size_t at = 0;
  Bytes buf;
  int32_t last = 1;
  for (;;) {
    const int32_t r = ex.Feed(nullptr, 0, false);
    ASSERT_NE(r, COrv7DplExtract::kFeedBusy);
    while (SegmentUnit* u = ex.TakeNextUnit()) {
      // The unit is released right after this call, so the package has to have copied the bytes it
      // needs out of abOutput.
      last = node.Feed(u->abOutput, u->header.uPlainSize);
      ReleaseSegmentUnit(u);
      ASSERT_GE(last, 0);
    }
    if (r == COrv7DplExtract::kFeedWorking) continue;
    if (at >= stream.size()) break;
    const size_t n = std::min<size_t>(524288, stream.size() - at);
    // The one buffer is overwritten for each chunk, so once a poll stops returning kFeedWorking
    // the extractor must not need the old bytes; the start of a cut record has to be in its own
    // storage by then.
    buf.assign(stream.begin() + at, stream.begin() + at + n);
    at += n;
    ASSERT_NE(ex.Feed(buf.data(), static_cast<uint32_t>(n), false), COrv7DplExtract::kFeedBusy);
  }
  // 0 means the package has its whole stream; 1 would mean it still waits for bytes.
  EXPECT_EQ(last, 0);
  for (uint32_t i = 0; i < 50; ++i) {
    ASSERT_EQ(node.GetItemSize(i), root.children[i].data.size());
    EXPECT_EQ(std::memcmp(node.GetItemData(i), root.children[i].data.data(), root.children[i].data.size()), 0);
  }
}

TEST(SegmentKey, KeysDifferByIndexAndScramblingIsItsOwnInverse) {
  uint8_t k0[8], k1[8], k255[8], k256[8];
  BuildSegmentKey(0, k0);
  BuildSegmentKey(1, k1);
  BuildSegmentKey(255, k255);
  BuildSegmentKey(256, k256);
  EXPECT_NE(std::memcmp(k0, k1, 8), 0);
  EXPECT_NE(std::memcmp(k0, k255, 8), 0);
  EXPECT_EQ(std::memcmp(k0, k256, 8), 0);  // only the low 8 bits count
  Bytes data = Pattern(1001, 3), copy = data;
  // Starts 3 bytes into the buffer and covers 995 bytes, which is 124 whole keys and 3 bytes more.
  // The key is counted from the start of the range, and the final comparison also shows that the 3
  // bytes on either side stay untouched.
  ScrambleXor(data.data() + 3, 995, k1, 0);
  EXPECT_NE(data, copy);
  for (size_t i = 0; i < 995; ++i) ASSERT_EQ(data[3 + i], copy[3 + i] ^ k1[i % 8]);
  ScrambleXor(data.data() + 3, 995, k1, 0);
  EXPECT_EQ(data, copy);
}
