/*
 * Lays out zeroed byte arrays by hand and checks that the accessors turn stored counts and sizes
 * into the right addresses. Section starts add up: the descriptor size leads to the index section,
 * index and vertex sizes to the skin source, and the skin size to the names. A group or texture
 * index equal to the stored count yields null.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/model/ModelImage.h"
#include "engine/frontend/Qxd20Image.h"

using namespace QX::Model;
using ORV::MeshGroupTable;
using ORV::ModelImage;

TEST(ModelImageAccessorTest, GroupsAndSections) {
  alignas(16) uint8_t image[256] = {};  // header, two groups, then the sections
  Qxd20Header* h = ModelImage::FromData(image);
  EXPECT_EQ(reinterpret_cast<uint8_t*>(h), image);
  h->nGroupCount = 2;
  h->nDescriptor = 0xFFF00060;  // marks above bit 19 are not part of the size
  h->nIndexSize = 0x10;
  h->nVertexSize = 0x20;
  EXPECT_EQ(ModelImage::GetGroup(h, 1), reinterpret_cast<Qxd20GroupRecord*>(image + 96));
  EXPECT_EQ(ModelImage::GetGroup(h, 2), nullptr);
  EXPECT_EQ(ModelImage::GetIndexSection(h), image + 48 + 0x60);
  EXPECT_EQ(ModelImage::GetSkinSourceSection(h), image + 48 + 0x90);
  EXPECT_FALSE(ModelImage::HasSkinSource(h));
  // With no skin bytes both sections start at 48 + 0x60 + 0x10 + 0x20.
  EXPECT_EQ(ModelImage::GetNamesBlock(h), ModelImage::GetSkinSourceSection(h));
  h->nSkinSize = 8;
  EXPECT_TRUE(ModelImage::HasSkinSource(h));
  EXPECT_EQ(ModelImage::GetNamesBlock(h), image + 48 + 0x98);

  uint8_t material[32 + 2 * 24] = {};
  material[10] = 2;
  EXPECT_EQ(reinterpret_cast<uint8_t*>(ModelImage::GetTextureEntry(material, 1)), material + 56);
  EXPECT_EQ(ModelImage::GetTextureEntry(material, 2), nullptr);
}

TEST(ModelImageAccessorTest, MeshGroupTable) {
  alignas(16) uint8_t table[16 + 2 * 16] = {};
  table[0] = 2;
  const int16_t key = 5, mask = 0x0120;
  std::memcpy(table + 16 + 16 + 2, &key, 2);
  std::memcpy(table + 16 + 16 + 4, &mask, 2);
  EXPECT_EQ(MeshGroupTable::GetCount(table), 2);
  EXPECT_EQ(MeshGroupTable::GetEntry(table, 1), table + 32);
  // Only the low 16 bits of the argument count: 0x10005 matches key 5, and 0x10020 shares bit 0x20
  // with the mask 0x0120.
  EXPECT_TRUE(MeshGroupTable::HasKey(table, 1, 0x10005));
  EXPECT_FALSE(MeshGroupTable::HasKey(table, 0, 0x10005));
  EXPECT_TRUE(MeshGroupTable::HasClass(table, 1, 0x10020));
  EXPECT_FALSE(MeshGroupTable::HasClass(table, 1, 0x10001));
  EXPECT_EQ(MeshGroupTable::Attach(table), table + 16);
  uint32_t stored;
  std::memcpy(&stored, table + 8, 4);
  EXPECT_EQ(stored, 8u);
  EXPECT_EQ(table[12], 0);
}
