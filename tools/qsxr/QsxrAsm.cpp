/*
 * Turns shader assembly text, one instruction per line, into the 32-bit tokens of Direct3D 9
 * shader bytecode. AssembleProgram puts a version and an end token around what Assemble makes, and
 * Assemble passes the lines in turn to one Asm. Line strips comments, predicate and suffixes, then
 * sends declarations and constants to their own methods and looks the rest up in a table. Src and
 * Dst both read registers through ParseReg and add tokens to a local list. Emit writes that list
 * out as the last step, so a refused line adds nothing. The first refusal ends the work, with its
 * reason left in why.
 */
#include "qsxr/QsxrAsm.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>

namespace qsxr {

namespace {

// The sum of nDst and nSrc is the exact operand count Line demands. nDst is 0 or 1 and decides
// whether the first operand is encoded with a write mask or with a swizzle; texkill counts its one
// operand as a destination, so it gets a mask.
struct OpDef {
  uint16_t nOp;
  int nDst;
  int nSrc;
};

const std::map<std::string, OpDef>& Ops() {
  static const std::map<std::string, OpDef> kOps = {
      {"nop", {0, 0, 0}},      {"mov", {1, 1, 1}},     {"add", {2, 1, 2}},      {"sub", {3, 1, 2}},
      {"mad", {4, 1, 3}},      {"mul", {5, 1, 2}},     {"rcp", {6, 1, 1}},      {"rsq", {7, 1, 1}},
      {"dp3", {8, 1, 2}},      {"dp4", {9, 1, 2}},     {"min", {10, 1, 2}},     {"max", {11, 1, 2}},
      {"slt", {12, 1, 2}},     {"sge", {13, 1, 2}},    {"exp", {14, 1, 1}},     {"log", {15, 1, 1}},
      {"lit", {16, 1, 1}},     {"dst", {17, 1, 2}},    {"lrp", {18, 1, 3}},     {"frc", {19, 1, 1}},
      {"m4x4", {20, 1, 2}},    {"m4x3", {21, 1, 2}},   {"m3x4", {22, 1, 2}},    {"m3x3", {23, 1, 2}},
      {"m3x2", {24, 1, 2}},    {"call", {25, 0, 1}},   {"callnz", {26, 0, 2}},  {"loop", {27, 0, 2}},
      {"ret", {28, 0, 0}},     {"endloop", {29, 0, 0}}, {"label", {30, 0, 1}},  {"pow", {32, 1, 2}},
      {"crs", {33, 1, 2}},     {"sgn", {34, 1, 3}},    {"abs", {35, 1, 1}},     {"nrm", {36, 1, 1}},
      {"sincos", {37, 1, 1}},  {"rep", {38, 0, 1}},    {"endrep", {39, 0, 0}},  {"if", {40, 0, 1}},
      {"ifc", {41, 0, 2}},     {"else", {42, 0, 0}},   {"endif", {43, 0, 0}},   {"break", {44, 0, 0}},
      {"breakc", {45, 0, 2}},  {"mova", {46, 1, 1}},   {"texkill", {65, 1, 0}}, {"texld", {66, 1, 2}},
      {"texldb", {66, 1, 2}},  {"texldp", {66, 1, 2}}, {"expp", {78, 1, 1}},    {"logp", {79, 1, 1}},
      {"cmp", {88, 1, 3}},     {"dp2add", {90, 1, 3}}, {"dsx", {91, 1, 1}},     {"dsy", {92, 1, 1}},
      {"texldd", {93, 1, 4}},  {"setp", {94, 1, 2}},   {"texldl", {95, 1, 2}},  {"breakp", {96, 0, 1}},
  };
  return kOps;
}

// The position in this array is the usage number written into a declaration, so the order is part
// of the encoding, and the loop in Dcl has the length 14 written out.
const char* const kUsages[] = {"position", "blendweight", "blendindices", "normal", "psize",    "texcoord", "tangent",
                               "binormal", "tessfactor",  "positiont",    "color",  "fog",      "depth",    "sample"};

std::string Trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return s.substr(a, b - a);
}

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for a negative char, which bytes above 127 are where
  // char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Splits operands at commas outside brackets.
std::vector<std::string> Operands(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  int depth = 0;
  for (char c : s) {
    if (c == '[') ++depth;
    if (c == ']') --depth;
    if (c == ',' && depth == 0) {
      // An empty operand between two commas is kept, so "r0,,r1" gives three entries and still
      // counts against the instruction's operand count.
      out.push_back(Trim(cur));
      cur.clear();
    } else {
      cur += c;
    }
  }
  // A blank tail is dropped, so no text gives no operands and a comma at the very end adds none.
  if (!Trim(cur).empty()) out.push_back(Trim(cur));
  return out;
}

// Splits the five-bit register type: the low three bits go to bits 28-30, the upper two to bits
// 11-12. Type 10 (s) becomes 0x20000000 | 0x800. Register numbers must stay below bit 11, hence
// the 2047 limit in Number.
uint32_t TypeBits(uint32_t nType) { return ((nType & 7) << 28) | ((nType & 0x18) << 8); }

// What ParseReg found. With bRel set, nNum is the constant offset inside the brackets and a second
// token is needed for the address register. The suffix is already lower case and unchecked; Src
// and Dst judge it.
struct Reg {
  uint32_t nType = 0;
  uint32_t nNum = 0;
  bool bRel = false;
  uint32_t nRelType = 0, nRelComp = 0;
  std::string suffix;  // after the register: ".xyzw", "_abs" ...
};

// Takes the whole string or nothing: trailing characters make it fail, and so does a negative
// number, which strtoul wraps to a huge value. pOut is written only on success.
bool Number(const std::string& s, uint32_t* pOut) {
  if (s.empty()) return false;
  char* end = nullptr;
  const unsigned long v = std::strtoul(s.c_str(), &end, 10);
  if (*end != 0 || v > 2047) return false;
  *pOut = static_cast<uint32_t>(v);
  return true;
}

int Comp(char c) {
  switch (c) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

// A register name with its number and relative address: r3, c[a0.x + 4], oC0, vPos ...
bool ParseReg(const std::string& text, bool bPixel, Reg* r, std::string* pWhy) {
  std::string s = Lower(text);
  size_t i = 0;
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) ++i;
  std::string name = s.substr(0, i);
  static const std::map<std::string, uint32_t> kFixed = {{"ovpos", 0}};
  // These names carry no number, so they are settled before the lookup that requires one.
  // Everything after the letters is passed on as the suffix.
  if (name == "vpos" || name == "vface") {
    r->nType = 17;
    r->nNum = name == "vpos" ? 0 : 1;
    r->suffix = s.substr(i);
    return true;
  }
  if (name == "odepth") {
    r->nType = 9;
    r->suffix = s.substr(i);
    return true;
  }
  if (name == "al") {
    r->nType = 15;
    r->suffix = s.substr(i);
    return true;
  }
  static const std::map<std::string, uint32_t> kTypes = {{"r", 0},  {"v", 1},  {"c", 2},   {"a", 3},  {"o", 6},
                                                         {"i", 7},  {"oc", 8}, {"s", 10},  {"b", 14}, {"l", 18},
                                                         {"p", 19}};
  auto it = kTypes.find(name);
  if (it == kTypes.end()) {
    *pWhy = "unknown register '" + text + "'";
    return false;
  }
  r->nType = it->second;
  size_t j = i;
  if (j < s.size() && s[j] == '[') {
    const size_t close = s.find(']', j);
    if (close == std::string::npos) {
      *pWhy = "unclosed '['";
      return false;
    }
    std::string inner = s.substr(j + 1, close - j - 1);
    std::string base = inner, offset;
    // The address register must come before the plus. "c[a0.y + 4]" gives nNum 4, nRelType 3 and
    // nRelComp 1; without an offset nNum stays 0.
    if (const size_t plus = inner.find('+'); plus != std::string::npos) {
      base = Trim(inner.substr(0, plus));
      offset = Trim(inner.substr(plus + 1));
    }
    base = Trim(base);
    r->bRel = true;
    if (base.rfind("al", 0) == 0) {
      r->nRelType = 15;
    } else if (base.rfind("a0", 0) == 0) {
      r->nRelType = 3;
      // Without a readable component after "a0." the address falls back to x.
      r->nRelComp = base.size() > 3 && base[2] == '.' && Comp(base[3]) >= 0 ? static_cast<uint32_t>(Comp(base[3])) : 0;
    } else {
      *pWhy = "relative address not through a0 or aL";
      return false;
    }
    if (!offset.empty() && !Number(offset, &r->nNum)) {
      *pWhy = "bad offset '" + offset + "'";
      return false;
    }
    r->suffix = s.substr(close + 1);
    return true;
  }
  while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
  if (!Number(s.substr(i, j - i), &r->nNum)) {
    *pWhy = "register '" + text + "' without a number";
    return false;
  }
  (void)bPixel;
  r->suffix = s.substr(j);
  return true;
}

bool Swizzle(const std::string& letters, uint32_t* pSwz) {
  if (letters.empty() || letters.size() > 4) return false;
  int c[4];
  for (size_t k = 0; k < 4; ++k) {
    // A short swizzle repeats its last letter: ".xy" is read as x, y, y, y and packs to 0x54, two
    // bits per component with x lowest.
    const char ch = letters[std::min(k, letters.size() - 1)];
    c[k] = Comp(ch);
    if (c[k] < 0) return false;
  }
  *pSwz = static_cast<uint32_t>(c[0] | (c[1] << 2) | (c[2] << 4) | (c[3] << 6));
  return true;
}

bool Mask(const std::string& letters, uint32_t* pMask) {
  uint32_t m = 0;
  int last = -1;
  for (char ch : letters) {
    const int c = Comp(ch);
    // An unknown letter gives -1, which is never above last, so this one test refuses it too.
    // ".xz" gives 5, while ".zx" and ".xx" fail.
    if (c <= last) return false;  // components in order, each once
    m |= 1u << c;
    last = c;
  }
  *pMask = m;
  return m != 0;
}

// State for one run over the lines. The token list belongs to the caller and must outlive this
// object. A false return from Line leaves the reason in why.
struct Asm {
  bool bPixel;
  std::vector<uint32_t>* out;
  std::string why;

  // Appends one token, or two when the register is addressed relatively. "-r1" gives 0x81E40001;
  // "c[a0.x + 4]" gives 0xA0E42004 followed by 0xB0000000.
  bool Src(const std::string& text, std::vector<uint32_t>* t) {
    std::string s = Trim(text);
    uint32_t mod = 0;
    bool bNeg = false;
    if (!s.empty() && s[0] == '-') bNeg = true, s = Trim(s.substr(1));
    else if (!s.empty() && s[0] == '!') mod = 13, s = Trim(s.substr(1));
    else if (s.rfind("1-", 0) == 0 || s.rfind("1 -", 0) == 0) mod = 6, s = Trim(s.substr(s.find('-') + 1));
    Reg r;
    if (!ParseReg(s, bPixel, &r, &why)) return false;
    std::string suffix = r.suffix;
    // 0xE4 is the identity swizzle x, y, z, w, kept when none is written.
    uint32_t swz = 0xE4;
    // Removes the modifier wherever it stands in the suffix, so "_abs.x" and ".x_abs" both leave
    // ".x" for the swizzle check below.
    auto take = [&](const char* m) {
      const size_t at = suffix.find(m);
      if (at == std::string::npos) return false;
      suffix.erase(at, std::strlen(m));
      return true;
    };
    // The minus sign was only remembered until here because it is folded into the modifier number:
    // "_bias" is 2, negated 3. A plain minus is 1.
    if (take("_abs")) mod = bNeg ? 12 : 11;
    else if (take("_bias")) mod = bNeg ? 3 : 2;
    else if (take("_bx2")) mod = bNeg ? 5 : 4;
    else if (take("_x2")) mod = bNeg ? 8 : 7;
    else if (bNeg) mod = 1;
    if (!suffix.empty()) {
      if (suffix[0] != '.' || !Swizzle(suffix.substr(1), &swz)) {
        why = "bad swizzle '" + suffix + "'";
        return false;
      }
    }
    uint32_t tok = 0x80000000u | r.nNum | TypeBits(r.nType) | (swz << 16) | (mod << 24);
    if (r.bRel) tok |= 0x2000u;
    t->push_back(tok);
    if (r.bRel)
      t->push_back(0x80000000u | TypeBits(r.nRelType) | ((r.nRelComp * 0x55u) << 16));
    return true;
  }
  // Appends the destination token, with the mask in bits 16-19, saturate in bit 20 and partial
  // precision in bit 21: "r0.xz" with _sat gives 0x80150000. A relative destination adds a second
  // token for aL.
  bool Dst(const std::string& text, bool bSat, bool bPp, std::vector<uint32_t>* t, uint32_t* pMaskOut = nullptr) {
    Reg r;
    if (!ParseReg(Trim(text), bPixel, &r, &why)) return false;
    uint32_t mask = 15;
    if (!r.suffix.empty() && (r.suffix[0] != '.' || !Mask(r.suffix.substr(1), &mask))) {
      why = "bad write mask '" + r.suffix + "'";
      return false;
    }
    if (pMaskOut) *pMaskOut = mask;
    uint32_t tok = 0x80000000u | r.nNum | TypeBits(r.nType) | (mask << 16) | (bSat ? 1u << 20 : 0) | (bPp ? 1u << 21 : 0);
    if (r.bRel) {
      if (r.nRelType != 15) {
        why = "relative destination not through aL";
        return false;
      }
      tok |= 0x2000u;
    }
    t->push_back(tok);
    if (r.bRel) t->push_back(0x80000000u | TypeBits(15));
    return true;
  }
  static bool Float(const std::string& s, uint32_t* pBits) {
    char* end = nullptr;
    const float f = std::strtof(s.c_str(), &end);
    if (end == s.c_str() || *end != 0) return false;
    std::memcpy(pBits, &f, 4);
    return true;
  }
  // Writes the instruction word, then its parameters. The parameter count sits in bits 24-27 and
  // the predicate flag in bit 28: "mov r0, r1" starts with 0x02000001, and with a predicate
  // 0x13000001.
  void Emit(uint32_t nOp, uint32_t nCtrl, bool bPred, const std::vector<uint32_t>& params) {
    out->push_back(nOp | (nCtrl << 16) | (static_cast<uint32_t>(params.size()) << 24) | (bPred ? 0x10000000u : 0));
    out->insert(out->end(), params.begin(), params.end());
  }
  bool Line(std::string line) {
    if (const size_t c = line.find("//"); c != std::string::npos) line.resize(c);
    if (const size_t c = line.find(';'); c != std::string::npos) line.resize(c);
    line = Trim(line);
    if (line.empty()) return true;
    // Predicate: "(p0.x) op ..." or "(!p0) op ...".
    std::vector<uint32_t> pred;
    if (line[0] == '(') {
      const size_t close = line.find(')');
      if (close == std::string::npos) return (why = "unclosed predicate"), false;
      if (!Src(line.substr(1, close - 1), &pred)) return false;
      line = Trim(line.substr(close + 1));
    }
    const size_t sp = line.find_first_of(" \t");
    std::string mnemonic = Lower(line.substr(0, sp));
    const std::vector<std::string> ops = Operands(sp == std::string::npos ? "" : line.substr(sp + 1));
    bool bSat = false, bPp = false;
    // Peels the suffixes from the end in either order. This has to precede the comparison split
    // below, which would take "_sat" for an unknown comparison.
    for (;;) {
      if (mnemonic.size() > 4 && mnemonic.compare(mnemonic.size() - 4, 4, "_sat") == 0) bSat = true, mnemonic.resize(mnemonic.size() - 4);
      else if (mnemonic.size() > 3 && mnemonic.compare(mnemonic.size() - 3, 3, "_pp") == 0) bPp = true, mnemonic.resize(mnemonic.size() - 3);
      else break;
    }
    if (mnemonic.rfind("dcl", 0) == 0) return Dcl(mnemonic, ops);
    if (mnemonic == "def" || mnemonic == "defi" || mnemonic == "defb") return Def(mnemonic, ops);
    uint32_t ctrl = 0;
    static const std::map<std::string, uint32_t> kCmp = {{"gt", 1}, {"eq", 2}, {"ge", 3}, {"lt", 4}, {"ne", 5}, {"le", 6}};
    if (const size_t u = mnemonic.find('_'); u != std::string::npos) {
      const std::string base = mnemonic.substr(0, u), cmp = mnemonic.substr(u + 1);
      auto it = kCmp.find(cmp);
      if (it == kCmp.end() || (base != "ifc" && base != "breakc" && base != "setp"))
        return (why = "unknown instruction '" + mnemonic + "'"), false;
      ctrl = it->second;
      mnemonic = base;
    } else if (mnemonic == "ifc" || mnemonic == "breakc" || mnemonic == "setp") {
      return (why = mnemonic + " without its comparison"), false;
    }
    auto it = Ops().find(mnemonic);
    if (it == Ops().end()) return (why = "unknown instruction '" + mnemonic + "'"), false;
    const OpDef& d = it->second;
    if (static_cast<int>(ops.size()) != d.nDst + d.nSrc)
      return (why = mnemonic + " takes " + std::to_string(d.nDst + d.nSrc) + " operands"), false;
    // texld, texldp and texldb share opcode 66 and differ only in this control value.
    if (mnemonic == "texldp") ctrl = 1;
    if (mnemonic == "texldb") ctrl = 2;
    std::vector<uint32_t> params;
    if (d.nDst && !Dst(ops[0], bSat, bPp, &params)) return false;
    // The predicate token goes after the destination and before the sources, although it is
    // written first in the text.
    params.insert(params.end(), pred.begin(), pred.end());
    for (int k = 0; k < d.nSrc; ++k)
      if (!Src(ops[d.nDst + k], &params)) return false;
    // The count has four bits; 16 would carry into the predicate flag.
    if (params.size() > 15) return (why = "instruction too long"), false;
    Emit(d.nOp, ctrl, !pred.empty(), params);
    return true;
  }
  bool Dcl(const std::string& mnemonic, const std::vector<std::string>& ops) {
    if (ops.size() != 1) return (why = "dcl takes one register"), false;
    std::vector<uint32_t> params(1);
    const std::string kind = mnemonic.size() > 4 ? mnemonic.substr(4) : "";
    uint32_t nMask = 15;
    if (kind == "2d" || kind == "cube" || kind == "volume") {
      params[0] = 0x80000000u | ((kind == "2d" ? 2u : kind == "cube" ? 3u : 4u) << 27);
    } else if (kind.empty()) {
      params[0] = 0x80000000u;  // vPos, vFace
    } else {
      bool bFound = false;
      for (uint32_t u = 0; u < 14 && !bFound; ++u) {
        const size_t n = std::strlen(kUsages[u]);
        if (kind.compare(0, n, kUsages[u]) != 0) continue;
        uint32_t nIndex = 0;
        // A remainder that is no number moves the search on: "positiont" begins with "position",
        // but the left-over "t" fails here and entry 9 then matches. "texcoord3" gives 0x80030005.
        if (kind.size() > n && !Number(kind.substr(n), &nIndex)) continue;
        if (nIndex > 15) return (why = "usage index past 15"), false;
        params[0] = 0x80000000u | u | (nIndex << 16);
        bFound = true;
      }
      if (!bFound) return (why = "unknown declaration '" + mnemonic + "'"), false;
    }
    if (!Dst(ops[0], false, false, &params, &nMask)) return false;
    Emit(31, 0, false, params);
    return true;
  }
  // Values follow the register token as raw words, without the high marker bit that register
  // tokens carry.
  bool Def(const std::string& mnemonic, const std::vector<std::string>& ops) {
    const size_t nValues = mnemonic == "defb" ? 1 : 4;
    if (ops.size() != nValues + 1) return (why = mnemonic + " takes a register and " + std::to_string(nValues) + " values"), false;
    std::vector<uint32_t> params;
    if (!Dst(ops[0], false, false, &params)) return false;
    for (size_t k = 1; k <= nValues; ++k) {
      uint32_t v = 0;
      if (mnemonic == "def") {
        if (!Float(ops[k], &v)) return (why = "bad value '" + ops[k] + "'"), false;
      } else if (mnemonic == "defb") {
        const std::string b = Lower(ops[k]);
        if (b != "true" && b != "false") return (why = "defb takes true or false"), false;
        v = b == "true";
      } else {
        char* end = nullptr;
        // Base 0 accepts hexadecimal, and reads a leading zero as octal: "010" is 8. The range
        // test refuses -2147483648.
        const long x = std::strtol(ops[k].c_str(), &end, 0);
        if (*end != 0 || x < -2147483647L || x > 2147483647L) return (why = "bad integer '" + ops[k] + "'"), false;
        v = static_cast<uint32_t>(static_cast<int32_t>(x));
      }
      params.push_back(v);
    }
    Emit(mnemonic == "def" ? 81 : mnemonic == "defi" ? 48 : 47, 0, false, params);
    return true;
  }
};

}  // namespace

// On failure pTokens keeps the tokens of the lines before the refused one. Line numbers in the
// error start at 1 and count blank lines; pError may be null.
bool Assemble(bool bPixel, const std::vector<std::string>& lines, std::vector<uint32_t>* pTokens, std::string* pError) {
  pTokens->clear();
  Asm a{bPixel, pTokens, {}};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!a.Line(lines[i])) {
      if (pError) *pError = "line " + std::to_string(i + 1) + ": " + a.why;
      return false;
    }
  }
  return true;
}

bool AssembleProgram(bool bPixel, const std::vector<std::string>& lines, std::vector<uint32_t>* pTokens,
                     std::string* pError) {
  // Assembling into a separate list leaves the caller's tokens untouched on failure.
  std::vector<uint32_t> body;
  if (!Assemble(bPixel, lines, &body, pError)) return false;
  pTokens->clear();
  pTokens->push_back(bPixel ? 0xFFFF0300u : 0xFFFE0300u);
  pTokens->insert(pTokens->end(), body.begin(), body.end());
  pTokens->push_back(0x0000FFFFu);
  return true;
}

}  // namespace qsxr
