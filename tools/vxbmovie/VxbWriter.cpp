#include "vxbmovie/VxbWriter.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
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
  void CloseChunk() {
    if (nChunkStart == SIZE_MAX) return;
    Pad();
    const size_t nPayload = out.size() - nChunkStart - 8;
    Set32(nChunkStart + 4, bLengthGiven ? nLength : uint32_t(nPayload / 4));
    nChunkStart = SIZE_MAX;
  }
};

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

bool Option(const std::string& tok, const char* pszKey, std::string& value) {
  const size_t n = std::strlen(pszKey);
  if (tok.compare(0, n, pszKey) != 0 || tok.size() <= n || tok[n] != '=') return false;
  value = tok.substr(n + 1);
  return true;
}

}  // namespace

bool BuildMovie(const std::string& text, std::vector<uint8_t>& out, std::string* pError) {
  out.clear();
  Writer w{out};
  std::istringstream lines(text);
  std::string line;
  int nLine = 0;
  auto fail = [&](const std::string& what) {
    if (pError) *pError = "line " + std::to_string(nLine) + ": " + what;
    return false;
  };
  while (std::getline(lines, line)) {
    ++nLine;
    bool bQuote = false;
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) bQuote = !bQuote;
      if (line[i] == '#' && !bQuote) {
        line.resize(i);
        break;
      }
    }
    std::istringstream in(line);
    std::string op;
    if (!(in >> op)) continue;
    std::string tok, value;
    uint64_t v = 0;
    if (op == "header") {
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
    } else if (op == "pad") {
      w.Pad();
    } else if (op == "truncate") {
      if (!(in >> tok) || !ParseNumber(tok, v)) return fail("truncate needs a size");
      w.nTruncate = (long long)v;
    } else {
      return fail("unknown directive " + op);
    }
  }
  w.CloseChunk();
  if (w.bHeader && out.size() >= 64) {
    const uint32_t nArea = w.bAreaGiven ? w.nArea : uint32_t(out.size() - 64);
    w.Set32(28, nArea);
  }
  if (w.nTruncate >= 0 && size_t(w.nTruncate) < out.size()) out.resize(size_t(w.nTruncate));
  return true;
}

}  // namespace vxbmovie
