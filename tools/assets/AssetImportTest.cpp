// The asset importers: PNG textures into packs (texels back from the encoded levels), OBJ meshes
// into mesh images (the same triangles back, the engine's check passed), height maps into terrain
// blocks (the heights back from the collision height field's ground query), and their refusals of
// bad input, which name the file and line or offset and write nothing.
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AssetFiles.h"
#include "ObjImport.h"
#include "TerrainImport.h"
#include "physics/collision/CollisionHeightField.h"
#include "engine/frontend/Qxd20Image.h"
#include "PngImage.h"
#include "TextureImport.h"

namespace {

namespace fs = std::filesystem;

// A PNG of the pixels (RGBA8, or 16-bit gray when bGray16) written with libpng.
std::vector<uint8_t> MakePng(uint32_t w, uint32_t h, const std::vector<uint8_t>& px, bool bGray16 = false) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep d, png_size_t n) {
        auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        v->insert(v->end(), d, d + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, bGray16 ? 16 : 8, bGray16 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGBA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t row = bGray16 ? w * 2 : w * 4;
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, const_cast<png_bytep>(&px[y * row]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<uint8_t> Pattern(uint32_t w, uint32_t h) {
  std::vector<uint8_t> px(size_t{w} * h * 4);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = &px[(y * w + x) * 4];
      // Two flat colours in 4x4 cells, alpha opaque or clear by cell.
      const bool b = ((x / 4) + (y / 4)) & 1;
      p[0] = b ? 200 : 20;
      p[1] = b ? 40 : 180;
      p[2] = b ? 90 : 60;
      p[3] = b ? 255 : 0;
    }
  return px;
}

// DXT1 or DXT5 texel (x, y) of the first level, RGB 5:6:5 expanded and the alpha.
void DecodeTexel(const std::vector<uint8_t>& t, bool bDxt5, uint32_t w, uint32_t x, uint32_t y, int* rgba) {
  const size_t nBlock = bDxt5 ? 16 : 8;
  const uint8_t* b = &t[((y / 4) * (w / 4) + x / 4) * nBlock];
  const uint32_t i = (y % 4) * 4 + (x % 4);
  if (bDxt5) {
    uint64_t bits = 0;
    for (int k = 0; k < 6; ++k) bits |= uint64_t{b[2 + k]} << (8 * k);
    const int a0 = b[0], a1 = b[1], code = static_cast<int>((bits >> (3 * i)) & 7);
    rgba[3] = code == 0 ? a0 : code == 1 ? a1 : a0 > a1 ? ((8 - code) * a0 + (code - 1) * a1) / 7 : 0;
    b += 8;
  } else {
    rgba[3] = 255;
  }
  const uint16_t c0 = static_cast<uint16_t>(b[0] | b[1] << 8), c1 = static_cast<uint16_t>(b[2] | b[3] << 8);
  const uint32_t idx = (b[4 + i / 4] >> (2 * (i % 4))) & 3;
  auto expand = [](uint16_t c, int* o) {
    o[0] = ((c >> 11) & 31) * 255 / 31;
    o[1] = ((c >> 5) & 63) * 255 / 63;
    o[2] = (c & 31) * 255 / 31;
  };
  int e0[3], e1[3];
  expand(c0, e0);
  expand(c1, e1);
  // DXT1's three-colour mode (first end point not above the second): a midpoint, and code 3 is
  // transparent black, which an opaque texture never takes.
  const bool bFour = bDxt5 || c0 > c1;
  ASSERT_TRUE(bFour || idx != 3) << "an opaque DXT1 texel coded transparent";
  for (int k = 0; k < 3; ++k)
    rgba[k] = idx == 0 ? e0[k]
              : idx == 1 ? e1[k]
              : !bFour   ? (e0[k] + e1[k]) / 2
              : idx == 2 ? (2 * e0[k] + e1[k]) / 3
                         : (e0[k] + 2 * e1[k]) / 3;
}

class AssetImport : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("orv-assets-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
  }
  void TearDown() override { fs::remove_all(m_dir); }
  std::string Write(const std::string& name, const std::vector<uint8_t>& b) {
    const std::string p = (m_dir / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return p;
  }
  std::string Write(const std::string& name, const std::string& s) { return Write(name, std::vector<uint8_t>(s.begin(), s.end())); }
  fs::path m_dir;
};

TEST_F(AssetImport, TexturesComeBackFromEveryFormatWithTheirMips) {
  const std::vector<uint8_t> px = Pattern(16, 8);
  assets::RgbaImage image;
  std::string error;
  const std::vector<uint8_t> png = MakePng(16, 8, px);
  ASSERT_TRUE(assets::ReadPngRgba(png.data(), png.size(), "cells.png", &image, &error)) << error;
  EXPECT_EQ(image.pixels, px);
  for (const char* format : {"A8R8G8B8", "DXT1", "DXT5"}) {
    SCOPED_TRACE(format);
    QtxrTexture t;
    ASSERT_TRUE(assets::EncodeTexture(image, format, 0, "cells.png", &t, &error)) << error;
    // 16x8, 8x4, 4x2, 2x1, 1x1.
    EXPECT_EQ(t.nLevels, 5u);
    const bool bBlocks = std::strcmp(format, "A8R8G8B8") != 0, bDxt5 = std::strcmp(format, "DXT5") == 0;
    const size_t nBlock = bDxt5 ? 16 : 8;
    EXPECT_EQ(t.texels.size(), bBlocks ? (8 + 2 + 1 + 1 + 1) * nBlock : (128 + 32 + 8 + 2 + 1) * 4u);
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 16; ++x) {
        const uint8_t* p = &px[(y * 16 + x) * 4];
        int got[4];
        if (bBlocks) {
          DecodeTexel(t.texels, bDxt5, 16, x, y, got);
        } else {
          const uint8_t* q = &t.texels[(y * 16 + x) * 4];
          got[0] = q[2], got[1] = q[1], got[2] = q[0], got[3] = q[3];
        }
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], p[k], bBlocks ? 8 : 0) << x << "," << y;
        if (!bBlocks || bDxt5) EXPECT_EQ(got[3], p[3]);
      }
    // The second level's texel (0, 0) is the mean of the first level's 2x2 (one cell: flat).
    if (!bBlocks) EXPECT_EQ(t.texels[128 * 4 + 2], 20);
  }
  std::vector<QtxrTexture> list(1);
  ASSERT_TRUE(assets::EncodeTexture(image, "DXT5", 1, "cells.png", &list[0], &error));
  std::vector<uint8_t> pack, data;
  ASSERT_TRUE(BuildQtxrPack(list, &pack, &data));
  ASSERT_GE(data.size(), 128u + 8 * 16);
  EXPECT_EQ(std::memcmp(data.data() + 84, "DXT5", 4), 0);
  EXPECT_EQ(pack[16 + 0x13], 2);  // the format code of DXT5
}

TEST_F(AssetImport, DxtOneBlocksComeCloseByRangeFitAndCloserByClusterFit) {
  // A smooth two-way gradient: no block is flat, every block needs its end points fitted.
  assets::RgbaImage image;
  image.nWidth = image.nHeight = 32;
  for (uint32_t y = 0; y < 32; ++y)
    for (uint32_t x = 0; x < 32; ++x)
      image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 8),
                                               static_cast<uint8_t>(255 - (x + y) * 4), 0});
  double errors[2] = {0, 0};
  int i = 0;
  for (assets::ColourFit fit : {assets::ColourFit::kRange, assets::ColourFit::kCluster}) {
    QtxrTexture t;
    std::string error;
    ASSERT_TRUE(assets::EncodeTexture(image, "DXT1", 1, "ramp.png", &t, &error, fit)) << error;
    ASSERT_EQ(t.texels.size(), 64u * 8);
    for (uint32_t y = 0; y < 32; ++y)
      for (uint32_t x = 0; x < 32; ++x) {
        int got[4];
        DecodeTexel(t.texels, false, 32, x, y, got);
        for (int k = 0; k < 3; ++k) {
          const int d = got[k] - image.pixels[(y * 32 + x) * 4 + k];
          EXPECT_LE(std::abs(d), 24) << x << "," << y;
          errors[i] += d * d;
        }
      }
    ++i;
  }
  EXPECT_LT(errors[1], errors[0]) << "range fit " << errors[0] << ", cluster fit " << errors[1];
}

TEST_F(AssetImport, AListImportsItsFilesAndRefusesBadInputWritingNothing) {
  Write("a.png", MakePng(8, 8, Pattern(8, 8)));
  const std::string pack = (m_dir / "t.qtxr").string(), data = (m_dir / "t.qtxd").string();
  const std::string good = Write("good.txt", "# two textures\n0x100 a.png DXT1\n0x101 a.png A8R8G8B8 1\n");
  ASSERT_EQ(assets::ImportTextures(good.c_str(), pack.c_str(), data.c_str()), 0);
  ASSERT_TRUE(fs::exists(pack) && fs::exists(data));
  fs::remove(pack);
  fs::remove(data);
  // An output folder that is not there: exit 1 (not written), nothing left behind.
  const std::string lost = (m_dir / "missing" / "t.qtxr").string(), lostData = (m_dir / "missing" / "t.qtxd").string();
  EXPECT_EQ(assets::ImportTextures(good.c_str(), lost.c_str(), lostData.c_str()), 1);
  EXPECT_FALSE(fs::exists(m_dir / "missing"));

  std::vector<uint8_t> cut = MakePng(8, 8, Pattern(8, 8));
  cut.resize(cut.size() / 2);
  Write("cut.png", cut);
  std::vector<uint8_t> gray(8 * 8 * 2, 0x40);
  Write("deep.png", MakePng(8, 8, gray, true));
  Write("odd.png", MakePng(6, 8, Pattern(6, 8)));
  Write("text.png", "not a picture");
  // An image whose header says 8192 x 8192: the list's texel bound refuses it before it is decoded.
  std::vector<uint8_t> huge = MakePng(8, 8, Pattern(8, 8));
  huge[16 + 2] = huge[20 + 2] = 0x20;  // big-endian width and height: 0x2000
  huge[16 + 3] = huge[20 + 3] = 0;
  Write("huge.png", huge);
  struct Case {
    const char* list;
    const char* message;
  } cases[] = {
      {"0x100 a.png DXT1\n0x100 a.png DXT1\n", "bad.txt:2: texture id 0x100 given twice"},
      {"0x100 a.png\n", "bad.txt:1: want 'ID FILE FORMAT [LEVELS]'"},
      {"0x100 a.png DXT3\n", "unknown texture format 'DXT3'"},
      {"0x100 a.png DXT1 9\n", "9 levels asked, the image has 4"},
      {"0x100 ../a.png DXT1\n", "bad.txt:1: '../a.png': a file inside the list's folder"},
      {"0x100 missing.png DXT1\n", "missing.png: cannot be read"},
      {"0x100 text.png DXT1\n", "text.png: offset 0: not a PNG file"},
      {"0x100 cut.png DXT1\n", "cut.png: offset "},
      {"0x100 deep.png A8R8G8B8\n", "deep.png: offset "},
      {"0x100 odd.png DXT5\n", "sides must be multiples of 4"},
      {"0x100 a.png DXT1\n0x101 huge.png DXT1\n", "bad.txt:2: the list's images pass 33554432 texels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const std::string bad = Write("bad.txt", c.list);
    std::vector<QtxrTexture> t;
    std::string error;
    std::vector<uint8_t> text(c.list, c.list + std::strlen(c.list));
    EXPECT_FALSE(assets::ReadTextureList(bad, std::string(text.begin(), text.end()), &t, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_NE(assets::ImportTextures(bad.c_str(), pack.c_str(), data.c_str()), 0);
    EXPECT_FALSE(fs::exists(pack) || fs::exists(data));
  }
  // A list holds at most 4096 textures: the 4097th line is refused.
  std::string many;
  for (uint32_t i = 0; i <= 4096; ++i) many += "0x" + std::to_string(1000000 + i) + " a.png DXT1\n";
  std::vector<QtxrTexture> t;
  std::string error;
  EXPECT_FALSE(assets::ReadTextureList(Write("many.txt", many), many, &t, &error));
  EXPECT_NE(error.find("many.txt:4097: more than 4096 textures"), std::string::npos) << error;
}

TEST_F(AssetImport, AGrayHeightMapKeepsItsSixteenBits) {
  std::vector<uint8_t> px(4 * 2 * 2);
  for (size_t i = 0; i < 8; ++i) {
    const uint16_t v = static_cast<uint16_t>(i * 9000 + 7);
    px[2 * i] = static_cast<uint8_t>(v >> 8);  // PNG samples are big-endian
    px[2 * i + 1] = static_cast<uint8_t>(v);
  }
  const std::vector<uint8_t> png = MakePng(4, 2, px, true);
  assets::Gray16Image g;
  std::string error;
  ASSERT_TRUE(assets::ReadPngGray16(png.data(), png.size(), "h.png", &g, &error)) << error;
  ASSERT_EQ(g.samples.size(), 8u);
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(g.samples[i], i * 9000 + 7);
  const std::vector<uint8_t> rgba = MakePng(4, 2, Pattern(4, 2));
  EXPECT_FALSE(assets::ReadPngGray16(rgba.data(), rgba.size(), "c.png", &g, &error));
  EXPECT_NE(error.find("c.png: offset "), std::string::npos) << error;
  EXPECT_NE(error.find("16-bit grayscale"), std::string::npos) << error;
}

}  // namespace

namespace {

const char* const kCube = R"(# a unit cube, one material
v -1 -1 -1
v 1 -1 -1
v 1 1 -1
v -1 1 -1
v -1 -1 1
v 1 -1 1
v 1 1 1
v -1 1 1
vt 0 0
vt 1 0
vt 1 1
vt 0 1
vn 0 0 -1
vn 0 0 1
vn -1 0 0
vn 1 0 0
vn 0 -1 0
vn 0 1 0
usemtl hull
f 1/1/1 4/4/1 3/3/1 2/2/1
f 5/1/2 6/2/2 7/3/2 8/4/2
f 1/1/3 5/2/3 8/3/3 4/4/3
f 2/1/4 3/4/4 7/3/4 6/2/4
f 1/1/5 2/2/5 6/3/5 5/4/5
f 4/1/6 8/4/6 7/3/6 3/2/6
)";

// The triangles of a parsed mesh as corner vertices, one list a submesh.
std::vector<std::vector<assets::ObjVertex>> Corners(const assets::ObjMesh& m) {
  std::vector<std::vector<assets::ObjVertex>> out;
  for (const assets::ObjSubmesh& s : m.submeshes) {
    out.emplace_back();
    for (uint32_t v : s.triangles) out.back().push_back(m.vertices[v]);
  }
  return out;
}

void ExpectSameCorners(const std::vector<std::vector<assets::ObjVertex>>& a,
                       const std::vector<std::vector<assets::ObjVertex>>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t s = 0; s < a.size(); ++s) {
    ASSERT_EQ(a[s].size(), b[s].size()) << "submesh " << s;
    for (size_t i = 0; i < a[s].size(); ++i) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(a[s][i].afPosition[k], b[s][i].afPosition[k]);
      // Normals go through half floats.
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[s][i].afNormal[k], b[s][i].afNormal[k], 1e-3f);
      for (int k = 0; k < 2; ++k) EXPECT_EQ(a[s][i].afUv[k], b[s][i].afUv[k]);
    }
  }
}

// The engine's own check of a mesh image in file form (the loader refuses what it fails).
bool EngineAccepts(std::vector<uint8_t> image) {
  QX::Model::Qxd20Sizes z{};
  if (!QX::Model::ReadQxd20Sizes(image.data(), image.size(), &z)) return false;
  const QX::Model::Qxd20Block b{image.data(), image.size(), image.size() - z.nNames, z.nNames,
                                z.nIndex, z.nVertex, z.nSkin};
  return QX::Model::CheckQxd20(b) == 0;
}

TEST(ObjImport, ACubeComesBackAsTheSameTriangles) {
  assets::ObjMesh m;
  std::string error;
  ASSERT_TRUE(assets::ParseObj("cube.obj", kCube, &m, &error)) << error;
  ASSERT_EQ(m.submeshes.size(), 1u);
  EXPECT_EQ(m.submeshes[0].triangles.size(), 36u);  // six quads as fans
  EXPECT_EQ(m.vertices.size(), 24u);                 // a corner a face: its own normal
  std::vector<uint8_t> image;
  ASSERT_TRUE(assets::WriteMeshImage(m, "cube", 0x10000010u, {{"hull", 0x21000001u}}, &image, &error)) << error;
  EXPECT_TRUE(EngineAccepts(image));
  std::vector<std::vector<assets::ObjVertex>> back;
  ASSERT_TRUE(assets::ReadMeshImage(image, &back, &error)) << error;
  ExpectSameCorners(Corners(m), back);
}

TEST(ObjImport, TwoMaterialsAreTwoSubmeshesWithTheirTexturesAndPoints) {
  const std::string obj = std::string(kCube) +
                          "g roof\nusemtl glass\nv 0 2 0\nf 4/1/6 8/2/6 9/3/6\nf -1 -6 -2\n"
                          "g point_gun\np 9\n";
  assets::ObjMesh m;
  std::string error;
  ASSERT_TRUE(assets::ParseObj("two.obj", obj, &m, &error)) << error;
  ASSERT_EQ(m.submeshes.size(), 2u);
  EXPECT_EQ(m.submeshes[1].material, "glass");
  EXPECT_EQ(m.submeshes[1].triangles.size(), 6u);
  ASSERT_EQ(m.points.count("gun"), 1u);
  EXPECT_EQ(m.points["gun"], (std::vector<float>{0, 2, 0}));
  std::vector<uint8_t> image;
  ASSERT_TRUE(assets::WriteMeshImage(m, "two", 0x10000010u, {{"hull", 0x21000001u}, {"glass", 0x21000002u}}, &image,
                                     &error));
  EXPECT_TRUE(EngineAccepts(image));
  std::vector<std::vector<assets::ObjVertex>> back;
  ASSERT_TRUE(assets::ReadMeshImage(image, &back, &error)) << error;
  ExpectSameCorners(Corners(m), back);
  // A material the description does not name a texture for has none; the image still passes.
  ASSERT_TRUE(assets::WriteMeshImage(m, "two", 0x10000010u, {}, &image, &error));
  EXPECT_TRUE(EngineAccepts(image));
}

// Twice the signed area of a triangle seen from +z.
float TurnZ(const assets::ObjVertex& a, const assets::ObjVertex& b, const assets::ObjVertex& c) {
  return (b.afPosition[0] - a.afPosition[0]) * (c.afPosition[1] - a.afPosition[1]) -
         (b.afPosition[1] - a.afPosition[1]) * (c.afPosition[0] - a.afPosition[0]);
}

TEST(ObjImport, AConcaveFaceIsCutIntoTrianglesOfItsOwnTurnInsideItsOutline) {
  // A dart seen from +z, counter-clockwise, its second corner turned in: a fan from the first
  // corner would lay a triangle outside the outline, turned the other way. Its points go on
  // on continued lines.
  const char* obj = "v 0 0 0\nv 2 1 0\nv 4 0 0\nv 2 3 0\nf 1 2 \\\n 3 4\n";
  assets::ObjMesh m;
  std::string error;
  ASSERT_TRUE(assets::ParseObj("dart.obj", obj, &m, &error)) << error;
  ASSERT_EQ(m.submeshes.size(), 1u);
  const std::vector<uint32_t>& t = m.submeshes[0].triangles;
  ASSERT_EQ(t.size(), 6u);
  float area = 0.0f;
  for (size_t i = 0; i < t.size(); i += 3) {
    const float z = TurnZ(m.vertices[t[i]], m.vertices[t[i + 1]], m.vertices[t[i + 2]]);
    EXPECT_GT(z, 0.0f) << "triangle " << i / 3 << " turned the other way";
    area += z / 2;
  }
  EXPECT_FLOAT_EQ(area, 4.0f);  // the dart's own area: nothing outside it
  // No normals given: the face's own, up from its turn.
  for (const assets::ObjVertex& v : m.vertices) EXPECT_EQ(v.afNormal[2], 1.0f);
}

TEST(ObjImport, CoordinatesTurnToTheImagesRowsAndNormalsAreUnitOrMadeFromTheFaces) {
  // v counts up from the image's lower edge: v = 0.1 is near its last row. "vt u" alone is v = 0.
  // A given normal is made unit length; faces without normals take their own (smoothing off) or
  // the mean of their group's faces at the shared corner.
  const char* obj =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
      "vt 0.25 0.1\nvt 0.5\nvn 0 0 100000\n"
      "f 1/1/1 2/2/1 3/1/1\n"
      "s 1\nf 1 4 3\nf 1 2 4\n"
      "s off\nf 2 3 4\n";
  assets::ObjMesh m;
  std::string error;
  ASSERT_TRUE(assets::ParseObj("turn.obj", obj, &m, &error)) << error;
  const std::vector<uint32_t>& t = m.submeshes.at(0).triangles;
  ASSERT_EQ(t.size(), 12u);
  EXPECT_FLOAT_EQ(m.vertices[t[0]].afUv[0], 0.25f);
  EXPECT_FLOAT_EQ(m.vertices[t[0]].afUv[1], 0.9f);
  EXPECT_FLOAT_EQ(m.vertices[t[1]].afUv[0], 0.5f);
  EXPECT_FLOAT_EQ(m.vertices[t[1]].afUv[1], 1.0f);
  EXPECT_EQ(m.vertices[t[0]].afNormal[2], 1.0f);
  // Faces 2 and 3 share corner 1 in group 1: -x and -y faces, their mean at 45 degrees.
  const float r = std::sqrt(0.5f);
  EXPECT_NEAR(m.vertices[t[3]].afNormal[0], -r, 1e-6f);
  EXPECT_NEAR(m.vertices[t[3]].afNormal[1], -r, 1e-6f);
  EXPECT_EQ(t[3], t[6]);
  // Corner 3 is on face 2 alone: its normal is that face's (-x).
  EXPECT_NEAR(m.vertices[t[5]].afNormal[0], -1.0f, 1e-6f);
  // The last face is flat: its own normal along (1, 1, 1).
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.vertices[t[9]].afNormal[k], 1 / std::sqrt(3.0f), 1e-6f);
  std::vector<uint8_t> image;
  ASSERT_TRUE(assets::WriteMeshImage(m, "turn", 0x10000010u, {}, &image, &error)) << error;
  EXPECT_TRUE(EngineAccepts(image));
}

TEST(ObjImport, BadInputIsRefusedWithItsLine) {
  struct Case {
    const char* obj;
    const char* message;
  } cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "bad.obj:4: face index 4 is past the vertex list"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n", "bad.obj:4: face index -4 is past the vertex list"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/2 2 3\n", "bad.obj:4: texture coordinate index 2 is past its list"},
      {"v 0 0 0\nv 1 nan 0\n", "bad.obj:2: 'nan' is not a finite number"},
      {"v 0 0 inf\n", "bad.obj:1: 'inf' is not a finite number"},
      {"v 0 0 1e9\n", "bad.obj:1: '1e9' is not a finite number"},
      {"v 0 0\n", "bad.obj:1: want 'v x y z'"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: a face has at least three corners"},
      {"v 0 0 0\nf 1 1 0\n", "bad.obj:2: face index 0 is past the vertex list"},
      {"v 0 0 0\np 1\n", "bad.obj:2: a point belongs to a group 'point_NAME'"},
      {"bogus 1 2\n", "bad.obj:1: unknown element 'bogus'"},
      {"v 0 0 0\n", "bad.obj: no face"},
      {"v 0 0 0x10\n", "bad.obj:1: '0x10' is not a finite number"},
      {"v 0 0 0\nvn 0 0 0\n", "bad.obj:2: a normal of length 0"},
      {"vt 0.5 0.5 0.5 0.5\n", "bad.obj:1: want 'vt u [v [w]]'"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2 3\n", "bad.obj:4: normal index 1 is past its list"},
      {"s smooth\n", "bad.obj:1: want 's GROUP'"},
      // A bow tie: its edges cross, so no cut keeps it the shape it was drawn as.
      {"v 0 0 0\nv 2 2 0\nv 2 0 0\n# comment\nv 0 1 0\nf 1 2 \\\n3 4\n", "bad.obj:6: the face crosses itself"},
      // A triangle with a corner twice covers nothing and is left out.
      {"v 0 0 0\nv 1 0 0\nf 1 1 2\n", "bad.obj: no face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.obj);
    assets::ObjMesh m;
    std::string error;
    EXPECT_FALSE(assets::ParseObj("bad.obj", c.obj, &m, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_TRUE(m.vertices.empty() && m.submeshes.empty());
  }
  std::string many;
  for (int i = 0; i < 17; ++i) many += "v 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl m" + std::to_string(i) + "\nf -1 -2 -3\n";
  assets::ObjMesh m;
  std::string error;
  EXPECT_FALSE(assets::ParseObj("many.obj", many, &m, &error));
  EXPECT_NE(error.find("many.obj:85: more than 16 materials"), std::string::npos) << error;
}

}  // namespace

namespace {

class TerrainImport : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("orv-terrain-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    // A 2 x 2 block height map of known heights (units of 0.5 m): 129 samples a side.
    std::vector<uint8_t> px(129 * 129 * 2);
    for (uint32_t y = 0; y < 129; ++y)
      for (uint32_t x = 0; x < 129; ++x) {
        const uint16_t v = static_cast<uint16_t>(x * 3 + y * 7);
        px[(y * 129 + x) * 2] = static_cast<uint8_t>(v >> 8);
        px[(y * 129 + x) * 2 + 1] = static_cast<uint8_t>(v);
      }
    Save("h.png", MakePng(129, 129, px, true));
    // The colour map: the west half green, the east half sand.
    std::vector<uint8_t> c(16 * 16 * 4);
    for (uint32_t i = 0; i < 256; ++i) {
      const bool bEast = i % 16 >= 8;
      c[4 * i] = bEast ? 190 : 70, c[4 * i + 1] = bEast ? 175 : 120, c[4 * i + 2] = bEast ? 120 : 50, c[4 * i + 3] = 255;
    }
    Save("c.png", MakePng(16, 16, c));
    Save("a.png", MakePng(assets::kAtlasWidth, assets::kAtlasHeight,
                          std::vector<uint8_t>(size_t{assets::kAtlasWidth} * assets::kAtlasHeight * 4, 128)));
  }
  void TearDown() override { fs::remove_all(m_dir); }
  void Save(const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream((m_dir / name).string(), std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  std::string Description() const { return (m_dir / "terrain.txt").string(); }
  fs::path m_dir;
  const std::string m_good =
      "heights h.png\ncolours c.png\natlas a.png\nscale 0.5\norigin 7 7\nclass 2 190 175 120\n"
      "class 3 70 120 50\noutside 0\ntexture 0x22000001\n";
};

TEST_F(TerrainImport, TheHeightMapsKnownHeightsComeBackFromTheCollisionField) {
  assets::TerrainItems t;
  std::string error;
  ASSERT_TRUE(assets::ImportTerrain(Description(), m_good, &t, &error)) << error;
  ASSERT_EQ(t.heightIndex.size(), 256u);
  EXPECT_EQ(t.heightIndex[7 * 16 + 7], 1);   // the north-west block (the image's first)
  EXPECT_EQ(t.heightIndex[8 * 16 + 8], 4);   // the south-east block
  EXPECT_EQ(t.heightIndex[0], 0);            // the flat ground outside
  EXPECT_EQ(t.heights.size(), 5u * 65 * 65 * 4 + 4);
  EXPECT_FLOAT_EQ(t.fHighest, (128 * 3 + 128 * 7) * 0.5f);
  // Tiles: the west half's tiles take cell 3 (grass), the east half's cell 2 (sand).
  EXPECT_EQ(t.tiles[(1 * 64 + 0) * 2], 3);
  EXPECT_EQ(t.tiles[(2 * 64 + 7) * 2], 2);
  EXPECT_EQ(t.tiles[0], 0);
  EXPECT_EQ(t.atlas.nId, 0x22000001u);
  EXPECT_EQ(t.atlas.format, "DXT1");
  EXPECT_EQ(t.atlas.nLevels, assets::kAtlasLevels);

  COrv7CollisionHeightField& field = COrv7CollisionHeightField::GetGlobal();
  field.Build(t.heightIndex.data(), reinterpret_cast<const float*>(t.heights.data()),
              static_cast<uint32_t>(t.heights.size() - 4), 2);
  // Sample (x, y) of the PNG (its first row north, the smallest z; its first column west, the
  // smallest x) lies at world x = -8192 + 128 x, z = -8192 + 128 y; between samples the field
  // interpolates.
  struct Probe {
    uint32_t x, y;
  } probes[] = {{0, 0}, {127, 1}, {64, 64}, {5, 100}, {126, 127}, {70, 33}};
  for (const Probe& p : probes) {
    const zylib::Vector4 at{-8192.0f + 128.0f * p.x, 5000.0f, -8192.0f + 128.0f * p.y, 1.0f};
    EXPECT_FLOAT_EQ(GetGroundHeightAt(at), (p.x * 3 + p.y * 7) * 0.5f) << p.x << ", " << p.y;
  }
  const zylib::Vector4 mid{-8192.0f + 128.0f * 10.5f, 5000.0f, -8192.0f + 128.0f * 28.0f, 1.0f};
  EXPECT_FLOAT_EQ(GetGroundHeightAt(mid), (10.5f * 3 + 28 * 7) * 0.5f);
  // Outside the map the flat block answers 0.
  EXPECT_FLOAT_EQ(GetGroundHeightAt({30000.0f, 5000.0f, 30000.0f, 1.0f}), 0.0f);
  field.Release();

  // The whole import writes the six items.
  Save("terrain.txt", std::vector<uint8_t>(m_good.begin(), m_good.end()));
  const std::string prefix = (m_dir / "out").string();
  ASSERT_EQ(assets::ImportTerrainFiles(Description().c_str(), prefix.c_str()), 0);
  for (const char* s : {"_height_index", "_heights", "_tile_index", "_tiles", "_atlas.qtxr", "_atlas.qtxd"})
    EXPECT_TRUE(fs::exists(prefix + s)) << s;
}

TEST_F(TerrainImport, AMapPaintedNorthUpHasItsMarkedHillNorthEast) {
  // Painted as an image editor shows it, north up: a hill of 1000 m (2000 units) at sample
  // (96, 32), the upper right quadrant, and sand under it on the colour map, grass elsewhere.
  std::vector<uint8_t> px(129 * 129 * 2, 0);
  px[(32 * 129 + 96) * 2] = 2000 >> 8;
  px[(32 * 129 + 96) * 2 + 1] = 2000 & 0xFF;
  Save("hill.png", MakePng(129, 129, px, true));
  std::vector<uint8_t> c(16 * 16 * 4);
  for (uint32_t i = 0; i < 256; ++i) {
    const bool bHill = i == 4 * 16 + 12;
    c[4 * i] = bHill ? 190 : 70, c[4 * i + 1] = bHill ? 175 : 120, c[4 * i + 2] = bHill ? 120 : 50, c[4 * i + 3] = 255;
  }
  Save("hill_c.png", MakePng(16, 16, c));
  std::string text = m_good + "radar 0 0 16384\n";
  text.replace(0, text.find("atlas"), "heights hill.png\ncolours hill_c.png\n");
  assets::TerrainItems t;
  std::string error;
  ASSERT_TRUE(assets::ImportTerrain(Description(), text, &t, &error)) << error;
  COrv7CollisionHeightField& field = COrv7CollisionHeightField::GetGlobal();
  field.Build(t.heightIndex.data(), reinterpret_cast<const float*>(t.heights.data()),
              static_cast<uint32_t>(t.heights.size() - 4), 2);
  // North is -z, east +x: the hill stands at x = 4096, z = -4096, and nothing at its mirror
  // images across either axis.
  EXPECT_FLOAT_EQ(GetGroundHeightAt({4096.0f, 5000.0f, -4096.0f, 1.0f}), 1000.0f);
  EXPECT_FLOAT_EQ(GetGroundHeightAt({4096.0f, 5000.0f, 4096.0f, 1.0f}), 0.0f);
  EXPECT_FLOAT_EQ(GetGroundHeightAt({-4096.0f, 5000.0f, -4096.0f, 1.0f}), 0.0f);
  field.Release();
  // Its tile (x 4096 to 5120 m, z -4096 to -3072 m: the north-east block's tile 4 of row 4) is sand.
  EXPECT_EQ(t.tiles[(2 * 64 + 4 * 8 + 4) * 2], 2);
  EXPECT_EQ(t.tiles[(4 * 64 + 4 * 8 + 4) * 2], 3);
  // The radar's map over the whole map (64 m a texel, its first row north, its first column
  // west): the sand under the hill in the upper right quadrant, lit by the height, grass at its
  // mirror images.
  ASSERT_TRUE(t.bRadar);
  EXPECT_EQ(t.radar.nId, 0x22000002u);
  ASSERT_EQ(t.radar.nWidth, 256u);
  ASSERT_EQ(t.radar.format, "DXT1");
  int hill[4], south[4], west[4];
  DecodeTexel(t.radar.texels, false, 256, 200, 72, hill);
  DecodeTexel(t.radar.texels, false, 256, 200, 184, south);
  DecodeTexel(t.radar.texels, false, 256, 56, 72, west);
  EXPECT_GT(hill[0], 120);
  EXPECT_GT(hill[0], hill[1]);
  for (const int* g : {south, west}) {
    EXPECT_GT(g[1], g[0]);
    EXPECT_LT(g[0], 80);
  }
  // The whole import writes the radar's pack and image block beside the other items.
  Save("terrain.txt", std::vector<uint8_t>(text.begin(), text.end()));
  const std::string prefix = (m_dir / "out").string();
  ASSERT_EQ(assets::ImportTerrainFiles(Description().c_str(), prefix.c_str()), 0);
  for (const char* s : {"_heights", "_radar.qtxr", "_radar.qtxd"}) EXPECT_TRUE(fs::exists(prefix + s)) << s;
}

TEST_F(TerrainImport, BadInputIsRefusedWithItsFileAndLineAndWritesNothing) {
  Save("rgb.png", MakePng(129, 129, std::vector<uint8_t>(129 * 129 * 4, 9)));
  Save("odd.png", MakePng(100, 100, std::vector<uint8_t>(100 * 100 * 2, 0), true));
  Save("small.png", MakePng(64, 64, std::vector<uint8_t>(64 * 64 * 4, 9)));
  struct Case {
    std::string text;
    const char* message;
  } cases[] = {
      {"heights h.png\n", "terrain.txt: no 'colours FILE' line"},
      {"heights ../h.png\n", "terrain.txt:1: want 'heights FILE'"},
      {"scale -1\n", "terrain.txt:1: want 'scale METRES'"},
      {"scale nan\n", "terrain.txt:1: want 'scale METRES'"},
      {"origin 7 16\n", "terrain.txt:1: want 'origin X Z'"},
      {"class 7 0 0 0\n", "terrain.txt:1: want 'class CELL R G B'"},
      {"wrong 1\n", "terrain.txt:1: unknown key 'wrong'"},
      {std::string("heights rgb.png\n") + m_good.substr(m_good.find('\n') + 1), "rgb.png: offset "},
      {std::string("heights odd.png\n") + m_good.substr(m_good.find('\n') + 1), "odd.png: a height map is square, 64 n + 1"},
      {std::string("heights missing.png\n") + m_good.substr(m_good.find('\n') + 1), "missing.png: cannot be read"},
      {m_good + "origin 15 15\n", "h.png: 2 blocks a side from the origin pass the 16 x 16 grid"},
      {m_good + "atlas small.png\n", "small.png: an atlas is 3696 x 528"},
      {"radar 0 0 999\n", "terrain.txt:1: want 'radar X Z SIZE'"},
      {"radar 200000 0 60000\n", "terrain.txt:1: want 'radar X Z SIZE'"},
      {"radar 0 0\n", "terrain.txt:1: want 'radar X Z SIZE'"},
      {m_good + "radar 0 0 60000\ntexture 0xFFFFFFFF\n", "terrain.txt: the radar map takes the texture id after"},
  };
  const std::string prefix = (m_dir / "out").string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    assets::TerrainItems t;
    std::string error;
    EXPECT_FALSE(assets::ImportTerrain(Description(), c.text, &t, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    Save("terrain.txt", std::vector<uint8_t>(c.text.begin(), c.text.end()));
    EXPECT_NE(assets::ImportTerrainFiles(Description().c_str(), prefix.c_str()), 0);
    EXPECT_FALSE(fs::exists(prefix + "_heights"));
  }
}

}  // namespace
