// Model images as loaded: the version probe, the Qxd20 records, their check, relocation and
// unlink in place, and the triangles of an index strip. Relocated offsets are self-relative
// (core/RelOffset.h); the run-time slots of materials, texture entries and properties hold
// 32-bit store handles (engine/frontend/Qxd20Records.h, engine/frontend/ModelBinding.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "win32/types.h"

namespace QX::Model {

constexpr uint32_t kQxd10Magic = 0x51585033u;  // 'QXP3' as a little-endian word: "3PXQ" in file order
constexpr uint32_t kQxd20Version = 0x0200;
constexpr uint32_t kGidxSize = 16;
constexpr uint32_t kQxd20HeaderSize = 48;
constexpr uint16_t kQxd20GroupRelocated = 0x8000;
constexpr uint16_t kQxd20SubmeshRelocated = 0x8000;
constexpr uint8_t kQxd20PropertyRelocated = 0x80;

// The version of the model data (0: not a model) read within nBytes.
uint32_t ProbeModelVersion(const void* pData, size_t nBytes);
// The id a GIDX block carries; false when the data is no GIDX block.
bool ReadGidxId(const void* pData, size_t nBytes, uint32_t* pId);

struct Qxd20Header {
  char acMagic[4];
  uint32_t nTotalSize;
  uint8_t nMajor;
  uint8_t nMinor;
  uint16_t nGroupCount;
  uint16_t nFirstBone;
  uint16_t nLastBone;
  uint32_t nDescriptor;  // bits 0-19 size, 20-31 keep-relocated marks
  uint32_t nIndexSize;
  uint32_t nVertexSize;
  uint32_t nSkinSize;
  float afSphere[4];
  uint32_t DescriptorSize() const { return nDescriptor & 0xFFFFFu; }
};
static_assert(sizeof(Qxd20Header) == 48, "Qxd20 headers are 48 bytes");

struct Qxd20GroupRecord {
  float afSphere[4];
  float afSortCentre[3];
  float fSortBias;
  uint32_t nName;  // names-block offset; self-relative once relocated
  uint16_t nSpare;
  uint16_t nFlags;
  uint16_t nBone;
  uint16_t nSubmeshCount;
  uint32_t nSubmeshes;  // image offset; self-relative once relocated
};
static_assert(sizeof(Qxd20GroupRecord) == 48, "Qxd20 group records are 48 bytes");

struct Qxd20SubmeshRecord {
  uint32_t nIndexOffset;
  uint32_t nVertexOffset;
  uint32_t nSkinOffset;
  uint16_t nVertexCount;
  uint8_t nLayout;
  uint8_t nAttributes;
  uint32_t anMaterials[4];  // image offsets, 0 none; self-relative once relocated
  uint16_t nIndexCount;
  uint16_t nFlags;
  uint32_t nBoneVerdict;    // run time: the bone check's verdict (kQxd20Bones*), with kQxd20OutputStoredZero
  uint32_t nPositionBytes;  // vertex count x position-part stride, filled at load
  uint32_t nSkinnedOutput;  // filled at draw time, 0xFFFFFFFF none
};
static_assert(sizeof(Qxd20SubmeshRecord) == 48, "Qxd20 submesh records are 48 bytes");

// The submesh words the run time writes, each 4 bytes. In file form the verdict and the position
// bytes are 0 and the skinned output is 0 or kQxd20NoSkinnedOutput; the check refuses anything
// else, the link clears them before use and unlink puts the file form back.
constexpr size_t kQxd20SubmeshRunTime[] = {offsetof(Qxd20SubmeshRecord, nBoneVerdict),
                                           offsetof(Qxd20SubmeshRecord, nPositionBytes),
                                           offsetof(Qxd20SubmeshRecord, nSkinnedOutput)};
constexpr uint32_t kQxd20NoSkinnedOutput = 0xFFFFFFFFu;
// The bone verdict: unchecked until the first skinned draw of a link.
constexpr uint32_t kQxd20BonesUnchecked = 0;
constexpr uint32_t kQxd20BonesInside = 1;
constexpr uint32_t kQxd20BonesOutside = 2;
constexpr uint32_t kQxd20BonesMask = 3;
// Kept beside the verdict while linked: the file's skinned-output word was 0, not none.
constexpr uint32_t kQxd20OutputStoredZero = 0x80000000u;

// Position-part stride of a layout code's low nibble (0 for an unknown layout); 32-bit words of
// an attribute code.
uint32_t Qxd20PositionStride(uint8_t nLayout);
uint32_t Qxd20AttributeWords(uint8_t nCode);

// The sizes of a Qxd20 image; false when the header does not fit nBytes or its sections overrun
// its total size.
struct Qxd20Sizes {
  uint32_t nTotal, nDescriptor, nIndex, nVertex, nSkin, nNames;
};
bool ReadQxd20Sizes(const void* pHeader, size_t nBytes, Qxd20Sizes* pOut);

// One Qxd20 block in memory: header and descriptor block from pBase, the names block at nNamesAt
// (nNames bytes), all within nSize bytes.
struct Qxd20Block {
  uint8_t* pBase;
  size_t nSize;
  size_t nNamesAt;
  size_t nNames;
  uint32_t nIndexSize, nVertexSize, nSkinSize;
};

// Checks every record of an image in file form (no mark set, run-time slots in file form): groups,
// submeshes and materials inside the descriptor block without overlap, names inside the names
// block, submesh ranges inside their sections, known layouts, property chains that run forward
// inside the block. 0 or E_FAIL; nothing is written.
HRESULT CheckQxd20(const Qxd20Block& block);
// Relocates and links a checked block in place; records already marked are left as they are.
void RelocateQxd20(const Qxd20Block& block);
// Undoes RelocateQxd20 (nothing when the header keeps its marks).
void UnlinkQxd20(const Qxd20Block& block);

Qxd20GroupRecord* Qxd20GroupAt(const Qxd20Block& block, uint32_t nGroup);
// The submesh records of a relocated group (null when it is not relocated).
Qxd20SubmeshRecord* Qxd20Submeshes(Qxd20GroupRecord* pGroup);
// The material of a relocated submesh for a pass (null when none).
uint8_t* Qxd20SubmeshMaterial(Qxd20SubmeshRecord* pSubmesh, uint32_t nPass);

// Triangles of a strip list: 0xFFFF restarts, the winding alternates. Writes at most nMax
// triangles and returns how many the list holds.
uint32_t Qxd20StripTriangles(const uint16_t* pIndices, uint32_t nCount, uint16_t (*pOut)[3], uint32_t nMax);

}  // namespace QX::Model
