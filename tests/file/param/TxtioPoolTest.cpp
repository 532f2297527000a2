/*
 * Exercises Txtio stores that keep their str values in a fixed pool of string slots. PoolLoaded
 * measures a text and loads it into memory of its own, while PoolBuilt sets capacities first and
 * is then filled through set and setChild. The tests read values back with get, write stores as
 * text or as packed images, and compare messages captured from stdout. The message switch is
 * static and so shared by all stores, and the fixture turns it on again before and after each
 * test.
 */
#include "file/param/Txtio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "file/param/ParamTree.h"
#include "file/param/TxtioFormat.h"

using ORV::Txtio;
namespace tx = ORV::txtio;

namespace {

// A store loaded from text. getLoadSize and loadText must see the same text, because the first
// gives the size of the area that the second fills. Comparing uUsed with uSize shows whether the
// measured size was exact.
struct PoolLoaded {
  Txtio store;
  std::vector<uint8_t> mem;
  uint32_t uSize = 0;
  uint32_t uUsed = 0;
  int32_t nCode = 0;
  explicit PoolLoaded(const std::string& text) {
    uSize = store.getLoadSize(text.data(), static_cast<uint32_t>(text.size()));
    mem.assign(uSize + 16, 0);
    // Steps forward to the next multiple of 16: an address ending in 0x8 gives 16 - 8 = 8, an
    // aligned one 16 % 16 = 0. The step is at most 15, which the 16 extra bytes absorb.
    uint8_t* pAligned = mem.data() + ((16 - reinterpret_cast<uintptr_t>(mem.data()) % 16) % 16);
    uint8_t* p = pAligned;
    store.loadText(text.data(), static_cast<uint32_t>(text.size()), p, pAligned + uSize, &nCode);
    uUsed = static_cast<uint32_t>(p - pAligned);
  }
};

// A store built in its own memory.
struct PoolBuilt {
  alignas(16) uint8_t mem[32768];
  Txtio s;
  // The capacities come first because the memory size follows from them. The size check records a
  // failure but goes on, so larger capacities need a larger mem. With nStrings left at -1 a store
  // can still take a str value.
  PoolBuilt(int32_t nEntries, int32_t nComments, int32_t nChildren, int32_t nStrings = -1) {
    s.setCapacity(nEntries, nComments, nChildren, nStrings);
    EXPECT_LE(s.getMemSize(), sizeof(mem));
    s.attachBuffer(mem);
  }
};

// Returns what f printed to stdout. Captures cannot be nested, so f must not call Captured itself.
// A failed EXPECT inside f also ends up in the returned text.
std::string Captured(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Zeroes header word 2 (the serial number) of every node of a packed image.
void ClearSerials(std::vector<uint8_t>& bin, size_t at) {
  // Walks the tree by byte offset: at is the node's place in bin, and each child pointer is turned
  // back into an offset for the next call. Nothing marks visited nodes, so the child links must
  // not form a cycle.
  ORV::ParamTreeImage img;
  img.Attach(bin.data(), static_cast<uint32_t>(bin.size()));
  std::memset(bin.data() + at + 8, 0, 4);
  const uint8_t* t = img.NodeChildren(bin.data() + at);
  for (int32_t i = 0; i < img.ChildCount(t); ++i) {
    const uint8_t* p = img.ChildNode(t, i);
    if (p) ClearSerials(bin, static_cast<size_t>(p - bin.data()));
  }
}

class PoolStore : public ::testing::Test {
protected:
  void SetUp() override { Txtio::setMessage(true); }
  void TearDown() override { Txtio::setMessage(true); }
};

TEST_F(PoolStore, HeaderRunsToTheDataCommentAndReadsPoolKeywords) {
  const std::string text =
      "# system\nuint16_t\tlistNum : 4\nuint16_t\tchildNum : 0\nuint16_t\tstringNum : 1\n# data\n"
      "int32_t\ta : -3\nf32\tf : 0.5\ns16\th : 7\nstr\tt : \"pool\" 5\neof\n";
  PoolLoaded l(text);
  EXPECT_EQ(l.uUsed, l.uSize);
  EXPECT_EQ(l.store.getEntryCapacity(), 4);
  EXPECT_EQ(l.store.getStringCapacity(), 1);
  EXPECT_EQ(l.store.get("a", static_cast<int32_t>(0)), -3);
  EXPECT_FLOAT_EQ(l.store.get("f", 0.0f), 0.5f);
  EXPECT_EQ(l.store.get("h", static_cast<int16_t>(0)), 7);
  char sz[8];
  ASSERT_NE(l.store.get("t", sz, sizeof(sz)), nullptr);
  EXPECT_STREQ(sz, "pool");
}

TEST_F(PoolStore, QuotedStrWithoutLengthIsIgnoredAndPoolRunsOut) {
  const std::string text =
      "# system\nuint16_t\tlistNum : 3\nuint16_t\tchildNum : 0\nuint16_t\tstringNum : 1\n# data\n"
      "str\tx : \"no length\"\nstr\ty : \"one\" 4\nstr\tz : \"two\" 4\neof\n";
  PoolLoaded l(text);
  Txtio::setMessage(false);
  char sz[8] = "?";
  // x takes no slot either: with stringNum : 1, y could not get its text otherwise.
  EXPECT_EQ(l.store.get("x", sz, sizeof(sz)), nullptr);
  ASSERT_NE(l.store.get("y", sz, sizeof(sz)), nullptr);
  EXPECT_STREQ(sz, "one");
  EXPECT_EQ(l.store.get("z", sz, sizeof(sz)), nullptr);  // no slot left: the entry keeps no text
}

TEST_F(PoolStore, MessagesAppearExactly) {
  // Room for one entry, one comment and one string, so the order of the cases matters. Refused
  // names and types come first and use nothing up, then "first" takes the entry and the string
  // slot, and "ok" takes the comment. Later calls meet a full store.
  PoolBuilt b(1, 1, 0, 1);
  Txtio& s = b.s;
  Txtio none;
  struct Case {
    std::function<void()> call;
    const char* pszMessage;
  };
  const std::string name64(64, 'n');
  const std::string comment61(61, 'c');
  char sz[8];
  const Case cases[] = {
      {[&] { none.set("a", static_cast<int32_t>(1)); }, "Error / Txtio::setError / No Init list\n"},
      {[&] { s.set(name64.c_str(), static_cast<int32_t>(1)); },
       "Error / Txtio::setError / strlen overflow : 64 : nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn\n"},
      {[&] { s.set("u", 1u, tx::kTypeS32); }, "Error / Txtio::set / data type not u_int : 4\n"},
      {[&] { s.get("missing", static_cast<int32_t>(0)); }, "Txtio::get : Can't get data : missing\n"},
      {[&] { s.set("first", "abc", 8); }, ""},
      {[&] { s.set("second", static_cast<int32_t>(1)); }, "Error / Txtio::setError / list num overflow : 1(1)\n"},
      {[&] { s.get("first", static_cast<int32_t>(0)); }, "Warning / Txtio::get / list type illegal! / first, 8(4)\n"},
      {[&] { s.get("first", 0u); }, "Warning / Txtio::get / list type illegal! / first, 8(5,6)\n"},
      {[&] {
         char16_t u[4];
         s.get("first", u, sizeof(u));
       },
       "Warning / Txtio::get / list type illegal! / first, 8(9)\n"},
      {[&] { s.change("first", "x", 4); }, "Error / Txtio::change() / string_no overflow!\n"},
      {[&] { none.setComment("c"); }, "Error / Txtio::setComment / No Init comment\n"},
      {[&] { s.setComment(comment61.c_str()); },
       "Error / Txtio::setComment / strlen overflow : 61 : "
       "ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc\n"},
      {[&] { s.setComment("ok"); }, ""},
      {[&] { s.setComment("more"); }, "Error / Txtio::setComment / comment num overflow : 1(1)\n"},
      {[&] { s.changeNum2Str(sz, sizeof(sz), 1, tx::kTypeFloat); },
       "Error / Txtio::changeNum2Str / data type not u_int : 7\n"},
      {[&] { none.getBuffSize(nullptr, 0, 0); }, "Error / Txtio::getBuffSize / data is NULL.\n"},
  };
  // In the type warnings the number before the bracket is the stored type and those inside are
  // what the get accepts: "first" is a str, 8, and the int32_t get wants 4. change fails on
  // "first" because a new text needs a new slot even when it replaces an old one.
  for (const Case& c : cases) EXPECT_EQ(Captured(c.call), c.pszMessage);

  PoolBuilt full(2, 0, 0, 1);
  full.s.set("a", "x", 4);
  EXPECT_EQ(Captured([&] { full.s.set("b", "y", 4); }), "Error / Txtio::set() / string_no overflow!\n");
  PoolBuilt nul(1, 0, 0, 0);
  EXPECT_EQ(Captured([&] { nul.s.change("zz", 1u, tx::kTypeFloat); }), "Error / Txtio::set / data type not u_int : 7\n");
}

TEST_F(PoolStore, StringWithoutTextMessages) {
  const std::string text =
      "# system\nuint16_t\tlistNum : 1\nuint16_t\tchildNum : 0\nuint16_t\tstringNum : 0\n# data\n"
      "str\ts : \"lost\" 4\neof\n";
  // With stringNum : 0 the entry s is made but has no text, so get reports a NULL string and not a
  // missing entry.
  PoolLoaded l(text);
  char sz[8];
  EXPECT_EQ(Captured([&] { l.store.get("s", sz, sizeof(sz)); }), "Error / Txtio::get() / string NULL! / s\n");
  std::vector<uint8_t> out(l.store.getBinSize(0) + 16);
  EXPECT_EQ(Captured([&] { l.store.write(out.data(), static_cast<uint32_t>(out.size()), true); }),
            "Error / Txtio::writeBin() / string NULL!\n");
}

TEST_F(PoolStore, MessageSwitchOffGetsTheDefaultSilently) {
  PoolBuilt b(1, 0, 0);
  Txtio::setMessage(false);
  EXPECT_FALSE(Txtio::getMessage());
  EXPECT_EQ(Captured([&] { EXPECT_EQ(b.s.get("none", static_cast<int32_t>(17)), 17); }), "");
}

TEST_F(PoolStore, StrChangesTakeNewSlots) {
  // Four slots for the four texts that "a" is given below: one, two, three and abcd. Slots of
  // replaced texts are not reused, so a single str entry can use up the pool.
  PoolBuilt b(2, 0, 0, 4);
  b.s.set("a", "one", 8);
  b.s.set("n", static_cast<int32_t>(3));
  EXPECT_EQ(b.s.getStringCount(), 1);
  ASSERT_TRUE(b.s.change("a", "two", 8));
  const char* p1 = b.s.getEntries()[0].value.pStr;
  ASSERT_TRUE(b.s.change("a", "three", 8));
  const char* p2 = b.s.getEntries()[0].value.pStr;
  EXPECT_NE(p1, p2);
  EXPECT_EQ(b.s.getStringCount(), 3);
  char sz[8];
  ASSERT_NE(b.s.get("a", sz, sizeof(sz)), nullptr);
  EXPECT_STREQ(sz, "three");
  EXPECT_TRUE(b.s.change("n", 2.5f));
  EXPECT_FLOAT_EQ(b.s.get("n", 0.0f), 2.5f);
  EXPECT_FALSE(b.s.change("nobody", static_cast<int32_t>(1)));
  // str set cuts at declared length - 1 when the text is at least that long.
  b.s.change("a", "abcd", 4);
  ASSERT_NE(b.s.get("a", sz, sizeof(sz)), nullptr);
  EXPECT_STREQ(sz, "abc");
}

TEST_F(PoolStore, BigEndianWordZeroIsWrittenAs00000010) {
  PoolBuilt b(2, 0, 0);
  b.s.set("a", static_cast<uint16_t>(0x1234));
  b.s.set("b", 0x01020304u);
  uint8_t le[32], be[32];
  // The 32 bytes are a 16-byte header, a's two bytes at 16, b's four at 20, and filler up to the
  // next multiple of 16. The third argument picks the packed image over text, the fourth
  // big-endian order.
  ASSERT_EQ(b.s.write(le, sizeof(le), true, false), 32u);
  ASSERT_EQ(b.s.write(be, sizeof(be), true, true), 32u);
  const uint8_t word0[4] = {0x00, 0x00, 0x00, 0x10};
  EXPECT_EQ(std::memcmp(be, word0, 4), 0);
  EXPECT_EQ(le[0], 0x10);
  // Serial numbers go up by 100 per node written.
  uint32_t s1, s2;
  std::memcpy(&s1, le + 8, 4);
  std::memcpy(&s2, be + 8, 4);
  EXPECT_EQ(s1 % 100, 0u);
  // le was written first and be right after it, so be has the next serial. It is stored big-endian
  // and must be swapped before comparing.
  EXPECT_EQ(__builtin_bswap32(s2), s1 + 100);
  EXPECT_EQ(le[16], 0x34);
  EXPECT_EQ(be[16], 0x12);
  const uint8_t beValue[4] = {1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(be + 20, beValue, 4), 0);
}

TEST_F(PoolStore, SharedChildIsWrittenAsItsReference) {
  PoolBuilt root(1, 0, 2), kid(1, 0, 0);
  root.s.set("r", static_cast<int32_t>(1));
  kid.s.set("k", static_cast<int32_t>(2));
  root.s.setChild("inline", &kid.s);
  root.s.setChild("shared", &kid.s, 16, 0);
  const uint32_t nShared = root.s.getBinSize(0, true);
  const uint32_t nPlain = root.s.getBinSize(0, false);
  // 32 is kid's whole node: a 16-byte header and one four-byte value filled up to 16.
  EXPECT_EQ(nPlain - nShared, 32u);  // the shared child's node is not written
  std::vector<uint8_t> bin(nShared);
  uint32_t uPos = 0;
  ASSERT_TRUE(root.s.writeBin(bin.data(), nShared, uPos, 0, false, true));
  ASSERT_EQ(uPos, nShared);
  // A shared reference counts from the tree base, so the base has to be set before getChildNode
  // follows it.
  ORV::setTreeBase(bin.data(), nShared);
  const uint8_t* t = ORV::getNodeChildren(bin.data());
  ASSERT_NE(t, nullptr);
  uint32_t e1;
  // The second child's word: the top bit marks a reference, the rest is the offset 16 given to
  // setChild.
  std::memcpy(&e1, t + 8, 4);
  EXPECT_EQ(e1, 0x80000010u);
  // The reference names the node 16 bytes after the tree base.
  EXPECT_EQ(ORV::getChildNode(t, 1), bin.data() + 16);
}

TEST_F(PoolStore, TextWriteAndReadBackGiveTheSameStore) {
  // Comments and empty child slots are not kept by loading (the classic tests cover how they
  // are written), so this store has none.
  PoolBuilt root(6, 1, 1), kid(1, 0, 0);
  Txtio& s = root.s;
  s.set("i8", static_cast<int8_t>(-1));
  s.set("w", static_cast<uint16_t>(7));
  s.set("x", 0xFFu, tx::kTypeU32x);
  s.set("f", -1.25f);
  s.set("t", "text", 16);
  const char16_t u[] = u"ab";
  s.set("u", u, 3);  // not written by the pool writer
  kid.s.set("k", static_cast<int32_t>(5));
  s.setChild("kid", &kid.s);
  const uint32_t n = s.getTextSize(0);
  std::string text(n, '\0');
  // The size counts the terminating zero, so PoolLoaded below gets a text that includes it.
  ASSERT_EQ(s.write(text.data(), n, false), n);
  EXPECT_EQ(text.back(), '\0');
  EXPECT_NE(text.find("uint16_t\tstringNum : 1\n"), std::string::npos);
  EXPECT_NE(text.find("uint16_t\tw : 7\nu32x\tx : 000000ff\n"), std::string::npos);
  EXPECT_EQ(text.find("uni"), std::string::npos);

  PoolLoaded l(text);
  EXPECT_EQ(l.uUsed, l.uSize);
  Txtio& r = l.store;
  EXPECT_EQ(r.get("i8", static_cast<int8_t>(0)), -1);
  EXPECT_EQ(r.get("w", static_cast<uint16_t>(0)), 7);
  EXPECT_EQ(r.get("x", 0u), 0xFFu);
  EXPECT_FLOAT_EQ(r.get("f", 0.0f), -1.25f);
  char sz[32];
  ASSERT_NE(r.get("t", sz, sizeof(sz)), nullptr);
  EXPECT_STREQ(sz, "text");
  ASSERT_NE(r.getChild("kid"), nullptr);
  EXPECT_EQ(r.getChild("kid")->get("k", static_cast<int32_t>(0)), 5);

  // Marked loaded, the read store writes the same text again.
  ASSERT_TRUE(r.markLoaded());
  const uint32_t n2 = r.getTextSize(0);
  std::string again(n2, '\0');
  ASSERT_EQ(r.write(again.data(), n2, false), n2);
  EXPECT_EQ(again, text);
  // And the same packed image (serial numbers aside).
  std::vector<uint8_t> a(s.getBinSize(0)), c(r.getBinSize(0));
  ASSERT_EQ(a.size(), c.size());
  ASSERT_EQ(s.write(a.data(), static_cast<uint32_t>(a.size()), true), a.size());
  ASSERT_EQ(r.write(c.data(), static_cast<uint32_t>(c.size()), true), c.size());
  // Serials rise with each node written, so two images of equal trees differ there. The root and
  // kid both have one, hence the walk through the tree.
  ClearSerials(a, 0);
  ClearSerials(c, 0);
  EXPECT_EQ(a, c);
}

TEST_F(PoolStore, OverflowingTextGetsCodeFive) {
  const std::string text =
      "# system\nuint16_t\tlistNum : 1\nuint16_t\tchildNum : 0\n# data\nint32_t\ta : 1\nint32_t\tb : 2\neof\n";
  // listNum : 1 leaves no room for b. The load reports kLineTooLong for the surplus entry and
  // still uses the whole measured size.
  PoolLoaded l(text);
  EXPECT_EQ(l.nCode, tx::kLineTooLong);
  EXPECT_EQ(l.uUsed, l.uSize);
  Txtio::setMessage(false);
  EXPECT_EQ(l.store.get("b", static_cast<int32_t>(0)), 0);
}

TEST_F(PoolStore, ByteOrderCopiesOnlyValueWidths) {
  const Txtio::ByteOrder swap(true), keep(false);
  const uint32_t v = 0x11223344u;
  uint8_t b[8] = {};
  // On a little-endian host v lies in memory as 44 33 22 11. Swapping puts 11 first, keeping
  // leaves 44 first.
  EXPECT_TRUE(swap.Copy(b, &v, 4));
  EXPECT_EQ(b[0], 0x11);
  EXPECT_TRUE(keep.Copy(b, &v, 4));
  EXPECT_EQ(b[0], 0x44);
  EXPECT_FALSE(swap.Copy(b, &v, 3));
  EXPECT_FALSE(swap.Copy(b, &v, 8));
}

}  // namespace

// A str value is written only when reading the text back gives the same value: a double quote
// ends the quoted text early, so a value holding one is refused (the write fails, size 0).
TEST_F(PoolStore, StrValuesTheTextCannotHoldAreRefused) {
  struct Case {
    const char* value;
    bool bWritten;
  };
  // Line breaks, tabs, a bare carriage return and the empty text survive the round trip. A single
  // quote mark of the double kind, even as the last character, is enough for refusal.
  const Case cases[] = {
      {"plain text", true}, {"two\nlines", true}, {"tab\there", true},   {"", true}, {"cr\r\nlf", true}, {"cr\ronly", true},
      {"say \"hi\"", false}, {"\"", false},       {"ends in \"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    PoolBuilt b(2, 0, 0);
    b.s.set("t", c.value, 64);
    b.s.set("n", static_cast<int32_t>(3));
    const uint32_t n = b.s.getTextSize(0);
    std::string text(n > 0 ? n : 64, '\0');
    const uint32_t uWritten = b.s.write(text.data(), static_cast<uint32_t>(text.size()), false);
    if (!c.bWritten) {
      EXPECT_EQ(n, 0u);
      EXPECT_EQ(uWritten, 0u);
      continue;
    }
    ASSERT_EQ(uWritten, n);
    PoolLoaded l(text);
    char sz[80] = {};
    ASSERT_NE(l.store.get("t", sz, sizeof(sz)), nullptr);
    EXPECT_STREQ(sz, c.value);
    // n follows t in the text, so reading it shows that the loader found the true end of the
    // quoted value, even across line breaks.
    EXPECT_EQ(l.store.get("n", static_cast<int32_t>(0)), 3);
  }
}
