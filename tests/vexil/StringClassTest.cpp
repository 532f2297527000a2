/*
 * Checks text handling at two levels: the character-stepping helpers on raw UTF-8 bytes, then the
 * String class through calls made by script name. The fixture's short helpers build a text value,
 * call a method on it and turn the answer into a C++ string or integer, so that the tests can
 * state a call and its answer in one line.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "vexil/PlayerFixture.h"
#include "vexil/ScriptCalls.h"
#include "vexil/builtin/CharacterSteps.h"

using namespace vexil;
using vexil_test::ScriptCalls;

namespace {

Value Num(float f) { return ScriptCalls::Num(f); }
Value Int(int32_t n) { return ScriptCalls::Int(n); }

TEST(VexilCharacterSteps, LeadBytesCountAndDecode) {
  EXPECT_EQ(CountCharacters("a\xC3\xA9", 3), 2u);
  // C3 A9 decodes as 3 << 6 plus 0x29, which is 192 + 41 = 233.
  EXPECT_EQ(CodePointAt(1, "a\xC3\xA9", 3), 233u);
  // A continuation byte without a lead counts as one character and decodes to its own value.
  EXPECT_EQ(CountCharacters("\x80", 1), 1u);
  EXPECT_EQ(CodePointAt(0, "\x80", 1), 128u);
  EXPECT_EQ(CodePointAt(0, "\xE2\x82\xAC", 3), 8364u);
  // Asking for 9 steps in a two-byte text stops at its length.
  EXPECT_EQ(AdvanceCharacters("ab", 2, 9), 2u);
  EXPECT_EQ(CodePointAt(9, "ab", 2), 0u);
  // A cut sequence: E2 then the terminator counts one character and decodes to 0x2000.
  const char acCut[] = {'\xE2', 0, 'x', 'y'};
  EXPECT_EQ(CountCharacters(acCut, sizeof acCut), 1u);
  EXPECT_EQ(CodePointAt(0, acCut, sizeof acCut), 0x2000u);
  // The length bounds the text as the zero byte does: nothing past either is read.
  const char acNoZero[] = {'\xF0', '\x9F'};
  EXPECT_EQ(CountCharacters(acNoZero, sizeof acNoZero), 1u);
  // The lead F0 adds nothing, and 9F supplies its low six bits, 0x1F, shifted by 12; the two
  // absent bytes count as zero.
  EXPECT_EQ(CodePointAt(0, acNoZero, sizeof acNoZero), (0x1Fu << 12));
  // 0xF7 is the highest lead of a four-byte sequence; from 0xF8 on a byte stands alone.
  EXPECT_EQ(SequenceLength(0xF8), 1u);
  EXPECT_EQ(SequenceLength(0xF7), 4u);
}

class VexilStringClass : public vexil_test::ScriptedPlayerTest {
protected:
  // Makes a string object, not an interned name. The value holds its own reference, so the one
  // from NewString is released.
  Value Str(const char* p) {
    String* t = NewString(s->c, p, std::strlen(p));
    Value v = ValueFromObject(t);
    Release(t);
    return v;
  }
  std::string T(const Value& text, const char* pMethod, std::vector<Value> args = {}) {
    Value r = s->Call(text, pMethod, std::move(args));
    // The marker keeps an undefined answer distinct from text that a method returned.
    return r.Code() == kTypeUndefined ? "<undefined>" : s->Text(r);
  }
  int32_t I(const Value& text, const char* pMethod, std::vector<Value> args = {}) {
    return ToInteger(s->Call(text, pMethod, std::move(args)));
  }
};

TEST_F(VexilStringClass, CharactersCountOnEachTextForm) {
  // The same text as interned name, string and String object must answer alike. It has six bytes
  // but five characters, so a method that counted bytes would be caught.
  for (const Value& h : {s->Name("h\xC3\xA9llo"), Str("h\xC3\xA9llo"), s->New("String", {s->Name("h\xC3\xA9llo")})}) {
    EXPECT_EQ(ToInteger(s->Get(h, "length")), 5);
    EXPECT_EQ(T(h, "charAt", {Int(1)}), "\xC3\xA9");
    EXPECT_EQ(ToNumber(s->Call(h, "charCodeAt", {Int(1)})), 233.0);
    // Index 5 is one past the last character and gives NaN, not zero.
    EXPECT_TRUE(std::isnan(ToNumber(s->Call(h, "charCodeAt", {Int(5)}))));
    EXPECT_EQ(T(h, "substr", {Int(1)}), "\xC3\xA9llo");
    // Only ASCII letters change case; the accented one keeps its bytes.
    EXPECT_EQ(T(h, "toUpperCase"), "H\xC3\xA9LLO");
  }
  Value abc = s->Name("abc");
  EXPECT_EQ(T(abc, "charAt", {Num(1.5f)}), "");
  EXPECT_EQ(T(abc, "charAt", {s->Name("1")}), "b");
  EXPECT_EQ(T(abc, "charAt", {Int(-1)}), "");
  EXPECT_EQ(T(abc, "concat", {Int(1), s->Name("z")}), "abc1z");
  EXPECT_EQ(T(s->Name("MiX"), "toLowerCase"), "mix");
}

TEST_F(VexilStringClass, SearchesCountCharactersForwardAndBytesBackward) {
  // The search starts at character 3, so the "c" at 2 is passed over.
  EXPECT_EQ(I(s->Name("abcabc"), "indexOf", {s->Name("c"), Int(3)}), 5);
  EXPECT_EQ(I(s->Name("abc"), "indexOf", {s->Name("a"), Int(3)}), -1);
  EXPECT_EQ(I(s->Name(""), "indexOf", {s->Name("")}), -1);
  EXPECT_EQ(I(s->Name(""), "indexOf", {s->Name("x")}), -1);
  const Value mixed = s->Name("a-\xC3\xA9-b");
  // The two-byte letter sits before "b", which is therefore at byte 5 but at character 4.
  EXPECT_EQ(I(mixed, "lastIndexOf", {s->Name("b")}), 5);
  EXPECT_EQ(I(mixed, "indexOf", {s->Name("b")}), 4);
  // Searching back from 2 finds the dash at 1 and ignores the later one at byte 4.
  EXPECT_EQ(I(mixed, "lastIndexOf", {s->Name("-"), Int(2)}), 1);
  EXPECT_EQ(I(mixed, "lastIndexOf", {s->Name("-"), Int(-1)}), -1);
  // The ten-byte needle is longer than the six-byte text, so no start position exists.
  EXPECT_EQ(I(mixed, "lastIndexOf", {s->Name("zzzzzzzzzz")}), -1);
}

TEST_F(VexilStringClass, SlicesSubstringsAndSplits) {
  const Value hello = s->Name("hello");
  EXPECT_EQ(T(hello, "slice", {Int(-3)}), "llo");
  EXPECT_EQ(T(hello, "slice", {Int(3), Int(1)}), "");
  EXPECT_EQ(T(hello, "slice", {Int(-100)}), "hello");
  EXPECT_EQ(T(hello, "substr", {Int(1), Int(3)}), "ell");
  EXPECT_EQ(T(hello, "substr", {Int(-2)}), "lo");
  // A negative count is added to the length: 5 - 2 leaves 3 characters from index 1.
  EXPECT_EQ(T(hello, "substr", {Int(1), Int(-2)}), "ell");
  EXPECT_EQ(T(hello, "substr"), "<undefined>");
  // substring swaps bounds given in reverse and takes characters 1 and 2; slice above does not
  // swap.
  EXPECT_EQ(T(hello, "substring", {Int(3), Int(1)}), "el");
  EXPECT_EQ(T(hello, "substring"), "<undefined>");
  EXPECT_EQ(T(hello, "substring", {Int(2)}), "llo");
  // Brackets each piece, so that the number of pieces shows as well as their text.
  auto pieces = [&](const Value& text, std::vector<Value> args) {
    Value a = s->Call(text, "split", std::move(args));
    if (a.Code() != kTypeArray) return std::string("<not an array>");
    auto* p = static_cast<Array*>(a.u.pObject);
    std::string out;
    for (uint32_t i = 0; i < p->Length(); ++i) out += "[" + s->Text(p->Elements()[i]) + "]";
    return out;
  };
  EXPECT_EQ(pieces(s->Name("a,b,c"), {s->Name(",")}), "[a][b][c]");
  EXPECT_EQ(pieces(s->Name("a,b,c"), {s->Name(","), Int(2)}), "[a][b]");
  EXPECT_EQ(pieces(s->Name(""), {s->Name(",")}), "");
  // A separator at the very end adds no further piece after it.
  EXPECT_EQ(pieces(s->Name(","), {s->Name(",")}), "[]");
  EXPECT_EQ(pieces(s->Name("ab"), {s->Name("")}), "[a][b]");
  EXPECT_EQ(pieces(s->Name("ab"), {s->Name(""), Int(-4)}), "");
}

TEST_F(VexilStringClass, ClassFunctionsConversionsAndTheLengthMember) {
  Value cls = s->Get(ValueFromObject(GlobalObject(s->c)), "String");
  Value hi = s->Call(cls, "fromCharCode", {Int(72), Int(105)});
  EXPECT_EQ(hi.Code(), kTypeName);
  EXPECT_EQ(s->Text(hi), "Hi");
  EXPECT_EQ(s->Text(s->Call(cls, "fromCharCode", {Int(233)})), "\xC3\xA9");
  EXPECT_EQ(s->Text(s->Call(cls, "fromCharCode", {Int(0x20AC)})), "\xE2\x82\xAC");
  // toString of a primitive answers it unchanged; of a String object, its text as a string.
  const Value atom = s->Name("x");
  EXPECT_EQ(s->Call(atom, "toString").Code(), kTypeName);
  Value wrapped = s->New("String", {s->Name("seven")});
  EXPECT_EQ(s->Call(wrapped, "valueOf").Code(), kTypeString);
  // The member is stored on this one object; the primitive with the same text still answers 5.
  s->Set(wrapped, "length", Int(7));
  EXPECT_EQ(ToInteger(s->Get(wrapped, "length")), 7);
  EXPECT_EQ(ToInteger(s->Get(s->Name("seven"), "length")), 5);
  // Members called on another kind answer undefined.
  Value charAt = s->Get(atom, "charAt");
  Value r;
  // Calls the method taken from a string with a number as receiver.
  CallValue(s->c, charAt, Int(3), nullptr, 0, r);
  EXPECT_EQ(r.Code(), kTypeUndefined);
}

}  // namespace
