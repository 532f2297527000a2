// The QTXR walker: entry walks, level tables, extension blocks and images are checked against
// the sizes given before anything is handed out.
#include <gtest/gtest.h>

#include "engine/system/QtxrBuilder.h"
#include "engine/system/QtxrPack.h"

namespace {

using namespace qtxrtest;
using QX::Texture::QtxrEntry;
using QX::Texture::QtxrWalker;

int32_t Walk(const std::vector<uint8_t>& p, size_t n, std::vector<QtxrEntry>* pOut = nullptr) {
  QtxrWalker w;
  if (int32_t r = w.Begin(p.data(), n); r != 0) return r;
  QtxrEntry e;
  int32_t r;
  while ((r = w.Next(&e)) == 1)
    if (pOut) pOut->push_back(e);
  return r;
}

TEST(QtxrPack, LevelTableAndCubeBlockPlaceTheExtensionBlock) {
  EXPECT_EQ(QX::Texture::QtxrLevelTableSize(1), 0u);
  EXPECT_EQ(QX::Texture::QtxrLevelTableSize(4), 16u);
  EXPECT_EQ(QX::Texture::QtxrLevelTableSize(5), 32u);
  std::vector<Entry> e(3);
  e[0].nLevels = 6;
  e[0].nId = 0x10000010;
  e[1].bCube = true;
  e[1].nId = 0x10000011;
  e[2].nLevels = 9;
  e[2].bCube = true;
  e[2].nId = 0x10000012;
  const std::vector<uint8_t> p = MakePackKind1(e);
  std::vector<QtxrEntry> out;
  ASSERT_EQ(Walk(p, p.size(), &out), 0);
  ASSERT_EQ(out.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(out[i].bHasId);
    EXPECT_EQ(out[i].nId, 0x10000010u + i);
    EXPECT_EQ(out[i].pImage, out[i].pEntry + out[i].nHeaderSize);
  }
  EXPECT_TRUE(out[1].bCube);
}

TEST(QtxrPack, EveryCountAndOffsetIsChecked) {
  std::vector<Entry> e(2);
  const std::vector<uint8_t> good = MakePackKind1(e);
  const size_t nSecond = 16 + Get32(good, 16);
  const size_t nExt = 16 + 48;  // one level, no cube block
  struct Case {
    const char* pszWhat;
    size_t nAt;
    uint32_t nValue;
    int nBytes;
  };
  const Case kCases[] = {
      {"entry size walks past the pack", 16, 0x7FFFFFF0, 4},
      {"entry size below a head", 16, 40, 4},
      {"header size below a head", 16 + 0x0C, 47, 2},
      {"header size past the pack", nSecond + 0x0C, 0xFFFF, 2},
      {"extension record count past the header", nExt + 8, 0x100, 4},
      {"image size past the pack", nSecond + 0x08, 0x10000, 4},
      {"level table pushes the extension block out", 16 + 0x11, 200, 1},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> p = good;
    if (c.nBytes == 1) p[c.nAt] = static_cast<uint8_t>(c.nValue);
    else if (c.nBytes == 2) Put16(p, c.nAt, c.nValue);
    else Put32(p, c.nAt, c.nValue);
    EXPECT_EQ(Walk(p, p.size()), -3) << c.pszWhat;
  }
  EXPECT_EQ(Walk(good, 15), -2);
  EXPECT_EQ(Walk(good, 16 + 47), -3);
  std::vector<uint8_t> magic = good;
  magic[0] = 'X';
  EXPECT_EQ(Walk(magic, magic.size()), -2);
  // Only the first count entries are walked; a missing block is no id, not an error.
  std::vector<uint8_t> noExt = good;
  noExt[nExt] = 'x';
  std::vector<QtxrEntry> out;
  EXPECT_EQ(Walk(noExt, noExt.size(), &out), 0);
  EXPECT_FALSE(out[0].bHasId);
}

TEST(QtxrPack, ImagesOutsideBothBlocksAreRefused) {
  std::vector<Entry> e(2);
  std::vector<uint8_t> data;
  const std::vector<uint8_t> p = MakePackKind2(e, 12, &data);
  QtxrWalker w;
  ASSERT_EQ(w.Begin(p.data(), p.size(), data.data(), data.size()), 0);
  QtxrEntry entry;
  EXPECT_EQ(w.Next(&entry), -3);  // offsets still point behind the pack
  EXPECT_EQ(w.Next(&entry), 0);   // the walk stopped
  // Relocated against the block (behind the pack, as package items lie), every image is inside it.
  std::vector<uint8_t> both = p;
  both.insert(both.end(), data.begin(), data.end());
  uint8_t* q = both.data();
  uint8_t* d = both.data() + p.size();
  ASSERT_EQ(QX::Texture::QtxrRelocate(q, p.size(), d, data.size()), 1);
  EXPECT_EQ(QX::Texture::QtxrCheck(q, p.size(), d, data.size()), 0);
  EXPECT_EQ(QX::Texture::QtxrCheck(q, p.size(), d, data.size() - 1), -3);
  // A block in front of the pack would need negative offsets: refused, nothing changed.
  std::vector<uint8_t> front = data;
  front.insert(front.end(), p.begin(), p.end());
  const std::vector<uint8_t> before = front;
  EXPECT_EQ(QX::Texture::QtxrRelocate(front.data() + data.size(), p.size(), front.data(), data.size()), 0);
  EXPECT_EQ(front, before);
}

}  // namespace
