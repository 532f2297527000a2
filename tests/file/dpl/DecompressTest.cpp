#include "file/dpl/Decompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "file/dpl/DplWriter.h"

using ORV::COrv7Decompress;

namespace {

using Bytes = std::vector<uint8_t>;

// Text-like runs, a stretch of noise and long repeats: every block kind gets work.
Bytes MixedData(size_t n, uint32_t seed = 1) {
  Bytes v(n);
  uint32_t x = seed;
  const char* words[] = {"wing ", "flare ", "radar ", "missile ", "hangar ", "sortie "};
  for (size_t i = 0; i < n;) {
    x = x * 214013u + 2531011u;
    const uint32_t r = (x >> 16) & 0x7FFF;
    if (r % 5 == 0) {
      for (int k = 0; k < 40 && i < n; ++k, ++i) {
        x = x * 214013u + 2531011u;
        v[i] = static_cast<uint8_t>(x >> 16);
      }
    } else if (r % 7 == 0) {
      for (int k = 0; k < 300 && i < n; ++k, ++i) v[i] = 'z';
    } else {
      const char* w = words[r % 6];
      for (size_t k = 0; w[k] && i < n; ++k, ++i) v[i] = static_cast<uint8_t>(w[k]);
    }
  }
  return v;
}

Bytes RawDeflate(const Bytes& in, int level, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, -15, 8, strategy), Z_OK);
  Bytes out(deflateBound(&z, in.size()) + 64);
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

bool Decode(const Bytes& packed, size_t plainSize, int type, Bytes& out) {
  static COrv7Decompress dec;
  out.assign(plainSize, 0);
  return COrv7Decompress::DecodeAll(dec, out.data(), static_cast<uint32_t>(plainSize), packed.data(),
                                    static_cast<uint32_t>(packed.size()), type);
}

// Writes fixed-code DEFLATE by hand for the corrupt cases zlib never makes.
struct BitWriter {
  Bytes out;
  uint32_t acc = 0, n = 0;
  void Put(uint32_t v, uint32_t bits) {
    for (uint32_t i = 0; i < bits; ++i) PutBit((v >> i) & 1);
  }
  void PutRev(uint32_t code, uint32_t bits) {  // Huffman codes go most significant bit first
    for (uint32_t i = bits; i-- > 0;) PutBit((code >> i) & 1);
  }
  void PutBit(uint32_t b) {
    acc |= b << n;
    if (++n == 8) Flush();
  }
  void Flush() {
    out.push_back(static_cast<uint8_t>(acc));
    acc = 0;
    n = 0;
  }
  void Literal(uint32_t c) {
    if (c < 144) {
      PutRev(0x30 + c, 8);
    } else {
      PutRev(0x190 + c - 144, 9);
    }
  }
  void Eob() { PutRev(0, 7); }
  void Finish() {
    if (n) Flush();
  }
};

}  // namespace

TEST(Decompress, ZlibRawDeflateDecodesByteForByte) {
  const Bytes plain = MixedData(200000);
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (int level : {0, 1, 6, 9}) {
    for (int strategy : strategies) {
      SCOPED_TRACE(testing::Message() << "level " << level << " strategy " << strategy);
      const Bytes packed = RawDeflate(plain, level, strategy);
      Bytes out;
      ASSERT_TRUE(Decode(packed, plain.size(), 1, out));
      EXPECT_EQ(out, plain);
    }
  }
}

TEST(Decompress, AllBlockKindsAndEmptyStoredBlockInOneStream) {
  const Bytes a = MixedData(30000, 2), b = MixedData(30000, 3), c = MixedData(30000, 4);
  z_stream z{};
  ASSERT_EQ(deflateInit2(&z, 0, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  Bytes out(200000);
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  auto put = [&](const Bytes& d, int flush) {
    z.next_in = const_cast<Bytef*>(d.data());
    z.avail_in = static_cast<uInt>(d.size());
    deflate(&z, flush);
  };
  put(a, Z_SYNC_FLUSH);  // stored blocks, then an empty stored block
  ASSERT_EQ(deflateParams(&z, 6, Z_FIXED), Z_OK);
  put(b, Z_SYNC_FLUSH);  // fixed-code blocks
  ASSERT_EQ(deflateParams(&z, 9, Z_DEFAULT_STRATEGY), Z_OK);
  put(c, Z_FULL_FLUSH);  // dynamic blocks
  z.avail_in = 0;
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  Bytes plain = a;
  plain.insert(plain.end(), b.begin(), b.end());
  plain.insert(plain.end(), c.begin(), c.end());
  Bytes got;
  ASSERT_TRUE(Decode(out, plain.size(), 1, got));
  EXPECT_EQ(got, plain);

  // A stream of nothing but an empty final stored block (LEN 0, NLEN 0xFFFF)
  // before a fixed block: no output from it, decoding goes on.
  BitWriter w;
  w.Put(0, 1);
  w.Put(0, 2);
  w.Finish();
  for (uint8_t x : {0x00, 0x00, 0xFF, 0xFF}) w.out.push_back(x);
  w.Put(1, 1);
  w.Put(1, 2);
  w.Literal('Q');
  w.Eob();
  w.Finish();
  ASSERT_TRUE(Decode(w.out, 1, 1, got));
  EXPECT_EQ(got[0], 'Q');
}

TEST(Decompress, LastByteHoldingSeveralCodesIsDecoded) {
  // Two symbols under Huffman-only coding take a bit or two each, so the
  // final byte carries several literals and the end-of-block code.
  for (size_t n = 1; n < 64; ++n) {
    Bytes plain(n);
    for (size_t i = 0; i < n; ++i) plain[i] = (i % 3) ? 'a' : 'b';
    for (int strategy : {Z_HUFFMAN_ONLY, Z_FIXED}) {
      const Bytes packed = RawDeflate(plain, 9, strategy);
      Bytes out;
      ASSERT_TRUE(Decode(packed, n, 1, out)) << n;
      EXPECT_EQ(out, plain);
    }
  }
}

TEST(Decompress, DeflateResumesWhenInputArrivesByteByByte) {
  const Bytes plain = MixedData(20000, 7);
  const Bytes packed = RawDeflate(plain, 6, Z_DEFAULT_STRATEGY);
  COrv7Decompress dec;
  Bytes out(plain.size());
  ASSERT_TRUE(dec.InitDecoder(out.data(), packed.data(), static_cast<uint32_t>(packed.size()),
                              static_cast<uint32_t>(out.size()), 1, 1, 0));
  int32_t r;
  while ((r = dec.DecodeStep(0)) != 0) {
    ASSERT_NE(r, 3);
    if (r == 2) {
      ASSERT_GT(dec.GetNeededPosition(), 0u);
      r = dec.DecodeStep(1);
      ASSERT_NE(r, 3);
      if (r == 0) break;
    }
  }
  EXPECT_EQ(out, plain);
}

TEST(Decompress, CorruptOrTruncatedDeflateFails) {
  const Bytes plain = MixedData(5000, 9);
  Bytes packed = RawDeflate(plain, 9, Z_DEFAULT_STRATEGY);
  Bytes out;
  Bytes cut(packed.begin(), packed.end() - 2);
  EXPECT_FALSE(Decode(cut, plain.size(), 1, out));

  BitWriter reserved;
  reserved.Put(1, 1);
  reserved.Put(3, 2);
  reserved.Put(0, 13);
  reserved.Finish();
  EXPECT_FALSE(Decode(reserved.out, 4, 1, out));

  // A dynamic header whose literal lengths are all above the root width
  // (found by fuzzing): an incomplete code, refused without touching memory
  // beyond the tables.
  Bytes longCodes = {0xcc, 0xf1, 0xff, 0xff, 0xff, 0xff};
  longCodes.resize(97, 0);
  for (uint8_t x : {0xff, 0x26, 0xff, 0xff, 0x95, 0x0a}) longCodes.push_back(x);
  EXPECT_FALSE(Decode(longCodes, 54161, 1, out));

  Bytes badStored = {0x01, 0x05, 0x00, 0x00, 0x00, 1, 2, 3, 4, 5};  // NLEN is not ~LEN
  EXPECT_FALSE(Decode(badStored, 5, 1, out));

  // A reference before the start of the output.
  BitWriter far;
  far.Put(1, 1);
  far.Put(1, 2);
  far.Literal('x');
  far.PutRev(1, 7);  // length 3
  far.PutRev(1, 5);  // distance 2
  far.Eob();
  far.Finish();
  EXPECT_FALSE(Decode(far.out, 4, 1, out));

  // More literals than the output holds.
  BitWriter longer;
  longer.Put(1, 1);
  longer.Put(1, 2);
  for (int i = 0; i < 5; ++i) longer.Literal('y');
  longer.Eob();
  longer.Finish();
  COrv7Decompress dec;
  out.assign(3, 0);
  ASSERT_TRUE(dec.InitDecoder(out.data(), longer.out.data(), static_cast<uint32_t>(longer.out.size()), 3,
                              static_cast<uint32_t>(longer.out.size()), 1, 0));
  int32_t r;
  while ((r = dec.DecodeStep(0)) == 1) {
  }
  EXPECT_EQ(r, 3);  // the fourth literal does not fit
  EXPECT_EQ(std::string(out.begin(), out.end()), "yyy");
}

namespace {

// The same decode with the input handed over one byte at a time, so that every symbol goes
// through the byte-at-a-time path.
bool DecodeByteByByte(const Bytes& packed, size_t plainSize, Bytes& out) {
  COrv7Decompress dec;
  out.assign(plainSize, 0);
  if (!dec.InitDecoder(out.data(), packed.data(), static_cast<uint32_t>(packed.size()),
                       static_cast<uint32_t>(plainSize), 1, 1, 0))
    return false;
  size_t nGiven = 1;
  int32_t r = dec.DecodeStep(0);
  while (r == 1 || (r == 2 && nGiven < packed.size())) {
    const uint32_t uMore = r == 2 ? 1 : 0;
    nGiven += uMore;
    r = dec.DecodeStep(uMore);
  }
  return r == 0 && dec.GetOutputPosition() == plainSize;
}

}  // namespace

// An output smaller than the data fails whether the output fills in a run of symbols with input
// to spare or in the last bytes of the input, and however the input arrives; only the plain
// size itself decodes.
TEST(Decompress, OutputSmallerThanTheDataFailsOnEveryPath) {
  const Bytes plain = MixedData(5000, 3);
  for (int strategy : {Z_HUFFMAN_ONLY, Z_DEFAULT_STRATEGY, Z_FIXED}) {
    const Bytes packed = RawDeflate(plain, 9, strategy);
    for (size_t n : {size_t{1}, size_t{300}, plain.size() / 2, plain.size() - 40, plain.size() - 3,
                     plain.size() - 2, plain.size() - 1}) {
      Bytes out;
      EXPECT_FALSE(Decode(packed, n, 1, out)) << "strategy " << strategy << " size " << n;
      EXPECT_FALSE(DecodeByteByByte(packed, n, out)) << "strategy " << strategy << " size " << n;
    }
    Bytes out;
    ASSERT_TRUE(Decode(packed, plain.size(), 1, out)) << strategy;
    EXPECT_EQ(out, plain);
    ASSERT_TRUE(DecodeByteByByte(packed, plain.size(), out)) << strategy;
    EXPECT_EQ(out, plain);
  }
  // A stream short enough to be decoded in the last bytes of its input alone.
  const Bytes tiny = {'a', 'b', 'c', 'd'};
  const Bytes packed = RawDeflate(tiny, 9, Z_HUFFMAN_ONLY);
  Bytes out;
  EXPECT_FALSE(Decode(packed, 3, 1, out));
  EXPECT_TRUE(Decode(packed, 4, 1, out));
}

TEST(Decompress, LzTokenCases) {
  struct Case {
    const char* name;
    Bytes in;
    size_t outSize;
    int32_t result;
    std::string expect;
  };
  Bytes run256 = {255, 0};
  for (int i = 0; i < 256; ++i) run256.push_back(static_cast<uint8_t>('a' + i % 26));
  std::string run256s(run256.begin() + 2, run256.end());
  // 'A', then a reference of length 255 + 3 = 258 at distance 1.
  const uint32_t v258 = 255 | 0x100 | (1u << 9);
  Bytes ref258 = {0, 0, 'A', uint8_t(v258), uint8_t(v258 >> 8), uint8_t(v258 >> 16)};
  // "xyz", then length 7 at distance 3: the pattern repeats.
  const uint32_t v7 = 4 | 0x100 | (3u << 9);
  Bytes overlap = {2, 0, 'x', 'y', 'z', uint8_t(v7), uint8_t(v7 >> 8), uint8_t(v7 >> 16)};
  const uint32_t vFar = 0 | 0x100 | (5u << 9);
  Bytes tooFar = {0, 0, 'q', uint8_t(vFar), uint8_t(vFar >> 8), uint8_t(vFar >> 16)};
  const Case cases[] = {
      {"literal run of 256", run256, 256, 0, run256s},
      {"reference of 258", ref258, 259, 0, std::string(259, 'A')},
      {"overlapping reference", overlap, 10, 0, "xyzxyzxyzx"},
      {"lone trailing byte", {0, 0, 'k', 9}, 8, 3, ""},
      {"distance before the output", tooFar, 8, 3, ""},
      {"length past the output", ref258, 100, 3, ""},
      {"cut literal run", {5, 0, 'a'}, 8, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COrv7Decompress dec;
    Bytes out(c.outSize, 0);
    ASSERT_TRUE(dec.InitDecoder(out.data(), c.in.data(), static_cast<uint32_t>(c.in.size()),
                                static_cast<uint32_t>(out.size()), static_cast<uint32_t>(c.in.size()), 0, 0));
    int32_t r;
    while ((r = dec.DecodeStep(0)) == 1) {
    }
    EXPECT_EQ(r, c.result);
    if (c.result == 0) {
      EXPECT_EQ(std::string(out.begin(), out.end()), c.expect);
    }
  }
}

TEST(Decompress, LzEncoderRoundTrip) {
  const Bytes plain = MixedData(131072, 11);
  Bytes packed;
  ORV::LzCompress(plain.data(), static_cast<uint32_t>(plain.size()), packed);
  EXPECT_LT(packed.size(), plain.size());
  Bytes out;
  ASSERT_TRUE(Decode(packed, plain.size(), 0, out));
  EXPECT_EQ(out, plain);
}

TEST(Decompress, StoredCopyAndItsBound) {
  const Bytes in = {1, 2, 3, 4, 5, 6};
  Bytes out;
  ASSERT_TRUE(Decode(in, 6, 2, out));
  EXPECT_EQ(out, in);
  COrv7Decompress dec;
  Bytes small(4, 0xEE);
  ASSERT_TRUE(dec.InitDecoder(small.data(), in.data(), 6, 4, 6, 2, 0));
  EXPECT_EQ(dec.DecodeStep(0), 3);
  EXPECT_EQ(small, Bytes(4, 0xEE));  // nothing written
}

TEST(Decompress, InitDecoderChecksItsArguments) {
  COrv7Decompress dec;
  uint8_t in[4] = {}, out[4] = {};
  testing::internal::CaptureStderr();
  EXPECT_FALSE(dec.InitDecoder(out, in, 4, 4, 4, 4, 0));
  const std::string line = testing::internal::GetCapturedStderr();
  char expect[256];
  std::snprintf(expect, sizeof(expect),
                "Error / COrv7Decompress::InitDecoder / parameter is invalid pOut=%p, pIn=%p, inTotal=4, "
                "outTotal=4, inValid=4, compType=4\n",
                static_cast<void*>(out), static_cast<void*>(in));
  EXPECT_EQ(line, expect);
  EXPECT_EQ(dec.GetCompressionType(), 0xFF);  // unchanged

  ASSERT_TRUE(dec.InitDecoder(out, in, 4, 4, 4, 3, 7));
  EXPECT_EQ(dec.GetTag(), 7u);
  EXPECT_EQ(dec.DecodeStep(0), 3);

  // Once the input is used up a step reports finished at once.
  ASSERT_TRUE(dec.InitDecoder(out, in, 4, 4, 4, 2, 0));
  EXPECT_EQ(dec.DecodeStep(0), 1);
  EXPECT_EQ(dec.DecodeStep(0), 0);
  EXPECT_EQ(dec.DecodeStep(0), 0);
}

TEST(Decompress, DynamicHeaderStartingWithARepeatRepeatsLengthZero) {
  // Literal 'A' and end-of-block get 1-bit codes; the code lengths are sent
  // with code-length symbols 1, 16 and 18 (2-bit codes 00, 01, 10).
  BitWriter w;
  w.Put(1, 1);
  w.Put(2, 2);
  w.Put(0, 5);   // 257 literal/length codes
  w.Put(0, 5);   // 1 distance code
  w.Put(14, 4);  // 18 code-length code lengths
  const uint32_t cl[18] = {2, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2};
  for (uint32_t v : cl) w.Put(v, 3);
  w.PutRev(1, 2);  // 16 first: repeats "length 0" 6 times
  w.Put(3, 2);
  w.PutRev(2, 2);  // 18: 59 zeros, up to symbol 64
  w.Put(48, 7);
  w.PutRev(0, 2);  // 'A' (65): length 1
  w.PutRev(2, 2);  // 138 zeros
  w.Put(127, 7);
  w.PutRev(2, 2);  // 52 zeros, up to 255
  w.Put(41, 7);
  w.PutRev(0, 2);  // end of block: length 1
  w.PutRev(0, 2);  // the distance code: length 1
  for (int i = 0; i < 3; ++i) w.PutRev(0, 1);
  w.PutRev(1, 1);
  w.Finish();
  Bytes out;
  ASSERT_TRUE(Decode(w.out, 3, 1, out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "AAA");
}
