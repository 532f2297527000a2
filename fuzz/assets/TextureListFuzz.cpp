// Input: a texture list's text, read beside two small PNG files of its folder (one 8 x 8, one
// 4 x 4 with alpha). A refusal names the list, and its line when a line is at fault; an accepted
// list makes a pack whose textures are the list's lines, in order, each with its id once.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "QtxrTool.h"
#include "TextureImport.h"

namespace {

// A PNG of w x h RGBA texels (stored, no compression: zlib's stored blocks need no deflate).
std::vector<uint8_t> StoredPng(uint32_t w, uint32_t h) {
  auto crc = [](const uint8_t* p, size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
      c ^= p[i];
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
  };
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  auto be = [](std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    be(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    be(out, crc(body.data(), body.size()));
  };
  std::vector<uint8_t> ihdr;
  be(ihdr, w);
  be(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  chunk("IHDR", ihdr);
  std::vector<uint8_t> raw;
  for (uint32_t y = 0; y < h; ++y) {
    raw.push_back(0);
    for (uint32_t x = 0; x < w; ++x) raw.insert(raw.end(), {uint8_t(x * 30), uint8_t(y * 30), 90, uint8_t(x * 60)});
  }
  uint32_t a = 1, b = 0;
  for (uint8_t v : raw) a = (a + v) % 65521, b = (b + a) % 65521;
  std::vector<uint8_t> z = {0x78, 0x01, 1};
  z.push_back(static_cast<uint8_t>(raw.size()));
  z.push_back(static_cast<uint8_t>(raw.size() >> 8));
  z.push_back(static_cast<uint8_t>(~raw.size()));
  z.push_back(static_cast<uint8_t>(~raw.size() >> 8));
  z.insert(z.end(), raw.begin(), raw.end());
  be(z, (b << 16) | a);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

std::string Folder() {
  static const std::string dir = [] {
    const std::filesystem::path d = std::filesystem::temp_directory_path() / ("orv-fuzz-textures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    for (auto [name, side] : {std::pair{"a.png", 8u}, std::pair{"b.png", 4u}}) {
      const std::vector<uint8_t> png = StoredPng(side, side);
      std::ofstream((d / name).string(), std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }
    return d.string();
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;  // a few dozen lines: each names a small image
  const std::string list = Folder() + "/in.textures.txt";
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<QtxrTexture> textures;
  std::vector<int> lines;
  std::string error;
  if (!assets::ReadTextureList(list, text, &textures, &error, &lines)) {
    if (error.rfind(list + ":", 0) != 0 && error.rfind(Folder() + "/", 0) != 0) std::abort();
    return 0;
  }
  if (lines.size() != textures.size()) std::abort();
  std::set<uint32_t> ids;
  for (size_t i = 0; i < textures.size(); ++i) {
    if (!ids.insert(textures[i].nId).second) std::abort();
    if (i && lines[i] <= lines[i - 1]) std::abort();
  }
  std::vector<uint8_t> pack, images;
  if (!BuildQtxrPack(textures, &pack, &images)) std::abort();
  return 0;
}
