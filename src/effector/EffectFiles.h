// The effect library's three data files, each loaded as a whole block from a package and used
// in place: effect definitions (three slots), composite effects (three slots) and the path
// animations. Every count, offset, index and slot byte is checked against the block before
// anything is written into it; a bad block is refused and the slot keeps what it held. The
// blocks stay owned by the caller and must not move while loaded. Resolved positions are kept
// in side tables of offsets, never in the block's 32-bit reserved words.
#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/math/Matrix.h"

namespace Effector {

constexpr int32_t kEffectSlots = 3;
constexpr int32_t kSlotSpan = 10000;
constexpr int32_t kBfxHeaderSize = 32;
constexpr int32_t kBfxEntrySize = 16;
constexpr int32_t kBfxDefinitionSize = 352;
constexpr int32_t kBfxLinkSize = 8;

// Slot of a definition or composite index (20000 and above 2, 10000 and above 1, else 0).
inline int32_t SlotOfIndex(int32_t nIndex) { return nIndex >= 2 * kSlotSpan ? 2 : nIndex >= kSlotSpan ? 1 : 0; }

// Little-endian field readers of the blocks.
int32_t ReadI32(const uint8_t* p);
int16_t ReadI16(const uint8_t* p);
float ReadF32(const uint8_t* p);

class CBFX {
public:
  static CBFX& Get();

  // Takes the block into the slot (0 to 2). In slot 2 the header's slot number and every
  // entry's and link's slot byte become 2. Runs the load pass. False (nothing changed) when the
  // block is malformed or the slot is out of range.
  bool Load(uint8_t* pBlock, size_t nSize, int32_t nSlot);
  // Empties a loaded slot and runs the load pass; false when it was empty.
  bool Unload(int32_t nSlot);
  bool IsLoaded(int32_t nSlot) const { return nSlot >= 0 && nSlot < kEffectSlots && m_aSlot[nSlot].pBlock; }
  // Empties every slot without a load pass (library set-up, tests).
  void Reset();

  // Slot 0 then 2 (flag clear) or slot 1 (flag set); the definition index of the first entry
  // with the key, or -1.
  int32_t FindKey(uint32_t uKey, bool bSlot1) const;
  int32_t FindKeyAnySlot(uint32_t uKey) const;

  // Null when the index, the slot or the referenced table does not hold it.
  const uint8_t* GetEntry(int32_t nIndex) const;
  const uint8_t* GetLink(const uint8_t* pEntry, int32_t i) const;
  const uint8_t* GetDefinition(const uint8_t* pLink) const;
  const uint8_t* GetLinkDefinition(const uint8_t* pEntry, int32_t i) const;
  // The path entry a type-29 definition names (side table), null when none.
  const uint8_t* GetPathEntry(const uint8_t* pDefinition) const;
  // Its index in the path file, -1 when none.
  int32_t GetPathEntryIndex(const uint8_t* pDefinition) const;
  int32_t GetEntryCount(int32_t nSlot) const { return IsLoaded(nSlot) ? m_aSlot[nSlot].nEntries : 0; }
  int32_t GetDefinitionCount(int32_t nSlot) const { return IsLoaded(nSlot) ? m_aSlot[nSlot].nDefinitions : 0; }

  static uint32_t EntryKey(const uint8_t* e) { return static_cast<uint32_t>(ReadI32(e)); }
  static int32_t EntryLinkCount(const uint8_t* e) { return ReadI16(e + 6); }
  static int32_t EntryGeneratorCount(const uint8_t* e) { return ReadI16(e + 8); }
  static bool EntryCameraFlag(const uint8_t* e) { return e[10] != 0; }

  // The checks of Load on their own.
  static bool IsValidBlock(const uint8_t* pBlock, size_t nSize, int32_t nSlot);

private:
  struct SSlot {
    uint8_t* pBlock = nullptr;
    size_t nSize = 0;
    int32_t nEntries = 0, nDefinitions = 0, nLinks = 0;
    std::vector<int32_t> anPathEntry;  // per definition: path entry index, -1 none
  };
  void LoadPass();
  const SSlot* SlotOfPointer(const uint8_t* p, size_t* pAt) const;
  SSlot m_aSlot[kEffectSlots];
};

// Header shared by the composite and path files.
constexpr int32_t kChunkHeaderSize = 20;

class CBCF {
public:
  static CBCF& Get();

  // Slot above 2 (or below 0) does nothing; slot 2 loads only while empty; slots 0 and 1 are
  // replaced. Resolves each element's definition key once per distinct key. False when
  // nothing was taken.
  bool Load(int32_t nSlot, uint8_t* pBlock, size_t nSize);
  void Unload(int32_t nSlot);
  bool IsLoaded(int32_t nSlot) const { return nSlot >= 0 && nSlot < kEffectSlots && m_aSlot[nSlot].pBlock; }
  // The block a slot holds, null when empty.
  const uint8_t* GetBlock(int32_t nSlot) const { return IsLoaded(nSlot) ? m_aSlot[nSlot].pBlock : nullptr; }
  void Reset();

  int32_t FindKey(uint32_t uKey) const;
  const uint8_t* GetEntry(int32_t nIndex) const;
  int32_t GetEntryCount(int32_t nSlot) const {
    return IsLoaded(nSlot) ? static_cast<int32_t>(m_aSlot[nSlot].aEntry.size()) : 0;
  }
  int32_t GetElementCount(int32_t nIndex) const;
  const uint8_t* GetElement(int32_t nIndex, int32_t i) const;
  int32_t GetElementDefinitionIndex(int32_t nIndex, int32_t i) const;
  // Animation key k of element i (16 bytes), null outside.
  const uint8_t* GetKey(int32_t nIndex, int32_t i, int32_t k) const;
  int32_t GetKeyCount(int32_t nIndex) const;
  // Types 2 and 3 only (0 or null for the others).
  int32_t GetVertexCount(int32_t nIndex, int32_t i) const;
  const uint8_t* GetVertexBlock(int32_t nIndex, int32_t i) const;
  // The vertex-list slot the load built for the element's vertices: -1 when it has none or no
  // slot was free; 0 for types 0 and 1.
  int32_t GetVertexListSlot(int32_t nIndex, int32_t i) const;
  // Every slot's vertex lists released (the library's teardown, before its list goes).
  void ReleaseVertexLists();
  // Pose of element i at time t (rotation rows, position row with w 1); 1 while the animation
  // runs, 0 once it has ended.
  int32_t SampleAnimation(float fTime, int32_t nIndex, int32_t i, zylib::Matrix44* pPose) const;
  // The composite index and element number of an element pointer into a loaded block; false
  // when no loaded entry holds it.
  bool LocateElement(const uint8_t* pElement, int32_t* pIndex, int32_t* pElementNo) const;

  static bool IsValidBlock(const uint8_t* pBlock, size_t nSize);

private:
  struct SEntry {
    uint32_t uAt;         // entry offset in the block
    uint32_t uFirst;      // first element in anElement
    int32_t nElements;
  };
  struct SSlot {
    uint8_t* pBlock = nullptr;
    size_t nSize = 0;
    std::vector<SEntry> aEntry;
    std::vector<uint32_t> anElement;  // element offsets in the block
    std::vector<int32_t> anVertexSlot;  // per element: its vertex-list slot, -1 none
  };
  static bool Parse(const uint8_t* pBlock, size_t nSize, SSlot* pOut);
  static void BuildVertexLists(SSlot* pSlot);
  static void ReleaseVertexLists(SSlot* pSlot);
  const SSlot* SlotOf(int32_t nIndex, int32_t* pEntry) const;
  const uint8_t* Element(int32_t nIndex, int32_t i, int32_t* pKeys) const;
  SSlot m_aSlot[kEffectSlots];
};

class CBSO {
public:
  static CBSO& Get();

  // Takes the block (replacing the one held); false and nothing changed when malformed.
  bool Load(uint8_t* pBlock, size_t nSize);
  bool IsLoaded() const { return m_pBlock != nullptr; }
  void Reset();

  const uint8_t* FindKey(uint32_t uKey) const;
  // Index of the first entry with the key; 0 when none (or nothing is loaded).
  int32_t FindIndex(uint32_t uKey) const;
  // -1 when none.
  int32_t FindIndexOrNone(uint32_t uKey) const;
  const uint8_t* GetEntry(int32_t nIndex) const;
  int32_t GetEntryCount() const { return static_cast<int32_t>(m_aEntry.size()); }
  int32_t GetParticleCount(int32_t nIndex) const;
  // Particle p of entry nIndex: its value at 0 and its frames (four floats each) from byte 8.
  const uint8_t* GetParticle(int32_t nIndex, int32_t p) const;

  static bool IsValidBlock(const uint8_t* pBlock, size_t nSize);

private:
  struct SEntry {
    uint32_t uAt;
    uint32_t uFirst;
    int32_t nParticles;
  };
  static bool Parse(const uint8_t* pBlock, size_t nSize, std::vector<SEntry>* pEntries,
                    std::vector<uint32_t>* pParticles);
  uint8_t* m_pBlock = nullptr;
  size_t m_nSize = 0;
  std::vector<SEntry> m_aEntry;
  std::vector<uint32_t> m_anParticle;
};

// A packed rotation: three 10-bit parts and the index of the omitted one; the omitted part is
// the square root of what the others leave of unit length (0 when they exceed it).
zylib::Vector4 DecodePackedRotation(uint32_t uPacked);

}  // namespace Effector
