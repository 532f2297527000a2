/*
 * Finds the parts of a relocated model image by address arithmetic alone. The descriptors follow
 * the header, then come the index, vertex and skin sections and the names block, so the section
 * getters build on one another. The returned pointers lead into the caller's image and live only
 * as long as it does. The mesh group table functions work the same way on 16-byte records.
 */
#include "engine/model/ModelImage.h"

#include <cstring>

#include "core/RelOffset.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/frontend/Qxd20Records.h"

using namespace QX::Model;

namespace ORV {

namespace {
// memcpy reads the value at any alignment, in the host's byte order.
int16_t ReadS16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
uint8_t* Bytes(Qxd20Header* p) { return reinterpret_cast<uint8_t*>(p); }
}  // namespace

Qxd20Header* ModelImage::FromData(void* pData) { return static_cast<Qxd20Header*>(pData); }

Qxd20GroupRecord* ModelImage::GetGroup(Qxd20Header* pImage, int32_t i) {
  if (i < 0 || i >= pImage->nGroupCount) return nullptr;
  return reinterpret_cast<Qxd20GroupRecord*>(Bytes(pImage) + kQxd20HeaderSize + sizeof(Qxd20GroupRecord) * i);
}

Qxd20SubmeshRecord* ModelImage::GetSubmesh(Qxd20GroupRecord* pGroup, int32_t i) {
  Qxd20SubmeshRecord* p = Qxd20Submeshes(pGroup);
  return p == nullptr ? nullptr : p + i;
}

uint8_t* ModelImage::GetIndexSection(Qxd20Header* pImage) {
  return Bytes(pImage) + kQxd20HeaderSize + pImage->DescriptorSize();
}

// With 96 index bytes and 256 vertex bytes, this lies 352 bytes past the index section.
uint8_t* ModelImage::GetSkinSourceSection(Qxd20Header* pImage) {
  return GetIndexSection(pImage) + size_t{pImage->nIndexSize} + pImage->nVertexSize;
}

// When nSkinSize is 0 this equals the skin source address, so ask HasSkinSource before reading
// skin data there.
uint8_t* ModelImage::GetNamesBlock(Qxd20Header* pImage) { return GetSkinSourceSection(pImage) + pImage->nSkinSize; }

bool ModelImage::HasSkinSource(const Qxd20Header* pImage) { return pImage->nSkinSize != 0; }

uint8_t* ModelImage::GetSubmeshMaterial(Qxd20SubmeshRecord* pSubmesh) { return Qxd20SubmeshMaterial(pSubmesh, 0); }

Qxd20TextureReference* ModelImage::GetTextureEntry(uint8_t* pMaterial, int32_t i) {
  uint16_t n;
  std::memcpy(&n, pMaterial + 10, 2);
  if (i < 0 || i >= n) return nullptr;
  return reinterpret_cast<Qxd20TextureReference*>(pMaterial + 32 + sizeof(Qxd20TextureReference) * i);
}

int16_t MeshGroupTable::GetCount(const uint8_t* pTable) { return ReadS16(pTable); }

uint8_t* MeshGroupTable::GetEntry(uint8_t* pTable, int32_t i) { return pTable + 16 + 16 * static_cast<intptr_t>(i); }

// No range test on i. The key is cut to 16 bits, so 0x10005 matches a stored 5.
bool MeshGroupTable::HasKey(const uint8_t* pTable, int32_t i, int32_t nKey) {
  return ReadS16(pTable + 16 + 16 * static_cast<intptr_t>(i) + 2) == static_cast<int16_t>(nKey);
}

// One shared bit is enough; a mask of 0 never matches.
bool MeshGroupTable::HasClass(const uint8_t* pTable, int32_t i, int32_t nMask) {
  return (ReadS16(pTable + 16 + 16 * static_cast<intptr_t>(i) + 4) & static_cast<int16_t>(nMask)) != 0;
}

uint8_t* MeshGroupTable::Attach(uint8_t* pTable) {
  RelWriteU32(pTable + 8, 8);  // from the word at +8 to the byte after the header
  return pTable + 16;
}

}  // namespace ORV
