// Stored layout of DPL packages (little-endian, the system's byte order) and the
// in-memory block descriptor.
#pragma once
#include <cstdint>
#include <cstring>

// Result of the package loader and composer on failure.
constexpr int32_t kDplError = static_cast<int32_t>(0xF0010000u);
constexpr uint32_t kFhmVersion = 20101010u;  // 0x0132B792
constexpr uint8_t kFhmByteOrderNative = 0;
// Deepest nesting of tables that is followed.
constexpr int32_t kDplMaxDepth = 127;

// FHM header, 48 bytes.
struct DplFhmHeader {
  char acMagic[3];  // "FHM"
  uint8_t uByteOrder;
  uint32_t uVersion;
  uint32_t uRevision;
  uint32_t uBlockCount;
  uint32_t uTableSize;   // bytes of the item table at the start of the plain stream
  uint32_t uStreamSize;  // table size plus all data bytes
  uint32_t auClassTotal[3];
  uint32_t auClassAlign[3];
};
static_assert(sizeof(DplFhmHeader) == 48, "FHM header is 48 bytes");

// Block record as stored in a list entry or produced by the composer, 12 bytes.
struct DplBlockRecord {
  uint32_t uClass;
  uint32_t uSize;
  uint32_t uAlignment;
};
static_assert(sizeof(DplBlockRecord) == 12, "block record is 12 bytes");

// Data item record of the item table, 16 bytes.
struct DplItemRecord {
  uint16_t uBlock;
  uint16_t uClass;
  uint32_t uAlignment;
  uint32_t uOffset;  // from the start of the plain stream
  uint32_t uSize;
};
static_assert(sizeof(DplItemRecord) == 16, "item record is 16 bytes");

// Table node entry kinds.
constexpr uint32_t kDplKindData = 0;
constexpr uint32_t kDplKindPackage = 1;

// Memory block descriptor. The packing tools reserve 20 bytes per block in
// block 0 for the loader's copy of these, so with a native 64-bit base the
// class and the alignment share one word: the class in the low 8 bits (any
// class above 254 reads as 255, which gets no memory like every class above 2)
// and the alignment in the upper 24 bits (alignments of 16 MiB and more read
// as 0: not kept). Fields are reached through the accessors because the base
// is only 4-byte aligned inside an array.
struct DplBlockDescriptor {
  uint32_t uClassAlign;
  uint32_t uCapacity;
  uint8_t abBase[8];
  uint32_t uUsed;

  uint32_t GetClass() const { return uClassAlign & 0xFF; }
  uint32_t GetAlignment() const { return uClassAlign >> 8; }
  void SetClass(uint32_t uClass) {
    uClassAlign = (uClassAlign & ~0xFFu) | (uClass > 0xFE ? 0xFFu : uClass);
  }
  void SetAlignment(uint32_t uAlign) { uClassAlign = (uClassAlign & 0xFFu) | ((uAlign < (1u << 24) ? uAlign : 0) << 8); }
  uint8_t* GetBase() const {
    uint8_t* p;
    std::memcpy(&p, abBase, sizeof(p));
    return p;
  }
  void SetBase(void* p) { std::memcpy(abBase, &p, sizeof(p)); }
  uint32_t GetCapacity() const { return uCapacity; }
  uint32_t GetUsed() const { return uUsed; }

  // Class, capacity and alignment from a block record; no memory yet.
  void SetFromRecord(const DplBlockRecord& rec) {
    uClassAlign = 0;
    SetClass(rec.uClass);
    SetAlignment(rec.uAlignment);
    uCapacity = rec.uSize;
    SetBase(nullptr);
    uUsed = 0;
  }
};
static_assert(sizeof(DplBlockDescriptor) == 20, "block descriptor is 20 bytes");
static_assert(sizeof(void*) == 8, "descriptor layout assumes 64-bit pointers");
