// Views of the records of a loaded Qxd20 model block. Every 4-byte slot that the engine fills
// while the model is bound holds a 32-bit handle of a store (texture contexts, shader contexts,
// shader parameters, apply records, snapshot tables), never a pointer; offsets that relocation
// resolves become self-relative (core/RelOffset.h). Blocks are at least 4-byte aligned.
//
// Model block header (48 bytes):
//   +0  "QDXR"
//   +4  mesh count, +6 item count, +8 group count (u16), +10 relocation count (u16)
//   +12 mesh table, +16 item table, +20 group table (block offsets; self-relative once relocated)
//   +24 current mesh, +26 current item, +28 current group (u16), +30 spare
//   +32 relocated flag (u32), +36 snapshot table (handle), +40 snapshot bytes needed, +44 block size (while relocated)
// Mesh slot (16 bytes): material (block offset; self-relative once relocated), resolved apply
//   key, apply record (handle), flag-mask selector.
// Item (16 bytes): u16 at byte 2 = mesh index. Group (8 bytes): u16 at byte 2 = first item.
// Material (32 bytes, then its texture references, then its parameter chain): shader id, bound
//   shader (handle), flags (u16; 0x4000 bound; bits 0, 1, 3 steer the draw order), texture
//   reference count (u16).
// Texture reference (24 bytes): id, bound context (handle), flags (u16 at byte 10; 0x4000 bound).
// Parameter record: QxShaderMaterialParameter of engine/frontend/QxShader.h (next offset from
//   the record, name offset, cached parameter handle at byte 12, values from byte 16).
#pragma once
#include <cstddef>
#include <cstdint>

namespace QX::Model {

struct Qxd20TextureReference {
  uint32_t nId;
  uint32_t nContext;  // texture store handle, 0 unbound
  uint16_t nSpare;
  uint16_t nFlags;
  uint8_t anSpare[12];
};
static_assert(sizeof(Qxd20TextureReference) == 24, "texture references are 24 bytes");

struct Qxd20Material {
  uint32_t nShaderId;
  uint32_t nShader;  // shader store handle, 0 unbound
  uint16_t nFlags;
  uint16_t nTextureCount;
  uint8_t anSpare[20];
  Qxd20TextureReference* References() { return reinterpret_cast<Qxd20TextureReference*>(this + 1); }
};
static_assert(sizeof(Qxd20Material) == 32, "texture references start 32 bytes into a material");

struct Qxd20ModelHeader {
  char acMagic[4];
  uint16_t nMeshCount;
  uint16_t nItemCount;
  uint16_t nGroupCount;
  uint16_t nRelocationCount;
  uint32_t nMeshTable;
  uint32_t nItemTable;
  uint32_t nGroupTable;
  uint16_t nCurrentMesh;
  uint16_t nCurrentItem;
  uint16_t nCurrentGroup;
  uint16_t nSpare;
  uint32_t nRelocated;
  uint32_t nSnapshotTable;
  uint32_t nSnapshotBytes;
  uint32_t nBlockBytes;  // the block's size, kept while relocated
};
static_assert(sizeof(Qxd20ModelHeader) == 48, "model headers are 48 bytes");

struct Qxd20MeshSlot {
  uint32_t nMaterial;
  uint32_t nKey;
  uint32_t nApply;
  uint32_t nMaskSelector;
};
static_assert(sizeof(Qxd20MeshSlot) == 16, "mesh slots are 16 bytes");

struct Qxd20Item {
  uint16_t nSpare;
  uint16_t nMesh;
  uint32_t anSpare[3];
};
static_assert(sizeof(Qxd20Item) == 16, "items are 16 bytes");

struct Qxd20Group {
  uint16_t nSpare;
  uint16_t nFirstItem;
  uint32_t nSpare2;
};
static_assert(sizeof(Qxd20Group) == 8, "groups are 8 bytes");

constexpr uint16_t kQxd20Bound = 0x4000;
constexpr uint32_t kQxd20MaterialHeaderSize = 32;
constexpr uint32_t kQxd20ParameterHeaderSize = 16;

}  // namespace QX::Model
