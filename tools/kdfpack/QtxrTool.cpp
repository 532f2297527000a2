#include "QtxrTool.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Texture = QtxrTexture;

void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

bool Number(const std::string& s, uint32_t* pOut) {
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(s.c_str(), &end, 0);
  if (errno != 0 || end == s.c_str() || *end != 0 || v > 0xFFFFFFFFul) return false;
  *pOut = static_cast<uint32_t>(v);
  return true;
}

// The pack's format code and the image's bytes per texel (0: 4x4 blocks of 8 bytes).
bool FormatOf(const std::string& f, uint8_t* pCode, uint32_t* pBytes) {
  if (f == "A8R8G8B8") *pCode = 19, *pBytes = 4;
  else if (f == "L8") *pCode = 6, *pBytes = 1;
  else if (f == "A8") *pCode = 5, *pBytes = 1;
  else if (f == "DXT1") *pCode = 0, *pBytes = 0;
  else if (f == "DXT5") *pCode = 2, *pBytes = 0;
  else return false;
  return true;
}

// Bytes of one level of w x h texels (4x4 blocks of 8 bytes for DXT1, 16 for DXT5).
size_t LevelBytes(const Texture& t, uint32_t nBytes, uint32_t w, uint32_t h) {
  if (nBytes) return static_cast<size_t>(w) * h * nBytes;
  return static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * (t.format == "DXT5" ? 16 : 8);
}

std::vector<uint8_t> Image(const Texture& t, uint32_t nBytes) {
  std::vector<uint8_t> b(128, 0);
  std::memcpy(b.data(), "DDS ", 4);
  Put32(b, 4, 124);
  Put32(b, 8, 0x1007 | (t.nLevels > 1 ? 0x20000 : 0));
  Put32(b, 12, t.nHeight);
  Put32(b, 16, t.nWidth);
  Put32(b, 28, t.nLevels);
  Put32(b, 76, 32);
  if (t.format == "DXT1" || t.format == "DXT5") {
    Put32(b, 80, 0x4);
    std::memcpy(b.data() + 84, t.format.c_str(), 4);
  } else if (t.format == "L8") {
    Put32(b, 80, 0x20000);
    Put32(b, 88, 8);
  } else if (t.format == "A8") {
    Put32(b, 80, 0x2);
    Put32(b, 88, 8);
  } else {
    Put32(b, 80, 0x41);
    Put32(b, 88, 32);
    Put32(b, 92, 0xFF0000);
    Put32(b, 96, 0xFF00);
    Put32(b, 100, 0xFF);
    Put32(b, 104, 0xFF000000u);
  }
  uint32_t w = t.nWidth, h = t.nHeight;
  size_t n = 0;
  for (uint32_t i = 0; i < t.nLevels; ++i) {
    n += LevelBytes(t, nBytes, w, h);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  b.resize(128 + n, static_cast<uint8_t>(t.nFill));
  std::copy(t.texels.begin(), t.texels.end(), b.begin() + 128);
  return b;
}

bool WriteFile(const char* pszPath, const std::vector<uint8_t>& b) {
  FILE* f = std::fopen(pszPath, "wb");
  if (!f) return false;
  const bool bOk = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  return std::fclose(f) == 0 && bOk;
}

}  // namespace

bool BuildQtxrPack(const std::vector<QtxrTexture>& textures, std::vector<uint8_t>* pPack,
                   std::vector<uint8_t>* pData) {
  if (textures.size() > 0xFFFF) return false;
  std::vector<uint8_t>& pack = *pPack;
  std::vector<uint8_t>& data = *pData;
  pack.assign(16, 0);
  std::memcpy(pack.data(), "QTXR", 4);
  pack[4] = 2;
  pack[5] = 12;
  Put16(pack, 6, static_cast<uint32_t>(textures.size()));
  std::vector<size_t> at;
  std::vector<std::vector<uint8_t>> images;
  for (const Texture& t : textures) {
    uint8_t nCode;
    uint32_t nBytes;
    if (!FormatOf(t.format, &nCode, &nBytes)) return false;
    size_t nAll = 0;
    for (uint32_t i = 0, w = t.nWidth, h = t.nHeight; i < t.nLevels; ++i, w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1)
      nAll += LevelBytes(t, nBytes, w, h);
    if (t.texels.size() > nAll) return false;
    images.push_back(Image(t, nBytes));
    const uint32_t nTable = t.nLevels <= 1 ? 0 : ((t.nLevels - 1) / 4 + 1) * 16;
    std::vector<uint8_t> e(48 + nTable + 32, 0);
    Put32(e, 0x08, static_cast<uint32_t>(images.back().size()));
    Put16(e, 0x0C, static_cast<uint32_t>(e.size()));
    e[0x11] = static_cast<uint8_t>(t.nLevels);
    e[0x13] = nCode;
    Put16(e, 0x14, t.nWidth);
    Put16(e, 0x16, t.nHeight);
    // Sizes of the levels after the first.
    uint32_t w = t.nWidth, h = t.nHeight;
    for (uint32_t i = 1; i < t.nLevels; ++i) {
      w = w > 1 ? w / 2 : 1;
      h = h > 1 ? h / 2 : 1;
      Put32(e, 48 + 4 * (i - 1), static_cast<uint32_t>(LevelBytes(t, nBytes, w, h)));
    }
    const size_t x = 48 + nTable;
    std::memcpy(e.data() + x, "eXt", 4);
    Put32(e, x + 8, 16);
    std::memcpy(e.data() + x + 16, "GIDX", 4);
    Put32(e, x + 24, t.nId);
    at.push_back(pack.size());
    pack.insert(pack.end(), e.begin(), e.end());
  }
  // Image offsets as if the images followed the entries; the block holds them from its start.
  // Each is a 32-bit word: a block they would pass is refused, not wrapped.
  uint64_t nEnd = pack.size();
  for (const std::vector<uint8_t>& image : images) nEnd += image.size();
  if (nEnd > 0xFFFFFFFFull) return false;
  data.clear();
  for (size_t i = 0; i < textures.size(); ++i) {
    Put32(pack, at[i] + 0x20, static_cast<uint32_t>(pack.size() + data.size() - at[i]));
    data.insert(data.end(), images[i].begin(), images[i].end());
  }
  return true;
}

int WriteQtxrPack(const char* pszPack, const char* pszData, const char* pszDescription) {
  std::ifstream in(pszDescription);
  if (!in) {
    std::fprintf(stderr, "kdfpack: cannot read %s\n", pszDescription);
    return 1;
  }
  std::vector<Texture> textures;
  std::string line;
  int nLine = 0;
  while (std::getline(in, line)) {
    ++nLine;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string id, w, h, format, levels, fill;
    Texture t;
    uint8_t nCode;
    uint32_t nBytes;
    if (!(words >> id >> w >> h >> format >> levels >> fill) || !Number(id, &t.nId) || !Number(w, &t.nWidth) ||
        !Number(h, &t.nHeight) || !Number(levels, &t.nLevels) || !Number(fill, &t.nFill) ||
        !FormatOf(format, &nCode, &nBytes) || t.nWidth == 0 || t.nHeight == 0 || t.nWidth > 4096 ||
        t.nHeight > 4096 || t.nLevels == 0 || t.nLevels > 13 || t.nFill > 255) {
      std::fprintf(stderr, "kdfpack: %s:%d: want 'ID WIDTH HEIGHT FORMAT LEVELS FILL'\n", pszDescription, nLine);
      return 2;
    }
    t.format = format;
    textures.push_back(t);
  }
  std::vector<uint8_t> pack, data;
  if (!BuildQtxrPack(textures, &pack, &data)) return 2;
  if (!WriteFile(pszPack, pack) || !WriteFile(pszData, data)) {
    std::fprintf(stderr, "kdfpack: cannot write %s or %s\n", pszPack, pszData);
    return 1;
  }
  return 0;
}
