// Address accessors over a relocated Qxd20 model image and a mesh group table (no state).
#pragma once
#include <cstdint>

namespace QX::Model {
struct Qxd20Header;
struct Qxd20GroupRecord;
struct Qxd20SubmeshRecord;
struct Qxd20TextureReference;
}  // namespace QX::Model

namespace ORV {

struct ModelImage {
  static QX::Model::Qxd20Header* FromData(void* pData);
  // Null when i is not below the group count.
  static QX::Model::Qxd20GroupRecord* GetGroup(QX::Model::Qxd20Header* pImage, int32_t i);
  // No range test; null when the group is not relocated.
  static QX::Model::Qxd20SubmeshRecord* GetSubmesh(QX::Model::Qxd20GroupRecord* pGroup, int32_t i);
  static uint8_t* GetIndexSection(QX::Model::Qxd20Header* pImage);
  static uint8_t* GetSkinSourceSection(QX::Model::Qxd20Header* pImage);
  static uint8_t* GetNamesBlock(QX::Model::Qxd20Header* pImage);
  static bool HasSkinSource(const QX::Model::Qxd20Header* pImage);
  // The pass-0 material (null when none).
  static uint8_t* GetSubmeshMaterial(QX::Model::Qxd20SubmeshRecord* pSubmesh);
  // Null when i is not below the material's texture entry count.
  static QX::Model::Qxd20TextureReference* GetTextureEntry(uint8_t* pMaterial, int32_t i);
};

// A 16-byte header (entry count, second count, entry offset) and 16-byte entries.
struct MeshGroupTable {
  static int16_t GetCount(const uint8_t* pTable);
  static uint8_t* GetEntry(uint8_t* pTable, int32_t i);
  static bool HasKey(const uint8_t* pTable, int32_t i, int32_t nKey);
  static bool HasClass(const uint8_t* pTable, int32_t i, int32_t nMask);
  // Stores the entries' offset (self-relative, from the word at +8) and returns the entries.
  static uint8_t* Attach(uint8_t* pTable);
};

}  // namespace ORV
