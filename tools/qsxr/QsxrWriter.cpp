/*
 * Turns a text description of shaders into a binary QSXR pack. ParseDescription reads the lines
 * into Shader and Param records and has Assemble turn program lines into tokens; BuildPack then
 * lays out one entry per Shader and calls BuildCode for its vertex and pixel programs. Output
 * grows in one byte vector, so the code holds offsets rather than pointers: space for records is
 * reserved first, and offsets are patched in once the strings and programs they refer to have been
 * appended. Numbers are stored low byte first.
 */
#include "qsxr/QsxrWriter.h"

#include "qsxr/QsxrAsm.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qsxr {

namespace {

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Append32(std::vector<uint8_t>& b, uint32_t v) {
  b.resize(b.size() + 4);
  Put32(b, b.size() - 4, v);
}
size_t AppendString(std::vector<uint8_t>& b, const std::string& s) {
  const size_t at = b.size();
  b.insert(b.end(), s.begin(), s.end());
  b.push_back(0);
  return at;
}
void Align(std::vector<uint8_t>& b, size_t n) {
  while (b.size() % n) b.push_back(0);
}

// Float registers hold four components, so a row-major matrix takes one per row and a column-major
// one takes one per column: matrix4x3 needs 4, cmatrix4x3 needs 3. Anything else, samplers
// included, takes one.
uint32_t RegisterCount(const Param& p) {
  if (p.nClass == 2) return p.nRows;
  if (p.nClass == 3) return p.nColumns;
  return 1;
}

bool Number(const std::string& s, uint32_t* pOut) {
  char* end = nullptr;
  // strtoul reports overflow through errno, so it is cleared first; the comparison with 0xFFFFFFFF
  // covers platforms whose long has 64 bits. Base 0 accepts decimal, 0x hex and octal with a
  // leading zero, so 010 reads as 8.
  errno = 0;
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  if (errno != 0 || end == s.c_str() || *end != 0 || v > 0xFFFFFFFFul) return false;
  *pOut = static_cast<uint32_t>(v);
  return true;
}

// Sets class, type, size and default value count. In the sized forms the %c catches trailing text:
// matrix4x3 converts two items and matches, while matrix4x3z converts three and is refused.
// ParseDescription applies count= afterwards, which overrides the default.
bool Kind(const std::string& k, Param* p) {
  unsigned r = 0, c = 0;
  char tail = 0;
  if (k == "vector") {
    p->nClass = 1, p->nType = 3, p->nRows = 1, p->nColumns = 4, p->nCount = 4;
  } else if (k == "scalar") {
    p->nClass = 0, p->nType = 3, p->nRows = 1, p->nColumns = 1, p->nCount = 4;
  } else if (k == "matrix") {
    p->nClass = 2, p->nType = 3, p->nRows = 4, p->nColumns = 4, p->nCount = 16;
  } else if (k == "sampler") {
    p->nClass = 4, p->nType = 12, p->nRows = 1, p->nColumns = 1, p->nCount = 0;
  } else if (k == "float4texture") {
    p->nClass = 4, p->nType = 5, p->nRows = 1, p->nColumns = 1, p->nCount = 4;
  } else if (std::sscanf(k.c_str(), "matrix%ux%u%c", &r, &c, &tail) == 2 && r >= 1 && r <= 4 && c >= 1 && c <= 4) {
    p->nClass = 2, p->nType = 3, p->nRows = r, p->nColumns = c, p->nCount = 16;
  } else if (std::sscanf(k.c_str(), "cmatrix%ux%u%c", &r, &c, &tail) == 2 && r >= 1 && r <= 4 && c >= 1 && c <= 4) {
    p->nClass = 3, p->nType = 3, p->nRows = r, p->nColumns = c, p->nCount = 16;
  } else {
    return false;
  }
  return true;
}

}  // namespace

// Offsets inside the table count from its own first byte, the one after the CTAB word. With two
// constants the records begin at 28, the type records at 68 and the strings at 100.
std::vector<uint8_t> BuildCode(bool bPixel, const std::vector<Param>& constants, const std::vector<uint32_t>* pBody) {
  // The "CTAB" block: header, constant records, type records, strings.
  std::vector<uint8_t> t(28, 0);
  const uint32_t n = static_cast<uint32_t>(constants.size());
  const size_t nInfo = t.size();
  t.resize(t.size() + static_cast<size_t>(n) * 20);
  const size_t nTypes = t.size();
  t.resize(t.size() + static_cast<size_t>(n) * 16);
  for (uint32_t i = 0; i < n; ++i) {
    const Param& p = constants[i];
    const size_t r = nInfo + static_cast<size_t>(i) * 20, ty = nTypes + static_cast<size_t>(i) * 16;
    const size_t nName = AppendString(t, p.name);
    Put32(t, r, static_cast<uint32_t>(nName));
    // A float4texture has type 5, so it lands in the float4 set although its class is that of an
    // object.
    Put16(t, r + 4, p.nType >= 10 ? 3 : 2);  // sampler or float4 register set
    Put16(t, r + 6, p.nRegister);
    Put16(t, r + 8, RegisterCount(p));
    Put32(t, r + 12, static_cast<uint32_t>(ty));
    Put16(t, ty, p.nClass);
    Put16(t, ty + 2, p.nType);
    Put16(t, ty + 4, p.nRows);
    Put16(t, ty + 6, p.nColumns);
    Put16(t, ty + 8, 1);
  }
  const size_t nCreator = AppendString(t, "orv7 qsxr");
  const size_t nTarget = AppendString(t, bPixel ? "ps_3_0" : "vs_3_0");
  // The comment token gives its length in 32-bit words, so the table must fill whole words.
  Align(t, 4);
  const uint32_t dwVersion = bPixel ? 0xFFFF0300u : 0xFFFE0300u;
  Put32(t, 0, 28);
  Put32(t, 4, static_cast<uint32_t>(nCreator));
  Put32(t, 8, dwVersion);
  Put32(t, 12, n);
  Put32(t, 16, static_cast<uint32_t>(nInfo));
  Put32(t, 24, static_cast<uint32_t>(nTarget));

  std::vector<uint8_t> c;
  Append32(c, dwVersion);
  // One more for the CTAB word itself: a table of 120 bytes gives 30 + 1 = 31, stored in the upper
  // half of the token.
  const uint32_t nCommentDwords = static_cast<uint32_t>(t.size() / 4) + 1;
  Append32(c, 0xFFFEu | (nCommentDwords << 16));
  Append32(c, 0x42415443u);  // "CTAB"
  c.insert(c.end(), t.begin(), t.end());
  if (pBody && !pBody->empty()) {
    for (uint32_t v : *pBody) Append32(c, v);
    Append32(c, 0x0000FFFFu);
    return c;
  }
  // mov r0, c0 / mov oC0 (or oPos), r0: two instructions of two parameter tokens.
  Append32(c, 0x02000001u);
  Append32(c, 0x800F0000u);
  Append32(c, 0xA0E40000u);
  Append32(c, 0x02000001u);
  Append32(c, bPixel ? 0x800F0800u : 0xE00F0000u);
  Append32(c, 0x80E40000u);
  Append32(c, 0x0000FFFFu);
  return c;
}

// An entry starts with an 80-byte block: the 32-byte header, the vertex and pixel program
// descriptors at 32 and 48, and the two list descriptors at 64 and 72. Offsets stored in an entry
// count from its start e, not from the pack's.
std::vector<uint8_t> BuildPack(const std::vector<Shader>& shaders) {
  std::vector<uint8_t> b(kHeaderSize, 0);
  std::memcpy(b.data(), "QSXR", 4);
  Put16(b, 10, static_cast<uint32_t>(shaders.size()));
  for (size_t s = 0; s < shaders.size(); ++s) {
    const Shader& sh = shaders[s];
    const size_t e = b.size();
    b.resize(e + kEntryHeaderSize + 16 + 16 + 8 + 8, 0);
    Put32(b, e, sh.nId);
    const size_t vd = e + kEntryHeaderSize, pd = vd + 16, vl = pd + 16, pl = vl + 8;
    Put32(b, e + 0x08, sh.bVertex ? static_cast<uint32_t>(vd - e) : 0);
    Put32(b, e + 0x0C, sh.bPixel ? static_cast<uint32_t>(pd - e) : 0);
    Put32(b, e + 0x10, static_cast<uint32_t>(vl - e));
    Put32(b, e + 0x14, static_cast<uint32_t>(pl - e));
    for (int k = 0; k < 2; ++k) {
      const bool bPixel = k == 1;
      std::vector<const Param*> list;
      for (const Param& p : sh.params)
        if (p.bPixel == bPixel && p.bInList) list.push_back(&p);
      const size_t nRecords = b.size();
      // The 32-byte records are reserved as one run before names and values are appended, so that
      // record i sits at nRecords + i * 32.
      b.resize(nRecords + list.size() * 32, 0);
      Put32(b, (bPixel ? pl : vl), static_cast<uint32_t>(nRecords - e));
      Put32(b, (bPixel ? pl : vl) + 4, static_cast<uint32_t>(list.size()));
      for (size_t i = 0; i < list.size(); ++i) {
        const Param& p = *list[i];
        const size_t r = nRecords + i * 32;
        Put32(b, r, static_cast<uint32_t>(AppendString(b, p.name) - e));
        if (!p.semantic.empty()) Put32(b, r + 8, static_cast<uint32_t>(AppendString(b, p.semantic) - e));
        // Entries start on a multiple of 16, so aligning the pack's size aligns the offset within
        // the entry as well.
        Align(b, 4);
        Put32(b, r + 4, static_cast<uint32_t>(b.size() - e));
        // Sixteen floats are stored whatever nCount says, with zeros after the given values.
        for (size_t v = 0; v < 16; ++v) {
          float f = v < p.values.size() ? p.values[v] : 0.0f;
          uint32_t u;
          std::memcpy(&u, &f, 4);
          Append32(b, u);
        }
        Put32(b, r + 0x14, p.nCount);
      }
    }
    for (int k = 0; k < 2; ++k) {
      const bool bPixel = k == 1;
      if (bPixel ? !sh.bPixel : !sh.bVertex) continue;
      std::vector<Param> code;
      for (const Param& p : sh.params)
        if (p.bPixel == bPixel && p.bInCode) code.push_back(p);
      Align(b, 4);
      const size_t at = b.size();
      const std::vector<uint8_t> c = BuildCode(bPixel, code, bPixel ? &sh.pixelCode : &sh.vertexCode);
      b.insert(b.end(), c.begin(), c.end());
      Put32(b, bPixel ? pd : vd, static_cast<uint32_t>(at - e));
      Put32(b, (bPixel ? pd : vd) + 4, static_cast<uint32_t>(c.size()));
    }
    // Padding comes before the size is taken, so that the size at 0x18 leads from this entry to
    // the next one.
    Align(b, 16);
    Put32(b, e + 0x18, static_cast<uint32_t>(b.size() - e));
  }
  return b;
}

// Programs are assembled after the last line is read. On failure pOut keeps the shaders read up to
// then.
bool ParseDescription(const std::string& text, std::vector<Shader>* pOut, std::string* pError) {
  std::istringstream in(text);
  std::string line;
  int nLine = 0;
  auto fail = [&](const std::string& why) {
    if (pError) *pError = "line " + std::to_string(nLine) + ": " + why;
    return false;
  };
  pOut->clear();
  // Program lines per shader and kind, with their line numbers, assembled at the end.
  std::vector<std::vector<std::pair<int, std::string>>> code[2];
  // code[k][s] belongs to shader s of pOut, with k 0 for vertex and 1 for pixel. The indices match
  // because copies for further ids are added only after this has run.
  auto assemble = [&]() {
    for (size_t s = 0; s < pOut->size(); ++s)
      for (int k = 0; k < 2; ++k) {
        const auto& lines = code[k][s];
        std::vector<uint32_t>& out = k ? (*pOut)[s].pixelCode : (*pOut)[s].vertexCode;
        for (const auto& l : lines) {
          std::vector<uint32_t> tokens;
          std::string why;
          if (!Assemble(k == 1, {l.second}, &tokens, &why)) {
            nLine = l.first;
            return fail(why.substr(why.find(':') + 2));
          }
          out.insert(out.end(), tokens.begin(), tokens.end());
        }
      }
    return true;
  };
  while (std::getline(in, line)) {
    ++nLine;
    {
      // Program lines: the rest of the line is one instruction.
      std::istringstream first(line);
      std::string w0;
      first >> w0;
      if (w0 == "vs" || w0 == "ps") {
        if (pOut->empty()) return fail("a program line before any shader");
        std::string rest;
        std::getline(first, rest);
        if (const size_t h = rest.find('#'); h != std::string::npos) rest.resize(h);
        code[w0 == "ps"][pOut->size() - 1].emplace_back(nLine, rest);
        continue;
      }
    }
    if (const size_t h = line.find('#'); h != std::string::npos) line.resize(h);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    if (w.empty()) continue;
    if (w[0] == "shader") {
      Shader s;
      if (w.size() < 2 || !Number(w[1], &s.nId)) return fail("want 'shader ID'");
      for (size_t i = 2; i < w.size(); ++i) {
        uint32_t nMore = 0;
        if (w[i] == "novertex") s.bVertex = false;
        else if (w[i] == "nopixel") s.bPixel = false;
        else if (Number(w[i], &nMore)) s.sharedIds.push_back(nMore);
        else return fail("unknown shader option '" + w[i] + "'");
      }
      pOut->push_back(s);
      code[0].emplace_back();
      code[1].emplace_back();
    } else if (w[0] == "vertex" || w[0] == "pixel") {
      if (pOut->empty()) return fail("a parameter before any shader");
      Param p;
      p.bPixel = w[0] == "pixel";
      if (w.size() < 4) return fail("want 'vertex|pixel NAME KIND REGISTER'");
      p.name = w[1];
      if (!Kind(w[2], &p)) return fail("unknown kind '" + w[2] + "'");
      if (!Number(w[3], &p.nRegister) || p.nRegister > 0xFFFF) return fail("bad register");
      size_t i = 4;
      for (; i < w.size() && w[i] != "="; ++i) {
        if (w[i].rfind("key=", 0) == 0) p.semantic = w[i].substr(4);
        else if (w[i].rfind("count=", 0) == 0) {
          if (!Number(w[i].substr(6), &p.nCount)) return fail("bad count");
        } else if (w[i] == "listonly") p.bInCode = false;
        else if (w[i] == "codeonly") p.bInList = false;
        else return fail("unknown option '" + w[i] + "'");
      }
      // Steps over the "=". Without one, i is already at the end and the loop does not run. More
      // than 16 values are refused, since a list record's value block holds 16.
      for (++i; i < w.size(); ++i) {
        char* end = nullptr;
        const float f = std::strtof(w[i].c_str(), &end);
        if (end == w[i].c_str() || *end != 0 || p.values.size() >= 16) return fail("bad value '" + w[i] + "'");
        p.values.push_back(f);
      }
      pOut->back().params.push_back(p);
    } else {
      return fail("unknown statement '" + w[0] + "'");
    }
  }
  // Must come before the copying below, so that copies carry the assembled tokens.
  if (!assemble()) return false;
  // Further ids of a statement: copies with the same parameters and programs, after it.
  for (size_t s = pOut->size(); s-- > 0;) {
    if ((*pOut)[s].sharedIds.empty()) continue;
    // The copies are gathered first because inserting moves the elements of pOut.
    std::vector<Shader> copies;
    for (uint32_t nId : (*pOut)[s].sharedIds) {
      copies.push_back((*pOut)[s]);
      copies.back().nId = nId;
      copies.back().sharedIds.clear();
    }
    (*pOut)[s].sharedIds.clear();
    // Going from the last shader to the first, an insertion shifts only shaders already handled.
    // "shader 5 6 7" ends up as three neighbours 5, 6 and 7.
    pOut->insert(pOut->begin() + static_cast<std::ptrdiff_t>(s) + 1, copies.begin(), copies.end());
  }
  return true;
}

// pError must not be null here, unlike in ParseDescription. pPack is assigned only on success.
bool BuildPackFromFile(const char* pszDescription, std::vector<uint8_t>* pPack, std::string* pError) {
  std::ifstream in(pszDescription, std::ios::binary);
  if (!in) {
    *pError = std::string("cannot read ") + pszDescription;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<Shader> shaders;
  std::string error;
  if (!ParseDescription(text.str(), &shaders, &error)) {
    *pError = std::string(pszDescription) + ": " + error;
    return false;
  }
  *pPack = BuildPack(shaders);
  return true;
}

}  // namespace qsxr
