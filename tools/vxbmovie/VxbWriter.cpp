/*
 * Turns the text form into the bytes of a movie in one pass over the lines. BuildMovie strips
 * comments and dispatches on the first word; Writer appends fields in the movie's byte order and
 * tracks the open chunk, whose length word is patched when the chunk closes. Between action and
 * its end, lines go to an Assembler instead, which builds code in its own buffer and looks strings
 * up among the str entries read so far, so a string must come before the action that uses it. The
 * header's area and the truncation are applied last.
 */
#include "vxbmovie/VxbWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

namespace vxbmovie {

namespace {

struct TagName {
  const char* pszName;
  uint32_t nTag;
};
constexpr TagName kTags[] = {
    {"ShowFrame", 1},           {"PlaceObject", 4},          {"RemoveObject", 5},
    {"DefineButton", 7},        {"FontTable", 10},           {"DefineText", 11},
    {"DoAction", 12},           {"StartSound", 15},          {"DefineEditText", 37},
    {"DefineSprite", 39},       {"FrameLabel", 43},          {"SetTabIndex", 66},
    {"DefineScalingGrid", 78},  {"StringTable", 0xF001},     {"ColorTable", 0xF002},
    {"MatrixTable", 0xF003},    {"RectTable", 0xF004},       {"ActionTable", 0xF005},
    {"ImageTable", 0xF007},     {"SoundTable", 0xF008},      {"ReservedTable", 0xF009},
    {"TextStringTable", 0xF00A}, {"ContentBegin", 0xF00B},   {"MovieProperties", 0xF00C},
    {"DefinitionCounts", 0xF00D}, {"TextRecord", 0xF00E},    {"ClipAction", 0xF014},
    {"ReservedEventRecord", 0xF015}, {"ButtonRecord", 0xF018}, {"ButtonAction", 0xF019},
    {"DefineShape", 0xF022},    {"ShapeQuad", 0xF023},       {"ShapeMesh", 0xF024},
    {"TranslateTable", 0xF103}, {"ModifyObject", 0xF104},    {"KeyFrame", 0xF105},
    {"End", 0xFF00},
};

// Appends to the caller's vector. nChunkStart is SIZE_MAX while no chunk is open, and a negative
// nTruncate means no cut.
struct Writer {
  std::vector<uint8_t>& out;
  bool bBig = false;
  bool bHeader = false;
  bool bAreaGiven = false;
  uint32_t nArea = 0;
  size_t nChunkStart = SIZE_MAX;  // of the open chunk
  bool bLengthGiven = false;
  uint32_t nLength = 0;
  long long nTruncate = -1;

  void Put32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(bBig ? v >> (24 - 8 * i) : v >> (8 * i)));
  }
  void Put16(uint16_t v) {
    for (int i = 0; i < 2; ++i) out.push_back(uint8_t(bBig ? v >> (8 - 8 * i) : v >> (8 * i)));
  }
  void Pad() {
    while (out.size() % 4) out.push_back(0);
  }
  void Set32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(bBig ? v >> (24 - 8 * i) : v >> (8 * i));
  }
  // Fills in the length word left as 0 when the chunk was opened. The 8 bytes taken off are the
  // tag and the length word: fields of 10 bytes are padded to 12 and give a length of 3 words. A
  // len= option replaces that figure but leaves the payload as it is. With no chunk open this does
  // nothing.
  void CloseChunk() {
    if (nChunkStart == SIZE_MAX) return;
    Pad();
    const size_t nPayload = out.size() - nChunkStart - 8;
    Set32(nChunkStart + 4, bLengthGiven ? nLength : uint32_t(nPayload / 4));
    nChunkStart = SIZE_MAX;
  }
};

// A minus sign is taken off before the conversion and the value negated in 64 bits, so the
// callers' casts give two's complement: -2 as i16 becomes 0xFFFE. Trailing characters make it
// fail.
bool ParseNumber(const std::string& s, uint64_t& v) {
  if (s.empty()) return false;
  char* pEnd = nullptr;
  const bool bNegative = s[0] == '-';
  const char* p = s.c_str() + (bNegative ? 1 : 0);
  const unsigned long long n = std::strtoull(p, &pEnd, 0);
  if (*pEnd != 0 || pEnd == p) return false;
  v = bNegative ? uint64_t(-(long long)n) : n;
  return true;
}

bool ParseHex(std::istringstream& in, std::vector<uint8_t>& bytes) {
  std::string tok;
  while (in >> tok) {
    if (tok.size() != 2 || !std::isxdigit(uint8_t(tok[0])) || !std::isxdigit(uint8_t(tok[1]))) return false;
    bytes.push_back(uint8_t(std::strtoul(tok.c_str(), nullptr, 16)));
  }
  return true;
}

// Reads from the first quote to the next unescaped one and ignores what follows. Text is appended
// decoded, so \x41 becomes A and \0 a zero byte inside the string.
bool ParseQuoted(const std::string& rest, std::string& text) {
  const size_t a = rest.find('"');
  if (a == std::string::npos) return false;
  for (size_t i = a + 1; i < rest.size(); ++i) {
    const char c = rest[i];
    if (c == '"') return true;
    if (c != '\\') {
      text.push_back(c);
      continue;
    }
    if (++i >= rest.size()) return false;
    switch (rest[i]) {
      case 'n': text.push_back('\n'); break;
      case 't': text.push_back('\t'); break;
      case '0': text.push_back('\0'); break;
      case 'x':
        if (i + 2 >= rest.size()) return false;
        text.push_back(char(std::strtoul(rest.substr(i + 1, 2).c_str(), nullptr, 16)));
        i += 2;
        break;
      default: text.push_back(rest[i]); break;
    }
  }
  return false;
}

// The "=" must follow the key directly, so len does not match length=4. An empty value counts as a
// match and is left to the caller to judge.
bool Option(const std::string& tok, const char* pszKey, std::string& value) {
  const size_t n = std::strlen(pszKey);
  if (tok.compare(0, n, pszKey) != 0 || tok.size() <= n || tok[n] != '=') return false;
  value = tok.substr(n + 1);
  return true;
}


// The action assembler: one statement a line between "action" and its "end".
struct Assembler {
  const std::vector<std::string>& strings;
  std::vector<uint8_t> code;
  std::map<std::string, size_t> labels;
  std::vector<std::pair<size_t, std::string>> fixups;  // offset of an s16 and its label
  std::vector<size_t> functions;                       // offset of each open body-size word
  std::string error;

  // Operands go low byte first, whatever byte order the Writer uses.
  void Put16(uint32_t v) {
    code.push_back(uint8_t(v));
    code.push_back(uint8_t(v >> 8));
  }
  bool StringIndex(const std::string& s, uint32_t& n) {
    for (size_t i = 0; i < strings.size(); ++i)
      if (strings[i] == s) return n = uint32_t(i), true;
    error = "no string \"" + s + "\" in the table";
    return false;
  }
  // False with the error set; bDone once the block's own "end" arrived.
  bool Line(const std::string& line, bool& bDone) {
    static const std::map<std::string, uint8_t> kOps = {
        {"nextframe", 0x04}, {"prevframe", 0x05}, {"play", 0x06},   {"stop", 0x07},     {"sub", 0x0B},
        {"mul", 0x0C},       {"not", 0x12},       {"pop", 0x17},    {"getvar", 0x1C},   {"setvar", 0x1D},
        {"trace", 0x26},     {"callfunc", 0x3D},  {"return", 0x3E}, {"modulo", 0x3F},   {"add", 0x47},
        {"less", 0x48},      {"equals", 0x49},    {"dup", 0x4C},    {"getmember", 0x4E}, {"setmember", 0x4F},
        {"increment", 0x50}, {"decrement", 0x51}, {"callmethod", 0x52}, {"greater", 0x67}};
    std::istringstream in(line);
    std::string op, tok;
    if (!(in >> op)) return true;
    if (auto it = kOps.find(op); it != kOps.end()) {
      code.push_back(it->second);
    } else if (op == "push") {
      std::string rest;
      std::getline(in, rest);
      // Values are collected first because their total size precedes them. With "a" at index 3,
      // push "a" 5 gives 96 08 00, then 00 03 00 for the string and 07 05 00 00 00 for the
      // integer.
      std::vector<uint8_t> data;
      size_t i = 0;
      while (i < rest.size()) {
        if (std::isspace(uint8_t(rest[i]))) { ++i; continue; }
        if (rest[i] == '"') {
          // The string runs to the next quote; a backslash has no special meaning here, unlike in
          // str.
          const size_t e = rest.find('"', i + 1);
          if (e == std::string::npos) return error = "unclosed string", false;
          uint32_t n = 0;
          if (!StringIndex(rest.substr(i + 1, e - i - 1), n)) return false;
          data.insert(data.end(), {0, uint8_t(n), uint8_t(n >> 8)});
          i = e + 1;
          continue;
        }
        size_t e = i;
        while (e < rest.size() && !std::isspace(uint8_t(rest[e]))) ++e;
        const std::string word = rest.substr(i, e - i);
        i = e;
        uint64_t v = 0;
        if (word == "null") data.push_back(2);
        else if (word == "undefined") data.push_back(3);
        else if (word == "true" || word == "false") data.insert(data.end(), {5, uint8_t(word == "true")});
        else if (ParseNumber(word, v)) data.insert(data.end(), {7, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
        else return error = "bad push value " + word, false;
      }
      code.push_back(0x96);
      Put16(uint32_t(data.size()));
      code.insert(code.end(), data.begin(), data.end());
    } else if (op == "goto") {
      uint64_t v = 0;
      if (!(in >> tok) || !ParseNumber(tok, v)) return error = "goto needs a frame", false;
      code.push_back(0x81);
      Put16(2);
      Put16(uint32_t(v));
    } else if (op == "label") {
      if (!(in >> tok) || labels.count(tok)) return error = "label needs a new name", false;
      // A label marks the offset of the next op. Labels share one namespace for the whole entry,
      // function bodies included.
      labels[tok] = code.size();
    } else if (op == "jump" || op == "if") {
      if (!(in >> tok)) return error = op + " needs a label", false;
      code.push_back(op == "jump" ? 0x99 : 0x9D);
      Put16(2);
      // The target may come later, so a zero is written and its place noted; the entry's final end
      // fills it in.
      fixups.emplace_back(code.size(), tok);
      Put16(0);
    } else if (op == "function") {
      std::vector<uint32_t> names;
      while (in >> tok) {
        uint32_t n = 0;
        if (!StringIndex(tok, n)) return false;
        names.push_back(n);
      }
      if (names.empty()) return error = "function needs a name", false;
      code.push_back(0x9B);
      // Two bytes each for the name, the parameter count, the parameters and the body size: a name
      // with two parameters gives 2 * 3 + 4 = 10.
      Put16(uint32_t(2 * names.size() + 4));
      Put16(names[0]);
      Put16(uint32_t(names.size() - 1));
      for (size_t k = 1; k < names.size(); ++k) Put16(names[k]);
      functions.push_back(code.size());
      Put16(0);
    } else if (op == "end") {
      // With no function open, this end closes the entry. A label just before it points at the
      // closing zero byte.
      if (functions.empty()) {
        code.push_back(0);
        for (auto& [at, name] : fixups) {
          auto it = labels.find(name);
          if (it == labels.end()) return error = "no label " + name, false;
          // The distance counts from after the two-byte operand: with the operand at 10, a label
          // at 20 gives 8 and one at 0 gives -12, stored as F4 FF.
          const long d = long(it->second) - long(at + 2);
          code[at] = uint8_t(d);
          code[at + 1] = uint8_t(uint32_t(d) >> 8);
        }
        bDone = true;
        return true;
      }
      // The innermost open function ends first. Its body starts after the two-byte size word: a
      // word at 20 and code ending at 30 give 8.
      const size_t at = functions.back();
      functions.pop_back();
      const size_t n = code.size() - at - 2;
      code[at] = uint8_t(n);
      code[at + 1] = uint8_t(n >> 8);
    } else {
      return error = "unknown action op " + op, false;
    }
    return true;
  }
};

}  // namespace

bool BuildMovie(const std::string& text, std::vector<uint8_t>& out, std::string* pError) {
  out.clear();
  Writer w{out};
  std::istringstream lines(text);
  std::string line;
  int nLine = 0;
  std::vector<std::string> strings;  // the str entries so far, for the action assembler
  std::unique_ptr<Assembler> pAsm;
  auto fail = [&](const std::string& what) {
    if (pError) *pError = "line " + std::to_string(nLine) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++nLine;
    // A # inside quotes is text, so quotes are tracked; one after a backslash does not switch the
    // state.
    bool bQuote = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) bQuote = !bQuote;
      if (line[i] == '#' && !bQuote) {
        line.resize(i);
        break;
      }
    }
    // While an action is open it receives each line, and no other directive is recognised until
    // its end.
    if (pAsm) {
      bool bDone = false;
      if (!pAsm->Line(line, bDone)) return fail(pAsm->error);
      if (bDone) {
        w.Put32(uint32_t(pAsm->code.size()));
        out.insert(out.end(), pAsm->code.begin(), pAsm->code.end());
        w.Pad();
        pAsm.reset();
      }
      continue;
    }
    std::istringstream in(line);
    std::string op;
    if (!(in >> op)) continue;
    std::string tok, value;
    uint64_t v = 0;
    if (op == "header") {
      // The header must be the first output, since its fields sit at fixed offsets and its byte
      // order governs what follows.
      if (w.bHeader || !out.empty()) return fail("one header, first");
      w.bHeader = true;
      uint64_t nVersion = 0x10010200, nFlags = 2;
      std::string magic = "VXB";
      while (in >> tok) {
        if (tok == "be") w.bBig = true;
        else if (Option(tok, "version", value) && ParseNumber(value, nVersion)) {}
        else if (Option(tok, "flags", value) && ParseNumber(value, nFlags)) {}
        else if (Option(tok, "area", value) && ParseNumber(value, v)) { w.bAreaGiven = true; w.nArea = uint32_t(v); }
        else if (Option(tok, "magic", value)) magic = value;
        else return fail("bad header option " + tok);
      }
      // Written after the options are read, so be applies to these words wherever it stands in the
      // line. A short magic is filled with zeros and a long one cut to four bytes.
      uint8_t m[4] = {};
      std::memcpy(m, magic.data(), std::min<size_t>(magic.size(), 4));
      out.insert(out.end(), m, m + 4);
      w.Put32(0);
      w.Put32(uint32_t(nVersion));
      w.Put32(0);
      w.Put32(uint32_t(nFlags));
      w.Put32(0);
      w.Put32(0);
      w.Put32(0);  // area, set at the end
      out.resize(64, 0);
    } else if (op == "chunk") {
      // The previous chunk has to close before bLengthGiven is reset, or its own len= would be
      // lost.
      w.CloseChunk();
      if (!(in >> tok)) return fail("chunk needs a tag");
      uint32_t nTag = 0;
      bool bFound = false;
      for (const TagName& t : kTags)
        if (tok == t.pszName) nTag = t.nTag, bFound = true;
      if (!bFound) {
        if (!ParseNumber(tok, v)) return fail("unknown tag " + tok);
        nTag = uint32_t(v);
      }
      w.bLengthGiven = false;
      while (in >> tok) {
        if (Option(tok, "len", value) && ParseNumber(value, v)) {
          w.bLengthGiven = true;
          w.nLength = uint32_t(v);
        } else {
          return fail("bad chunk option " + tok);
        }
      }
      w.Pad();
      w.nChunkStart = out.size();
      w.Put32(nTag);
      w.Put32(0);
    } else if (op == "u32" || op == "i32" || op == "u16" || op == "i16" || op == "u8") {
      while (in >> tok) {
        if (!ParseNumber(tok, v)) return fail("bad number " + tok);
        if (op[1] == '3') w.Put32(uint32_t(v));
        else if (op[1] == '1') w.Put16(uint16_t(v));
        else out.push_back(uint8_t(v));
      }
    } else if (op == "f32") {
      while (in >> tok) {
        char* pEnd = nullptr;
        const float f = std::strtof(tok.c_str(), &pEnd);
        if (*pEnd != 0) return fail("bad float " + tok);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        w.Put32(u);
      }
    } else if (op == "str") {
      std::string s;
      std::string rest;
      std::getline(in, rest);
      if (!ParseQuoted(rest, s)) return fail("str needs a quoted text");
      // Kept decoded and in file order, so that its position is the index push writes. The length
      // word leaves out the final zero: "ab" gives 2, then a, b and two zeros.
      strings.push_back(s);
      w.Put32(uint32_t(s.size()));
      out.insert(out.end(), s.begin(), s.end());
      out.push_back(0);
      w.Pad();
    } else if (op == "block" || op == "bytes") {
      std::vector<uint8_t> bytes;
      if (!ParseHex(in, bytes)) return fail("bad hex byte");
      if (op == "block") w.Put32(uint32_t(bytes.size()));
      out.insert(out.end(), bytes.begin(), bytes.end());
      if (op == "block") w.Pad();
    } else if (op == "action") {
      // Holds a reference to strings, which cannot change while the action is open because str
      // lines then go to the Assembler.
      pAsm = std::make_unique<Assembler>(Assembler{strings, {}, {}, {}, {}, {}});
    } else if (op == "pad") {
      w.Pad();
    } else if (op == "truncate") {
      if (!(in >> tok) || !ParseNumber(tok, v)) return fail("truncate needs a size");
      w.nTruncate = (long long)v;
    } else {
      return fail("unknown directive " + op);
    }
  }
  if (pAsm) return fail("action without its end");
  w.CloseChunk();
  // A file of 200 bytes gets an area of 136 unless area= was given; byte 28 is the word the header
  // directive left as 0.
  if (w.bHeader && out.size() >= 64) {
    const uint32_t nArea = w.bAreaGiven ? w.nArea : uint32_t(out.size() - 64);
    w.Set32(28, nArea);
  }
  // Comes last, so the length words and the area still describe the uncut movie. A size beyond the
  // end changes nothing.
  if (w.nTruncate >= 0 && size_t(w.nTruncate) < out.size()) out.resize(size_t(w.nTruncate));
  return true;
}

}  // namespace vxbmovie
