/*
 * Exercises COrv6Txtio, a store of typed named entries and child stores that lives in memory
 * supplied by the caller. Reading goes through Loaded, which asks for the size, provides that much
 * aligned memory and parses the text into it; Doc puts the two count lines in front of a body.
 * Writing starts from stores filled by the setters, such as Built, and covers the text form, which
 * is loaded again, and the packed form, which is read by position. The remaining cases set the
 * limits: overflowing counts, small buffers, cycles and quotes.
 */
#include "file/param/Orv6Txtio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file/param/ParamTree.h"
#include "file/param/TxtioFormat.h"

using ORV::COrv6Txtio;
namespace tx = ORV::txtio;

namespace {

// A classic store loaded from text into memory of exactly the size the store asked for.
struct Loaded {
  COrv6Txtio store;
  std::vector<uint8_t> mem;
  uint32_t uSize = 0;
  uint32_t uUsed = 0;
  int32_t nCode = 0;
  // Sizing and loading run over the same text, so tests can compare uUsed with uSize. When sizing
  // returns 0 the loader gets an empty range, with its start equal to its end.
  explicit Loaded(const std::string& text) {
    uSize = store.getLoadSize(text.data(), static_cast<uint32_t>(text.size()));
    mem.assign(uSize + 16, 0);
    // Moves up to the next multiple of 16: a remainder of 8 adds 8, and a remainder of 0 adds (16
    // - 0) % 16 = 0. The 16 spare bytes in mem make room for the shift.
    uint8_t* pAligned = mem.data() + ((16 - reinterpret_cast<uintptr_t>(mem.data()) % 16) % 16);
    uint8_t* p = pAligned;
    store.loadText(text.data(), static_cast<uint32_t>(text.size()), p, pAligned + uSize, &nCode);
    // loadText advances p past what it carved, so the distance from the start is the memory really
    // used.
    uUsed = static_cast<uint32_t>(p - pAligned);
  }
};

// No eof line is added; a body that needs one brings its own. The counts are taken as given, so a
// test can declare too few on purpose.
std::string Doc(const std::string& body, int list, int child = 0) {
  return "# system\nu16\tlistNum : " + std::to_string(list) + "\nu16\tchildNum : " + std::to_string(child) +
         "\n# data\n" + body;
}

// Reading rules, one line each, read back through the typed look-ups.
struct LineCase {
  const char* pszLine;
  // Selects the getter used for the look-up, which may differ from the keyword in the line: the
  // s32 line is asked for as S32 to show that it was not stored.
  int32_t nType;
  uint32_t uExpect;  // integer value (float cases compare as float bits)
  bool bStored;
};

class ClassicLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(ClassicLine, ReadsAsStated) {
  const LineCase& c = GetParam();
  Loaded l(Doc(std::string(c.pszLine) + "\neof\n", 1));
  // Stays in place if a case names a type the switch does not handle; it matches neither an
  // expected value nor the default, so such a case fails.
  const uint32_t kMiss = 0xDEADBEEFu;
  uint32_t got = kMiss;
  switch (c.nType) {
    // The cast extends the sign, so -2 read as S8 or S16 compares as 0xFFFFFFFE, the same as the
    // expected value. The default 0x5A is 90, which no stored case expects.
    case tx::kTypeS8: got = static_cast<uint32_t>(l.store.get("v", static_cast<int8_t>(0x5A))); break;
    case tx::kTypeU8: got = l.store.get("v", static_cast<uint8_t>(0x5A)); break;
    case tx::kTypeS16: got = static_cast<uint32_t>(l.store.get("v", static_cast<int16_t>(0x5A))); break;
    case tx::kTypeU16: got = l.store.get("v", static_cast<uint16_t>(0x5A)); break;
    case tx::kTypeS32: got = static_cast<uint32_t>(l.store.get("v", static_cast<int32_t>(0x5A))); break;
    case tx::kTypeU32:
    case tx::kTypeU32x: got = l.store.get("v", static_cast<uint32_t>(0x5A)); break;
    case tx::kTypeFloat: {
      const float f = l.store.get("v", 90.0f);
      std::memcpy(&got, &f, 4);
      break;
    }
  }
  if (c.bStored) {
    EXPECT_EQ(got, c.uExpect) << c.pszLine;
  } else {
    uint32_t def = 0x5A;
    if (c.nType == tx::kTypeFloat) {
      const float f = 90.0f;
      std::memcpy(&def, &f, 4);
    }
    if (c.nType == tx::kTypeS8 || c.nType == tx::kTypeS16 || c.nType == tx::kTypeS32) def = 0x5A;
    EXPECT_EQ(got, def) << c.pszLine << " should be ignored";
  }
}

// Copies the bits so that floats compare exactly and without reading a float through an integer
// pointer.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// Upper-case hex digits count as zero, but the entry is still stored; ff is read as ff000000.
// Leading blanks, a space in place of the tab and a missing blank after the colon are accepted. A
// blank or tab after the value drops the line, while a carriage return does not. S8 keeps the low
// byte of 300, which is 300 - 256 = 44.
INSTANTIATE_TEST_SUITE_P(
    Rules, ClassicLine,
    ::testing::Values(LineCase{"u32x\tv : 00ff00ff", tx::kTypeU32x, 0x00FF00FFu, true},
                      LineCase{"u32x\tv : 00FF00FF", tx::kTypeU32x, 0u, true},
                      LineCase{"u32x\tv : ff", tx::kTypeU32x, 0xFF000000u, true},  // short token padded at its end
                      LineCase{"S32\tv : 5", tx::kTypeS32, 5u, true},
                      LineCase{"S32\tv : 5 ", tx::kTypeS32, 0, false},  // blank after the value
                      LineCase{"S32\tv : 5\t", tx::kTypeS32, 0, false},
                      LineCase{"S32\tv 5", tx::kTypeS32, 0, false},  // no ':'
                      LineCase{"S32\tv : ", tx::kTypeS32, 0, false},  // empty value
                      LineCase{"  S32 v :-12", tx::kTypeS32, static_cast<uint32_t>(-12), true},
                      LineCase{"S8\tv : 300", tx::kTypeS8, 44u, true},  // cut to the width
                      LineCase{"S16\tv : -2", tx::kTypeS16, static_cast<uint32_t>(-2), true},
                      LineCase{"u16\tv : 65535", tx::kTypeU16, 65535u, true},
                      LineCase{"u32\tv : 4294967295", tx::kTypeU32, 0xFFFFFFFFu, true},
                      LineCase{"float\tv : 1.5", tx::kTypeFloat, Bits(1.5f), true},
                      LineCase{"s32\tv : 5", tx::kTypeS32, 0, false},  // pool keyword: no type here
                      LineCase{"S32\tv : 7\r", tx::kTypeS32, 7u, true}));

TEST(ClassicHeader, VersionFirstMakesThreeHeaderLines) {
  struct Case {
    std::string text;
    int32_t nCapacity;
    int32_t nA;
    int16_t nVersion;  // as an ordinary entry, 0x55 when not one
  };
  // A version line ahead of the counts is part of the header and cannot be looked up, hence the
  // default 0x55. Behind the counts it is an ordinary entry and needs its own slot, so listNum is
  // 2 there. These texts also show that the # system and # data lines are optional.
  const Case cases[] = {
      {"u16\tlistNum : 1\nu16\tchildNum : 0\nS32\ta : 5\neof\n", 1, 5, 0x55},
      {"S16\tversion : 3\nu16\tlistNum : 1\nu16\tchildNum : 0\nS32\ta : 5\neof\n", 1, 5, 0x55},
      {"u16\tlistNum : 2\nu16\tchildNum : 0\nS16\tversion : 3\nS32\ta : 5\neof\n", 2, 5, 3},
      {"S8\tlistNum : 1\nS8\tchildNum : 0\nS32\ta : 5\neof\n", 1, 5, 0x55},  // 8-bit counts load alike
  };
  for (const Case& c : cases) {
    Loaded l(c.text);
    EXPECT_EQ(l.store.getEntryCapacity(), c.nCapacity) << c.text;
    EXPECT_EQ(l.store.get("a", static_cast<int32_t>(0)), c.nA) << c.text;
    EXPECT_EQ(l.store.get("version", static_cast<int16_t>(0x55)), c.nVersion) << c.text;
    EXPECT_EQ(l.uUsed, l.uSize);
  }
}

TEST(ClassicStore, StrValueOverTwoLinesKeepsItsLineBreak) {
  // The number after the closing quote is the declared length. The quoted text takes two physical
  // lines but counts as one entry, so listNum is 2.
  Loaded l(Doc("str\ts : \"ab\ncd\" 8\nS32\tn : 4\neof\n", 2));
  char sz[32];
  ASSERT_NE(l.store.get("s", sz, sizeof(sz)), nullptr);
  EXPECT_STREQ(sz, "ab\ncd");
  EXPECT_EQ(l.store.get("n", static_cast<int32_t>(0)), 4);  // the line after the closing quote
}

TEST(ClassicStore, StringLookUpIsBoundedByTheDestination) {
  Loaded l(Doc("str\ts : \"abcdef\" 6\nstr\tw : word\n", 2));
  // The filler would show a missing terminator: four bytes take three characters and the closing
  // zero.
  char sz[4] = {'x', 'x', 'x', 'x'};
  ASSERT_NE(l.store.get("s", sz, sizeof(sz)), nullptr);
  EXPECT_STREQ(sz, "abc");
  char szW[8];
  ASSERT_NE(l.store.get("w", szW, sizeof(szW)), nullptr);  // unquoted text
  EXPECT_STREQ(szW, "word");
  char16_t au[2] = {1, 1};
  EXPECT_EQ(l.store.get("s", au, sizeof(au)), nullptr);  // another type
}

TEST(ClassicStore, MistypedFirstEntryHidesLaterOnes) {
  Loaded l(Doc("float\tx : 1.0\nS32\tx : 9\n", 2));
  // The search stops at the first entry with the name and only then compares types, so the S32
  // entry behind the float is never reached and the default comes back.
  EXPECT_EQ(l.store.get("x", static_cast<int32_t>(-1)), -1);
  EXPECT_FLOAT_EQ(l.store.get("x", 0.0f), 1.0f);
}

TEST(ClassicStore, ChildrenLoadAndEmptyChildIsNull) {
  const std::string text = Doc(
      "S32\ta : 1\n# child\nsub\tkid\n\t# system\n\tu16\tlistNum : 1\n\tu16\tchildNum : 0\n\t# data\n"
      "\tS32\tb : 2\nsubend\nsub\tnone\n\t# null\n\tu16\tlistNum : 0\n\tu16\tchildNum : 0\nsubend\neof\n",
      1, 2);
  Loaded l(text);
  EXPECT_EQ(l.nCode, tx::kLineEof);
  EXPECT_EQ(l.uUsed, l.uSize);
  ASSERT_NE(l.store.getChild("kid"), nullptr);
  EXPECT_EQ(l.store.getChild("kid")->get("b", static_cast<int32_t>(0)), 2);
  // A child with both counts 0 uses one of the two declared slots but reads as null, exactly like
  // a name that is not there, so callers cannot tell the two apart.
  EXPECT_EQ(l.store.getChild("none"), nullptr);
  EXPECT_EQ(l.store.getChild("other"), nullptr);
}

TEST(ClassicStore, LoadStopsAtByteFF) {
  std::string text = Doc("S32\ta : 1\n", 2);
  // The byte ends the load with the same code as an eof line. The entry behind it has a free slot,
  // so its default value proves it was never read.
  text += '\xFF';
  text += "S32\tb : 2\n";
  Loaded l(text);
  EXPECT_EQ(l.nCode, tx::kLineEof);
  EXPECT_EQ(l.store.get("a", static_cast<int32_t>(0)), 1);
  EXPECT_EQ(l.store.get("b", static_cast<int32_t>(0)), 0);
}

// More entries or children than declared, over-long lines and too deep nesting end the load with
// code 5; nothing is written past the declared slots or the carved memory.
TEST(ClassicStore, OverflowingTextGetsCodeFive) {
  struct Case {
    std::string text;
    bool bSizeZero;
  };
  // Forty nested children, none of them closed, go past the nesting limit already while the size
  // is worked out.
  std::string deep = "u16\tlistNum : 0\nu16\tchildNum : 1\n";
  for (int i = 0; i < 40; ++i) deep += "sub\tc\nu16\tlistNum : 0\nu16\tchildNum : 1\n";
  // In the first two cases the size follows from the declared counts and is not zero; the load
  // itself meets the surplus entry or child. The last two already fail the size pass, which
  // returns 0.
  const Case cases[] = {
      {Doc("S32\ta : 1\nS32\tb : 2\nS32\tc : 3\n", 1), false},
      {Doc("sub\tx\nu16\tlistNum : 0\nu16\tchildNum : 0\nsubend\nsub\ty\n", 0, 1), false},
      {Doc("S32\ta : " + std::string(600, '1') + "\n", 1), true},
      {deep, true},
  };
  for (const Case& c : cases) {
    Loaded l(c.text);
    EXPECT_EQ(l.nCode, tx::kLineTooLong) << c.text.substr(0, 60);
    EXPECT_EQ(l.uSize == 0, c.bSizeZero);
    EXPECT_LE(l.uUsed, l.uSize);
  }
  // What was read before the overflow stays: the first entry is kept, the surplus second one is
  // dropped.
  Loaded first(cases[0].text);
  EXPECT_EQ(first.store.get("a", static_cast<int32_t>(0)), 1);
  EXPECT_EQ(first.store.get("b", static_cast<int32_t>(0)), 0);
}

TEST(ClassicStore, LoadRefusesMemorySmallerThanAskedFor) {
  const std::string text = Doc("S32\ta : 1\n", 1);
  COrv6Txtio s;
  const uint32_t n = s.getLoadSize(text.data(), static_cast<uint32_t>(text.size()));
  ASSERT_GT(n, 16u);
  alignas(16) uint8_t mem[16];
  int32_t nCode = 0;
  // Unlike loadText, this call takes the buffer with its size. It refuses before storing anything,
  // so even the first entry is absent afterwards.
  s.load(text.data(), static_cast<uint32_t>(text.size()), mem, sizeof(mem), &nCode);
  EXPECT_EQ(nCode, tx::kLineTooLong);
  EXPECT_EQ(s.get("a", static_cast<int32_t>(0)), 0);
}

TEST(ClassicStore, UniSetKeepsAtMost127Characters) {
  alignas(16) static uint8_t mem[4096];
  COrv6Txtio s;
  s.setCapacity(2, 0, 0);
  // attachBuffer is not told how large the buffer is, so the size must be checked first, and
  // getMemSize depends on the capacity set before it.
  ASSERT_LE(s.getMemSize(), sizeof(mem));
  s.attachBuffer(mem);
  std::u16string text(200, u'x');
  s.set("u", text.c_str(), 200);
  char16_t out[128 + 8];
  std::fill(std::begin(out), std::end(out), u'?');
  // The size is in bytes: 256 bytes are 128 units, 127 characters and the terminator. The units
  // beyond them are filled so that a missing terminator would show.
  ASSERT_NE(s.get("u", out, 256), nullptr);
  EXPECT_EQ(std::u16string(out), std::u16string(127, u'x'));
  // The stored length counts the terminator, so it is one more than the text.
  EXPECT_EQ(s.getEntries()[0].nLength, 128);
}

// Builds a store with every type, a comment, a child and an empty child slot.
struct Built {
  alignas(16) uint8_t mem[16384];
  alignas(16) uint8_t memKid[4096];
  COrv6Txtio root, kid;
  Built() {
    // The first argument is the room for entries and the third the room for children; both must be
    // set before attachBuffer, and the setters need the buffer.
    root.setCapacity(12, 2, 2);
    EXPECT_LE(root.getMemSize(), sizeof(mem));
    root.attachBuffer(mem);
    root.set("s8", static_cast<int8_t>(-5));
    root.set("u8", static_cast<uint8_t>(200));
    root.set("s16", static_cast<int16_t>(-300));
    root.set("u16", static_cast<uint16_t>(60000));
    // The comment goes to the entry set next, so in the text it stands directly above s32.
    root.setComment("numbers");
    root.set("s32", static_cast<int32_t>(-70000));
    root.set("u32", 0u);
    root.set("hex", 0xABCDEF01u, tx::kTypeU32x);
    root.set("f", 2.25f);
    // The declared length 8 is longer than the text, so the packed form fills the last three bytes
    // with zeros. For uni the length 3 is two characters and the terminator.
    root.set("str", "hello", 8);
    const char16_t uni[] = u"\x4E16\x754C";
    root.set("uni", uni, 3);
    kid.setCapacity(1, 0, 0);
    kid.attachBuffer(memKid);
    kid.set("k", static_cast<int32_t>(42));
    root.setChild("kid", &kid);
    root.setChild("gone", nullptr);
  }
};

TEST(ClassicStore, TextWriteAndReadBackGiveTheSameStore) {
  Built b;
  const uint32_t n = b.root.getTextSize(0);
  ASSERT_GT(n, 0u);
  // getTextSize gives the exact length without a terminator, which is why write must return the
  // same number and the string ends in eof.
  std::string text(n, '\0');
  ASSERT_EQ(b.root.write(text.data(), n, false), n);
  EXPECT_NE(text.find("u32\tu32 : 0\n"), std::string::npos);
  EXPECT_NE(text.find("u32x\thex : abcdef01\n"), std::string::npos);
  EXPECT_NE(text.find("# numbers\nS32\ts32 : -70000\n"), std::string::npos);
  EXPECT_NE(text.find("\t# null\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 4), "eof\n");
  // The same buffer is loaded next, so a refused write that had damaged the text could show up in
  // the checks below.
  EXPECT_EQ(b.root.write(text.data(), n - 1, false), 0u);  // too small: refused

  Loaded l(text);
  EXPECT_EQ(l.uUsed, l.uSize);
  COrv6Txtio& s = l.store;
  EXPECT_EQ(s.get("s8", static_cast<int8_t>(0)), -5);
  EXPECT_EQ(s.get("u8", static_cast<uint8_t>(0)), 200);
  EXPECT_EQ(s.get("s16", static_cast<int16_t>(0)), -300);
  EXPECT_EQ(s.get("u16", static_cast<uint16_t>(0)), 60000);
  EXPECT_EQ(s.get("s32", static_cast<int32_t>(0)), -70000);
  EXPECT_EQ(s.get("u32", 7u), 0u);
  EXPECT_EQ(s.get("hex", 0u), 0xABCDEF01u);
  EXPECT_FLOAT_EQ(s.get("f", 0.0f), 2.25f);
  char sz[16];
  ASSERT_NE(s.get("str", sz, sizeof(sz)), nullptr);
  EXPECT_STREQ(sz, "hello");
  char16_t au[128];
  ASSERT_NE(s.get("uni", au, sizeof(au)), nullptr);
  EXPECT_EQ(std::u16string(au), u"\x4E16\x754C");
  ASSERT_NE(s.getChild("kid"), nullptr);
  EXPECT_EQ(s.getChild("kid")->get("k", static_cast<int32_t>(0)), 42);
  EXPECT_EQ(s.getChild("gone"), nullptr);
  // Entry for entry the same records.
  for (int32_t i = 0; i < b.root.getEntryCount(); ++i) {
    const COrv6Txtio::Entry& a = b.root.getEntries()[i];
    const COrv6Txtio::Entry& c = s.getEntries()[i];
    EXPECT_STREQ(a.szName, c.szName);
    EXPECT_EQ(a.nType, c.nType);
    EXPECT_EQ(a.nLength, c.nLength) << a.szName;
    // The whole value field is compared, not just nLength bytes, so the setters and the loader
    // must leave the same bytes behind a short value.
    EXPECT_EQ(std::memcmp(a.abValue, c.abValue, sizeof(a.abValue)), 0) << a.szName;
  }
}

// The packed form holds no names or types; a reader must know the entry order. Offsets follow from
// size and alignment: s8 at 0, u8 at 1, s16 at 2, u16 at 4, s32 at 8, u32 at 12, hex at 16, f at
// 20, str at 24 and uni at 32.
TEST(ClassicStore, PackedWriteReadsBackPositionally) {
  Built b;
  const uint32_t n = b.root.getBinSize(0);
  // The filler is not zero, so bytes the writer should clear but leaves alone would fail the zero
  // checks.
  std::vector<uint8_t> bin(n, 0xCC);
  ASSERT_EQ(b.root.write(bin.data(), n, true), n);
  ORV::ParamTreeImage img;
  img.Attach(bin.data(), n);
  const uint8_t* v = img.NodeValue(img.Root());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(static_cast<int8_t>(v[0]), -5);
  EXPECT_EQ(v[1], 200);
  int16_t s16;
  std::memcpy(&s16, v + 2, 2);
  EXPECT_EQ(s16, -300);
  uint16_t u16;
  std::memcpy(&u16, v + 4, 2);
  EXPECT_EQ(u16, 60000);
  int32_t s32;
  std::memcpy(&s32, v + 8, 4);  // aligned to 4 after byte 6
  EXPECT_EQ(s32, -70000);
  uint32_t u;
  std::memcpy(&u, v + 16, 4);
  EXPECT_EQ(u, 0xABCDEF01u);
  float f;
  std::memcpy(&f, v + 20, 4);
  EXPECT_FLOAT_EQ(f, 2.25f);
  EXPECT_EQ(std::memcmp(v + 24, "hello\0\0\0", 8), 0);  // declared length 8
  EXPECT_EQ(std::memcmp(v + 32, u"\x4E16\x754C\0", 6), 0);
  const uint8_t* t = img.NodeChildren(img.Root());
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(img.ChildCount(t), 2);
  const uint8_t* pKid = img.ChildNode(t, 0);
  ASSERT_NE(pKid, nullptr);
  int32_t k;
  std::memcpy(&k, img.NodeValue(pKid), 4);
  EXPECT_EQ(k, 42);
  EXPECT_EQ(img.ChildNode(t, 1), nullptr);  // the empty slot: 16 zero bytes
  // Both child slots are counted, the empty one included, and the entries add nothing.
  EXPECT_EQ(b.root.getBinLoadSize(bin.data(), n, 0), 2 * static_cast<int64_t>(sizeof(COrv6Txtio::Child) + sizeof(COrv6Txtio)));
}

TEST(ClassicStore, LeafBlockPacksToHeaderValuesAndFill) {
  alignas(16) uint8_t mem[1024];
  COrv6Txtio s;
  s.setCapacity(1, 0, 0);
  s.attachBuffer(mem);
  s.set("a", static_cast<int32_t>(0x01020304));
  uint8_t out[48];
  ASSERT_EQ(s.getBinSize(0), 32u);
  ASSERT_EQ(s.write(out, sizeof(out), true), 32u);
  // The first field is the offset of the values, 16, just behind the node header. The number
  // follows low byte first, and 16 + 4 = 20 is filled up with zeros to 32.
  const uint8_t want[32] = {16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 3, 2, 1};
  EXPECT_EQ(std::memcmp(out, want, 32), 0);
}

TEST(ClassicStore, CyclicStoreIsRefusedByTheWriters) {
  alignas(16) uint8_t mem[1024];
  COrv6Txtio s;
  s.setCapacity(0, 0, 1);
  s.attachBuffer(mem);
  // The store becomes its own child. The writers and the size functions must notice this and
  // return 0 instead of descending forever.
  s.setChild("me", &s);
  uint8_t out[4096];
  EXPECT_EQ(s.getTextSize(0), 0u);
  EXPECT_EQ(s.getBinSize(0), 0u);
  EXPECT_EQ(s.write(out, sizeof(out), false), 0u);
  EXPECT_EQ(s.write(out, sizeof(out), true), 0u);
}

TEST(ClassicStore, PrefixAndNumberText) {
  Loaded l(Doc("float\t.move.speed : 1\nfloat\t.moveX : 2\n", 2));
  // A prefix matches whole parts between dots: .move covers .move.speed, and a full name matches
  // itself, but .mov ends inside a part and fails.
  EXPECT_TRUE(l.store.hasEntryPrefix(".move", 5));
  EXPECT_TRUE(l.store.hasEntryPrefix(".move.speed", 11));
  EXPECT_FALSE(l.store.hasEntryPrefix(".mov", 4));
  char sz[12];
  EXPECT_TRUE(l.store.changeNum2Str(sz, sizeof(sz), 0, tx::kTypeU32));
  EXPECT_STREQ(sz, "0");
  EXPECT_TRUE(l.store.changeNum2Str(sz, sizeof(sz), 255, tx::kTypeU32x));
  // Hex text has eight lower-case digits, the only form the u32x reader takes back unchanged,
  // since short tokens are padded at their end. Other types, such as S32, are refused.
  EXPECT_STREQ(sz, "000000ff");
  EXPECT_FALSE(l.store.changeNum2Str(sz, sizeof(sz), 1, tx::kTypeS32));
}

}  // namespace

namespace {

// Loaded blocks look names up through an index: every name is found, the first
// entry of a name still decides, and names not there are missed.
TEST(ClassicStore, EveryLoadedNameIsFoundThroughTheIndex) {
  std::string body;
  for (int i = 0; i < 300; ++i) body += "S32\tn" + std::to_string(i) + " : " + std::to_string(i) + "\n";
  // This is entry 301, so the declared count must include it. The name n7 already belongs to an
  // S32 entry, which is why the float look-up below returns its default.
  body += "float\tn7 : 1\n";  // a later duplicate of another type
  Loaded l(Doc(body, 301));
  for (int i = 0; i < 300; ++i) ASSERT_EQ(l.store.get(("n" + std::to_string(i)).c_str(), static_cast<int32_t>(-1)), i);
  EXPECT_FLOAT_EQ(l.store.get("n7", 5.0f), 5.0f);
  EXPECT_EQ(l.store.get("n300", static_cast<int32_t>(-1)), -1);
  // An empty name is simply not found, even with a full index.
  EXPECT_EQ(l.store.get("", static_cast<int32_t>(-1)), -1);
}

}  // namespace

// The quoted text ends at the first double quote, so a str value holding one is refused by the
// text writer (size 0, nothing written) instead of coming back cut; the packed form holds it.
TEST(ClassicStore, StrValueWithAQuoteIsRefusedByTheTextWriter) {
  struct Case {
    const char* value;
    bool bText;
  };
  // A line break inside the value is fine for the text form; a double quote anywhere, even as the
  // whole value, is not.
  const Case cases[] = {{"no quote", true}, {"two\nlines", true}, {"a \"b\"", false}, {"\"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    alignas(16) uint8_t mem[1024];
    COrv6Txtio s;
    s.setCapacity(1, 0, 0);
    s.attachBuffer(mem);
    s.set("t", c.value, 32);
    std::string text(512, '\0');
    const uint32_t n = s.getTextSize(0);
    const uint32_t uWritten = s.write(text.data(), static_cast<uint32_t>(text.size()), false);
    uint8_t bin[64];
    // The packed form does not depend on the content: a 16-byte header and the declared 32 bytes
    // make 48.
    EXPECT_EQ(s.write(bin, sizeof(bin), true), 48u);
    if (!c.bText) {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(uWritten, 0u);
      continue;
    }
    ASSERT_EQ(uWritten, n);
    // The string still has its full 512 bytes, with zeros behind the written text; the load ends
    // at the eof line and does not reach them.
    Loaded l(text);
    char sz[64] = {};
    ASSERT_NE(l.store.get("t", sz, sizeof(sz)), nullptr);
    EXPECT_STREQ(sz, c.value);
  }
}
