/*
 * Checks the three kinds of effect data block, fills in their cross references and answers lookups
 * by key or index into them. A load parses everything first and only then replaces what is held
 * and writes into the block. Lookups return pointers straight into the blocks, found through side
 * tables of offsets. References are resolved once: definitions look up path entries during CBFX's
 * load pass, and composite elements look up definitions in CBCF::Load. So the path file goes in
 * before the definitions that name it, and definitions before the composites that use them.
 */
#include "effector/EffectFiles.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/math/Locator.h"
#include "effector/ColourRamps.h"
#include "effector/DecalSystem.h"
#include "effector/EffectHeaps.h"
#include "effector/EffectLibrary.h"

namespace Effector {

// Puts the value together byte by byte, so p may have any alignment and the result does not depend
// on the host's byte order.
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
// The cast to 16 bits restores the sign, so bytes FF FF read as -1 and not 65535.
int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }
float ReadF32(const uint8_t* p) {
  const int32_t n = ReadI32(p);
  float f;
  std::memcpy(&f, &n, 4);
  return f;
}

namespace {

void WriteI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
  p[2] = static_cast<uint8_t>(u >> 16);
  p[3] = static_cast<uint8_t>(u >> 24);
}
void WriteI16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}

// Copied out rather than cast in place, since a curve inside a block need not be aligned for its
// type.
SKeyCurve CurveAt(const uint8_t* p) {
  SKeyCurve c;
  std::memcpy(&c, p, sizeof c);
  return c;
}

// The length test comes before the compares, so a short block is refused without being read. The
// kind at byte 0 and the version at byte 4 are characters, not numbers.
bool HasHeader(const uint8_t* p, size_t n, const char* szMagic) {
  return p && n >= static_cast<size_t>(kChunkHeaderSize) && std::memcmp(p, szMagic, 4) == 0 &&
         std::memcmp(p + 4, "1000", 4) == 0;
}

}  // namespace

// ---- definitions -------------------------------------------------------------------------

CBFX& CBFX::Get() {
  static CBFX s_bfx;
  return s_bfx;
}

// The layout is the header, N entries, M definitions, then L links, with the counts at bytes 8, 12
// and 16. For N 2, M 1 and L 3 the block needs 32 + 32 + 352 + 24 = 440 bytes; a longer one is
// accepted.
bool CBFX::IsValidBlock(const uint8_t* p, size_t n, int32_t nSlot) {
  if (!p || n < static_cast<size_t>(kBfxHeaderSize) || nSlot < 0 || nSlot >= kEffectSlots) return false;
  // Held in 64 bits so that the products below cannot overflow, even with counts near the 32-bit
  // limit.
  const int64_t N = ReadI32(p + 8), M = ReadI32(p + 12), L = ReadI32(p + 16);
  if (N < 0 || M < 0 || L < 0) return false;
  const uint64_t need = kBfxHeaderSize + static_cast<uint64_t>(N) * kBfxEntrySize +
                        static_cast<uint64_t>(M) * kBfxDefinitionSize + static_cast<uint64_t>(L) * kBfxLinkSize;
  if (need > n) return false;
  const uint8_t* pEntries = p + kBfxHeaderSize;
  const uint8_t* pLinks = pEntries + N * kBfxEntrySize + M * kBfxDefinitionSize;
  for (int64_t j = 0; j < N; ++j) {
    const uint8_t* e = pEntries + j * kBfxEntrySize;
    const int32_t nFirst = ReadI16(e + 4), nCount = ReadI16(e + 6);
    // A block for slot 2 is judged as if its slot bytes were already 2, because Load overwrites
    // them. Otherwise the byte is read as signed, so FF is -1 and refused.
    const int32_t nTable = nSlot == 2 ? 2 : static_cast<int8_t>(e[11]);
    if (nTable < 0 || nTable >= kEffectSlots || nCount < 0 || ReadI16(e + 8) < 0) return false;
    // Only references into this block can be checked against its counts. One that names another
    // slot is left to GetLink and GetDefinition, which test it against whatever that slot holds at
    // the time. With L 10, first link 8 and count 3 give 11 and are refused.
    if (nTable == nSlot && nCount > 0 && (nFirst < 0 || nFirst + nCount > L)) return false;
  }
  for (int64_t k = 0; k < L; ++k) {
    const uint8_t* l = pLinks + k * kBfxLinkSize;
    const int32_t nTable = nSlot == 2 ? 2 : static_cast<int8_t>(l[7]);
    const int32_t nDef = ReadI16(l + 4);
    if (nTable < 0 || nTable >= kEffectSlots) return false;
    if (nTable == nSlot && (nDef < 0 || nDef >= M)) return false;
  }
  return true;
}

namespace {

// Decal slots bound to definitions of a block that goes are freed with it.
void ForgetDecalsOf(const uint8_t* pBlock, size_t nSize) {
  if (CDecalSystem* p = CLibrary::GetDecalSystem()) p->Forget(pBlock, nSize);
}

}  // namespace

// Nothing is changed until the block has passed and the side table is allocated, so a refusal
// leaves the slot as it was.
bool CBFX::Load(uint8_t* p, size_t n, int32_t nSlot) {
  if (!IsValidBlock(p, n, nSlot)) return false;
  std::vector<int32_t> anPathEntry;
  try {
    anPathEntry.assign(static_cast<size_t>(ReadI32(p + 12)), -1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  SSlot& s = m_aSlot[nSlot];
  // Has to run while the slot still names the old block, since the decals are picked out by its
  // address and size.
  ForgetDecalsOf(s.pBlock, s.nSize);
  s = SSlot{};
  s.pBlock = p;
  s.nSize = n;
  s.nEntries = ReadI32(p + 8);
  s.nDefinitions = ReadI32(p + 12);
  s.nLinks = ReadI32(p + 16);
  s.anPathEntry = std::move(anPathEntry);
  // Slot 2 blocks are made to refer to themselves: byte 11 of an entry and byte 7 of a link choose
  // the table that GetLink and GetDefinition read.
  if (nSlot == 2) {
    WriteI32(p + 20, 2);
    uint8_t* pEntries = p + kBfxHeaderSize;
    for (int32_t j = 0; j < s.nEntries; ++j) pEntries[j * kBfxEntrySize + 11] = 2;
    uint8_t* pLinks = pEntries + s.nEntries * kBfxEntrySize + s.nDefinitions * kBfxDefinitionSize;
    for (int32_t k = 0; k < s.nLinks; ++k) pLinks[k * kBfxLinkSize + 7] = 2;
  }
  // Covers every loaded slot and not just this one, because the pass empties the shared ramps and
  // numbers them anew.
  LoadPass();
  return true;
}

// The pass runs after the slot is emptied, so the ramps are rebuilt from the remaining definitions
// only.
bool CBFX::Unload(int32_t nSlot) {
  if (!IsLoaded(nSlot)) return false;
  ForgetDecalsOf(m_aSlot[nSlot].pBlock, m_aSlot[nSlot].nSize);
  m_aSlot[nSlot] = SSlot{};
  LoadPass();
  return true;
}

void CBFX::Reset() {
  for (SSlot& s : m_aSlot) {
    ForgetDecalsOf(s.pBlock, s.nSize);
    s = SSlot{};
  }
}

// Rebuilds everything derived from definitions: path indexes first, then colour ramps. It writes
// into the blocks of all loaded slots, so they must all still be alive and writable whenever any
// slot is loaded or unloaded. Loading a path file does not run it, so path indexes stay as they
// were until the next definition load or unload.
void CBFX::LoadPass() {
  ColourRamps& ramps = ColourRamps::Get();
  ramps.Reset();
  const CBSO& paths = CBSO::Get();
  for (SSlot& s : m_aSlot) {
    if (!s.pBlock) continue;
    uint8_t* pDefs = s.pBlock + kBfxHeaderSize + s.nEntries * kBfxEntrySize;
    for (int32_t i = 0; i < s.nDefinitions; ++i) {
      uint8_t* d = pDefs + i * kBfxDefinitionSize;
      if (d[0] != 29) continue;
      const int32_t nPath = paths.FindIndexOrNone(static_cast<uint32_t>(ReadI32(d + 212)));
      // The side table keeps -1 for a key that is not found. The word written at byte 232 becomes
      // 0 instead, which looks the same as a reference to entry 0, so GetPathEntryIndex reads the
      // table.
      s.anPathEntry[static_cast<size_t>(i)] = nPath;
      WriteI32(d + 228, 0);
      WriteI32(d + 232, nPath < 0 ? 0 : nPath);
    }
  }
  for (SSlot& s : m_aSlot) {
    if (!s.pBlock) continue;
    uint8_t* pDefs = s.pBlock + kBfxHeaderSize + s.nEntries * kBfxEntrySize;
    for (int32_t i = 0; i < s.nDefinitions; ++i) {
      uint8_t* d = pDefs + i * kBfxDefinitionSize;
      // Each ramp is made from two curves, and the number Add returns is stored in the definition.
      // Types 1 and 2 have two ramps, types 15 and 16 one, and the offsets differ by type.
      switch (d[0]) {
        case 1:
          WriteI32(d + 296, ramps.Add(CurveAt(d + 136), CurveAt(d + 168)));
          WriteI32(d + 300, ramps.Add(CurveAt(d + 200), CurveAt(d + 232)));
          break;
        case 2:
          WriteI32(d + 256, ramps.Add(CurveAt(d + 76), CurveAt(d + 108)));
          WriteI32(d + 260, ramps.Add(CurveAt(d + 140), CurveAt(d + 172)));
          break;
        case 15:
          WriteI32(d + 156, ramps.Add(CurveAt(d + 64), CurveAt(d + 96)));
          break;
        case 16:
          WriteI32(d + 140, ramps.Add(CurveAt(d + 64), CurveAt(d + 96)));
          break;
        default:
          break;
      }
    }
  }
}

// The result is slot times 10000 plus the entry's position, so entry 7 of slot 2 is 20007. A key
// present in both slots 0 and 2 is answered from slot 0.
int32_t CBFX::FindKey(uint32_t uKey, bool bSlot1) const {
  const int32_t anOrder0[] = {0, 2};
  const int32_t anOrder1[] = {1};
  const int32_t* pOrder = bSlot1 ? anOrder1 : anOrder0;
  const int32_t nOrder = bSlot1 ? 1 : 2;
  for (int32_t o = 0; o < nOrder; ++o) {
    const SSlot& s = m_aSlot[pOrder[o]];
    if (!s.pBlock) continue;
    const uint8_t* pEntries = s.pBlock + kBfxHeaderSize;
    for (int32_t j = 0; j < s.nEntries; ++j)
      if (EntryKey(pEntries + j * kBfxEntrySize) == uKey) return pOrder[o] * kSlotSpan + j;
  }
  return -1;
}

// The search order is therefore slots 0, 2, 1.
int32_t CBFX::FindKeyAnySlot(uint32_t uKey) const {
  const int32_t n = FindKey(uKey, false);
  return n >= 0 ? n : FindKey(uKey, true);
}

// Takes the index apart again: 10005 is entry 5 of slot 1.
const uint8_t* CBFX::GetEntry(int32_t nIndex) const {
  if (nIndex < 0) return nullptr;
  const int32_t nSlot = SlotOfIndex(nIndex);
  const int32_t j = nIndex - nSlot * kSlotSpan;
  const SSlot& s = m_aSlot[nSlot];
  if (!s.pBlock || j >= s.nEntries) return nullptr;
  return s.pBlock + kBfxHeaderSize + j * kBfxEntrySize;
}

// The entry's slot byte picks the table, which may belong to another slot than the entry. That
// slot can be emptied or replaced after this block was checked, so the link number is tested again
// here.
const uint8_t* CBFX::GetLink(const uint8_t* e, int32_t i) const {
  if (!e) return nullptr;
  const int32_t nTable = static_cast<int8_t>(e[11]);
  if (!IsLoaded(nTable) || i < 0 || i >= EntryLinkCount(e)) return nullptr;
  const SSlot& s = m_aSlot[nTable];
  const int32_t k = ReadI16(e + 4) + i;
  if (k < 0 || k >= s.nLinks) return nullptr;
  return s.pBlock + kBfxHeaderSize + s.nEntries * kBfxEntrySize + s.nDefinitions * kBfxDefinitionSize +
         k * kBfxLinkSize;
}

// As with GetLink, the link's own slot byte decides where the definition is read, and its number
// is checked against that slot's current count.
const uint8_t* CBFX::GetDefinition(const uint8_t* l) const {
  if (!l) return nullptr;
  const int32_t nTable = static_cast<int8_t>(l[7]);
  if (!IsLoaded(nTable)) return nullptr;
  const SSlot& s = m_aSlot[nTable];
  const int32_t nDef = ReadI16(l + 4);
  if (nDef < 0 || nDef >= s.nDefinitions) return nullptr;
  return s.pBlock + kBfxHeaderSize + s.nEntries * kBfxEntrySize + nDef * kBfxDefinitionSize;
}

const uint8_t* CBFX::GetLinkDefinition(const uint8_t* e, int32_t i) const { return GetDefinition(GetLink(e, i)); }

const CBFX::SSlot* CBFX::SlotOfPointer(const uint8_t* p, size_t* pAt) const {
  for (const SSlot& s : m_aSlot) {
    if (!s.pBlock || p < s.pBlock) continue;
    const size_t at = static_cast<size_t>(p - s.pBlock);
    if (at < s.nSize) {
      *pAt = at;
      return &s;
    }
  }
  return nullptr;
}

// Works back from the address to the definition number. With 2 entries the definitions start at
// byte 64, so a pointer at byte 768 is (768 - 64) / 352 = definition 2. A pointer into the middle
// of a definition, or to the entries or links, gives -1.
int32_t CBFX::GetPathEntryIndex(const uint8_t* d) const {
  size_t at = 0;
  const SSlot* s = d ? SlotOfPointer(d, &at) : nullptr;
  if (!s) return -1;
  const size_t base = kBfxHeaderSize + static_cast<size_t>(s->nEntries) * kBfxEntrySize;
  if (at < base || (at - base) % kBfxDefinitionSize != 0) return -1;
  const size_t i = (at - base) / kBfxDefinitionSize;
  if (i >= s->anPathEntry.size() || s->anPathEntry[i] < 0) return -1;
  return s->anPathEntry[i];
}

const uint8_t* CBFX::GetPathEntry(const uint8_t* d) const {
  const int32_t n = GetPathEntryIndex(d);
  return n >= 0 ? CBSO::Get().GetEntry(n) : nullptr;
}

// ---- composite effects -------------------------------------------------------------------

CBCF& CBCF::Get() {
  static CBCF s_bcf;
  return s_bcf;
}

// Offsets are relative at two levels: an entry's counts from the end of the offset table, an
// element's from the end of its entry's element table. With N 2 the entries are measured from 20 +
// 8 = 28. Running out of memory throws, and Load turns that into a refusal.
bool CBCF::Parse(const uint8_t* p, size_t n, SSlot* pOut) {
  if (!HasHeader(p, n, "BCF ")) return false;
  const int64_t N = ReadI32(p + 8);
  if (N < 0 || kChunkHeaderSize + static_cast<uint64_t>(N) * 4 > n) return false;
  const uint64_t data = kChunkHeaderSize + static_cast<uint64_t>(N) * 4;
  std::vector<SEntry> aEntry;
  std::vector<uint32_t> anElement;
  aEntry.reserve(static_cast<size_t>(N));
  // Entries may share an element table, but the references together are held to the words the
  // block has room for, so the side table grows with the block and not with its square.
  const uint64_t nMaxElements = n / 4;
  for (int64_t j = 0; j < N; ++j) {
    // The low two bits are dropped, so a stored 6 counts as 4. Reading the word as unsigned turns
    // a negative offset into a huge one, which the bounds test below refuses.
    const uint64_t at = data + (static_cast<uint32_t>(ReadI32(p + kChunkHeaderSize + 4 * j)) & ~3u);
    if (at + 28 > n) return false;
    const int64_t E = ReadI32(p + at + 4), K = ReadI32(p + at + 8);
    if (E < 0 || K < 0) return false;
    const uint64_t elems = at + 28 + static_cast<uint64_t>(E) * 4;
    if (elems > n || anElement.size() + static_cast<uint64_t>(E) > nMaxElements) return false;
    aEntry.push_back(SEntry{static_cast<uint32_t>(at), static_cast<uint32_t>(anElement.size()), static_cast<int32_t>(E)});
    for (int64_t i = 0; i < E; ++i) {
      const uint64_t el = elems + (static_cast<uint32_t>(ReadI32(p + at + 28 + 4 * i)) & ~3u);
      if (el + 24 > n) return false;
      const uint8_t nType = p[el];
      if (nType > 3) return false;
      // An element is a header of 24 bytes (36 for types 2 and 3), K keys of 16 bytes, then V
      // vertices of 20 bytes for type 2 or 32 for type 3. A type 3 element with 2 keys and 4
      // vertices takes 36 + 32 + 128 = 196 bytes.
      const uint64_t hs = nType >= 2 ? 36 : 24;
      uint64_t end = el + hs + static_cast<uint64_t>(K) * 16;
      // This must come before the vertex count is read: the earlier test covered 24 bytes only,
      // and the count lies at byte 24.
      if (end > n) return false;
      if (nType >= 2) {
        const int64_t V = ReadI32(p + el + 24);
        if (V < 0) return false;
        end += static_cast<uint64_t>(V) * (nType == 2 ? 20 : 32);
        if (end > n) return false;
      }
      anElement.push_back(static_cast<uint32_t>(el));
    }
  }
  if (pOut) {
    pOut->aEntry = std::move(aEntry);
    pOut->anElement = std::move(anElement);
  }
  return true;
}

bool CBCF::IsValidBlock(const uint8_t* p, size_t n) { return Parse(p, n, nullptr); }

bool CBCF::Load(int32_t nSlot, uint8_t* p, size_t n) {
  if (nSlot < 0 || nSlot >= kEffectSlots) return false;
  if (nSlot == 2 && IsLoaded(2)) return false;
  // Parsed into a local slot, so a refused block leaves the loaded one and its vertex lists alone.
  SSlot s;
  try {
    if (!Parse(p, n, &s)) return false;
  } catch (const std::bad_alloc&) {
    return false;  // refused as a block too large to hold
  }
  s.pBlock = p;
  s.nSize = n;
  // Each distinct key is searched once per load.
  std::unordered_map<uint32_t, int32_t> found;
  const CBFX& bfx = CBFX::Get();
  for (uint32_t at : s.anElement) {
    uint8_t* el = p + at;
    const uint32_t uKey = static_cast<uint32_t>(ReadI32(el + 4));
    auto it = found.find(uKey);
    if (it == found.end()) it = found.emplace(uKey, bfx.FindKeyAnySlot(uKey)).first;
    const int32_t nIndex = it->second;
    // The field has 16 bits, so an index above 32767 is stored as -1, the same as a key not found.
    // In slot 2 the last entry that fits is 12767.
    WriteI16(el + 2, static_cast<int16_t>(nIndex >= 0 && nIndex <= INT16_MAX ? nIndex : -1));
  }
  // The old lists go before the move, which would overwrite the only record of their slot numbers.
  // Building follows it because it reads the block and offsets from the stored slot.
  ReleaseVertexLists(&m_aSlot[nSlot]);
  m_aSlot[nSlot] = std::move(s);
  BuildVertexLists(&m_aSlot[nSlot]);
  return true;
}

// Every type-2 or type-3 element with vertices gets a vertex list of its own.
void CBCF::BuildVertexLists(SSlot* pSlot) {
  // Runs parallel to anElement, so elements skipped below, or all of them when there is no vertex
  // list, keep -1.
  pSlot->anVertexSlot.assign(pSlot->anElement.size(), -1);
  CVertexList* pList = CLibrary::GetVertexList();
  if (!pList) return;
  std::unordered_map<uint32_t, int32_t> built;  // element offset: its slot
  for (const SEntry& e : pSlot->aEntry) {
    const int32_t K = ReadI32(pSlot->pBlock + e.uAt + 8);
    for (int32_t i = 0; i < e.nElements; ++i) {
      const size_t k = e.uFirst + static_cast<uint32_t>(i);
      const uint32_t uAt = pSlot->anElement[k];
      const uint8_t* el = pSlot->pBlock + uAt;
      if (el[0] < 2 || ReadI32(el + 24) <= 0) continue;
      // An element shared by entries keeps the one list built for it.
      if (auto it = built.find(uAt); it != built.end()) {
        pSlot->anVertexSlot[k] = it->second;
        continue;
      }
      // The vertices follow the keys: an element at 200 with 3 keys has them at 200 + 36 + 48 =
      // 284. The slot starts at -1 and is read back after the build.
      SPointListItem item{ReadI32(el + 24), uAt + 36u + 16u * static_cast<uint32_t>(K), -1};
      pList->BuildFromElement(&item, el[0], pSlot->pBlock, static_cast<uint32_t>(pSlot->nSize));
      pSlot->anVertexSlot[k] = item.nSlot;
      built.emplace(uAt, item.nSlot);
    }
  }
}

void CBCF::ReleaseVertexLists(SSlot* pSlot) {
  CVertexList* pList = CLibrary::GetVertexList();
  // A shared element's slot is named more than once; Release lets go of it the first time.
  for (const int32_t n : pSlot->anVertexSlot) {
    if (n < 0 || !pList || !pList->GetSlot(n)) continue;
    SPointListItem item{0, 0, n};
    pList->Release(&item);
  }
  // With the table empty, GetVertexListSlot answers -1 for types 2 and 3 even though the block may
  // still be loaded.
  pSlot->anVertexSlot.clear();
}

void CBCF::ReleaseVertexLists() {
  for (SSlot& s : m_aSlot) ReleaseVertexLists(&s);
}

void CBCF::Unload(int32_t nSlot) {
  if (nSlot < 0 || nSlot >= kEffectSlots) return;
  ReleaseVertexLists(&m_aSlot[nSlot]);
  m_aSlot[nSlot] = SSlot{};
}

void CBCF::Reset() {
  for (SSlot& s : m_aSlot) {
    ReleaseVertexLists(&s);
    s = SSlot{};
  }
}

// Slots are searched in the order 0, 1, 2, unlike the definitions, and the first entry with the
// key wins.
int32_t CBCF::FindKey(uint32_t uKey) const {
  for (int32_t nSlot = 0; nSlot < kEffectSlots; ++nSlot) {
    const SSlot& s = m_aSlot[nSlot];
    for (size_t j = 0; j < s.aEntry.size(); ++j)
      if (static_cast<uint32_t>(ReadI32(s.pBlock + s.aEntry[j].uAt)) == uKey)
        return nSlot * kSlotSpan + static_cast<int32_t>(j);
  }
  return -1;
}

// Shared by the lookups that take a composite index; pEntry is written only when the index is
// good.
const CBCF::SSlot* CBCF::SlotOf(int32_t nIndex, int32_t* pEntry) const {
  if (nIndex < 0) return nullptr;
  const int32_t nSlot = SlotOfIndex(nIndex);
  const int32_t j = nIndex - nSlot * kSlotSpan;
  const SSlot& s = m_aSlot[nSlot];
  if (!s.pBlock || j >= static_cast<int32_t>(s.aEntry.size())) return nullptr;
  *pEntry = j;
  return &s;
}

const uint8_t* CBCF::GetEntry(int32_t nIndex) const {
  int32_t j = 0;
  const SSlot* s = SlotOf(nIndex, &j);
  return s ? s->pBlock + s->aEntry[static_cast<size_t>(j)].uAt : nullptr;
}

int32_t CBCF::GetElementCount(int32_t nIndex) const {
  int32_t j = 0;
  const SSlot* s = SlotOf(nIndex, &j);
  return s ? s->aEntry[static_cast<size_t>(j)].nElements : 0;
}

int32_t CBCF::GetKeyCount(int32_t nIndex) const {
  const uint8_t* e = GetEntry(nIndex);
  return e ? ReadI32(e + 8) : 0;
}

// Matches the exact start of an element, so a pointer further inside one is not found. An element
// shared by several entries is reported for the first that lists it. The outputs are left alone on
// failure.
bool CBCF::LocateElement(const uint8_t* pElement, int32_t* pIndex, int32_t* pElementNo) const {
  for (int32_t nSlot = 0; nSlot < kEffectSlots; ++nSlot) {
    const SSlot& s = m_aSlot[nSlot];
    if (!s.pBlock || !pElement || pElement < s.pBlock || pElement >= s.pBlock + s.nSize) continue;
    const uint32_t uAt = static_cast<uint32_t>(pElement - s.pBlock);
    for (size_t j = 0; j < s.aEntry.size(); ++j) {
      const SEntry& e = s.aEntry[j];
      for (int32_t i = 0; i < e.nElements; ++i) {
        if (s.anElement[e.uFirst + static_cast<uint32_t>(i)] != uAt) continue;
        *pIndex = nSlot * kSlotSpan + static_cast<int32_t>(j);
        *pElementNo = i;
        return true;
      }
    }
  }
  return false;
}

// The key count belongs to the entry and applies to all its elements, so it is handed out here for
// callers that must step over the keys.
const uint8_t* CBCF::Element(int32_t nIndex, int32_t i, int32_t* pKeys) const {
  int32_t j = 0;
  const SSlot* s = SlotOf(nIndex, &j);
  if (!s) return nullptr;
  const SEntry& e = s->aEntry[static_cast<size_t>(j)];
  if (i < 0 || i >= e.nElements) return nullptr;
  if (pKeys) *pKeys = ReadI32(s->pBlock + e.uAt + 8);
  return s->pBlock + s->anElement[e.uFirst + static_cast<uint32_t>(i)];
}

const uint8_t* CBCF::GetElement(int32_t nIndex, int32_t i) const { return Element(nIndex, i, nullptr); }

int32_t CBCF::GetElementDefinitionIndex(int32_t nIndex, int32_t i) const {
  const uint8_t* el = Element(nIndex, i, nullptr);
  return el ? ReadI16(el + 2) : -1;
}

const uint8_t* CBCF::GetKey(int32_t nIndex, int32_t i, int32_t k) const {
  int32_t K = 0;
  const uint8_t* el = Element(nIndex, i, &K);
  if (!el || k < 0 || k >= K) return nullptr;
  return el + (el[0] >= 2 ? 36 : 24) + 16 * k;
}

int32_t CBCF::GetVertexCount(int32_t nIndex, int32_t i) const {
  const uint8_t* el = Element(nIndex, i, nullptr);
  return el && el[0] >= 2 ? ReadI32(el + 24) : 0;
}

const uint8_t* CBCF::GetVertexBlock(int32_t nIndex, int32_t i) const {
  int32_t K = 0;
  const uint8_t* el = Element(nIndex, i, &K);
  if (!el || el[0] < 2 || ReadI32(el + 24) <= 0) return nullptr;
  return el + 36 + 16 * K;
}

// An index that names no element also gives 0, not -1.
int32_t CBCF::GetVertexListSlot(int32_t nIndex, int32_t i) const {
  int32_t j = 0;
  const SSlot* s = SlotOf(nIndex, &j);
  const uint8_t* el = Element(nIndex, i, nullptr);
  if (!s || !el || el[0] < 2) return 0;
  const size_t k = s->aEntry[static_cast<size_t>(j)].uFirst + static_cast<uint32_t>(i);
  return k < s->anVertexSlot.size() ? s->anVertexSlot[k] : -1;
}

// From the top, the word holds three 10-bit parts and then two bits for the omitted position. Each
// part maps 0 to 1023 onto about -0.7071 to 0.7071, which is enough when the omitted part is the
// largest of a unit quaternion. The omitted part is taken as positive, which loses nothing since q
// and -q are the same rotation.
zylib::Vector4 DecodePackedRotation(uint32_t u) {
  constexpr float kHalfRoot = 0.70710677f;
  auto part = [](uint32_t v) { return static_cast<float>(v) * 2.0f * kHalfRoot * 0.0009775171f - kHalfRoot; };
  const float a = part((u >> 22) & 0x3FFu), b = part((u >> 12) & 0x3FFu), c = part((u >> 2) & 0x3FFu);
  const uint32_t nOmit = u & 3u;
  const float rest = 1.0f - a * a - b * b - c * c;
  const float m = rest > 0.0f ? std::sqrt(rest) : 0.0f;
  float q[4];
  const float stored[3] = {a, b, c};
  // The stored parts fill the remaining places in order: with 1 omitted the result is a, m, b, c.
  for (uint32_t k = 0, s = 0; k < 4; ++k) q[k] = k == nOmit ? m : stored[s++];
  return zylib::Vector4{q[0], q[1], q[2], q[3]};
}

// Keys are spaced evenly by the entry's interval. With interval 0.5 and 4 keys the total is 2.0; a
// looping time of 2.75 wraps to 0.75, which is 1.5 intervals, so keys 1 and 2 are blended half and
// half. A missing element leaves the identity pose and returns 0.
int32_t CBCF::SampleAnimation(float t, int32_t nIndex, int32_t i, zylib::Matrix44* pPose) const {
  const uint8_t* e = GetEntry(nIndex);
  int32_t K = 0;
  const uint8_t* el = Element(nIndex, i, &K);
  pPose->SetIdentity();
  if (!e || !el) return 0;
  const float fInterval = ReadF32(e + 12);
  const bool bLoop = ReadI32(e + 16) > 0;
  const float fTotal = fInterval * static_cast<float>(K);
  // A total of zero is kept out because fmod would return NaN.
  if (bLoop && fTotal != 0.0f && std::isfinite(fTotal)) t = std::fmod(t, fTotal);
  int32_t k = 0;
  float fFrac = 0.0f;
  if (fInterval != 0.0f) {
    const float f = t / fInterval;
    if (f > 0.0f) {
      // Limited to K before the conversion, since casting a float too large for an int is
      // undefined. Zero or negative times stay on key 0.
      const float fc = f < static_cast<float>(K) ? f : static_cast<float>(K);
      k = static_cast<int32_t>(fc);
      fFrac = fc - static_cast<float>(k);
    }
  }
  if (K > 0) {
    const uint8_t* p0 = GetKey(nIndex, i, k < K ? k : K - 1);
    zylib::Vector4 q, pos{ReadF32(p0), ReadF32(p0 + 4), ReadF32(p0 + 8), 1.0f};
    // The last key has nothing to blend towards and is held for its whole interval; a looping
    // animation then jumps to key 0 without blending.
    if (k < K - 1) {
      const uint8_t* p1 = GetKey(nIndex, i, k + 1);
      q = zylib::QuaternionSlerp(DecodePackedRotation(static_cast<uint32_t>(ReadI32(p0 + 12))),
                                 DecodePackedRotation(static_cast<uint32_t>(ReadI32(p1 + 12))), fFrac);
      for (int c = 0; c < 3; ++c) {
        const float a = ReadF32(p0 + 4 * c), b = ReadF32(p1 + 4 * c);
        (&pos.x)[c] = a + (b - a) * fFrac;
      }
    } else {
      q = DecodePackedRotation(static_cast<uint32_t>(ReadI32(p0 + 12)));
    }
    zylib::QuaternionToMatrix44Rows(q, &pPose->row[0], &pPose->row[1], &pPose->row[2], &pPose->row[3]);
    // Set after the rotation, because the call above is given all four rows to write.
    pPose->row[3] = pos;
  }
  // A looping animation never reports its end.
  return (!bLoop && t >= fTotal) ? 0 : 1;
}

// ---- path animations ---------------------------------------------------------------------

CBSO& CBSO::Get() {
  static CBSO s_bso;
  return s_bso;
}

// Built like the composite parser, but an entry's head takes 32 bytes and each particle 8 bytes
// plus 16 per frame. The frame count F is the entry's, so with 30 frames each of its particles
// needs 488 bytes.
bool CBSO::Parse(const uint8_t* p, size_t n, std::vector<SEntry>* pEntries, std::vector<uint32_t>* pParticles) {
  if (!HasHeader(p, n, "BSO ")) return false;
  const int64_t N = ReadI32(p + 8);
  if (N < 0 || kChunkHeaderSize + static_cast<uint64_t>(N) * 4 > n) return false;
  const uint64_t data = kChunkHeaderSize + static_cast<uint64_t>(N) * 4;
  std::vector<SEntry> aEntry;
  std::vector<uint32_t> anParticle;
  aEntry.reserve(static_cast<size_t>(N));
  // Shared particle tables count against the block's words as the composite elements do.
  const uint64_t nMaxParticles = n / 4;
  for (int64_t j = 0; j < N; ++j) {
    const uint64_t at = data + (static_cast<uint32_t>(ReadI32(p + kChunkHeaderSize + 4 * j)) & ~3u);
    if (at + 32 > n) return false;
    const int64_t P = ReadI32(p + at + 4), F = ReadI32(p + at + 8);
    if (P < 0 || F < 0) return false;
    const uint64_t parts = at + 32 + static_cast<uint64_t>(P) * 4;
    if (parts > n || anParticle.size() + static_cast<uint64_t>(P) > nMaxParticles) return false;
    aEntry.push_back(SEntry{static_cast<uint32_t>(at), static_cast<uint32_t>(anParticle.size()), static_cast<int32_t>(P)});
    for (int64_t k = 0; k < P; ++k) {
      const uint64_t pa = parts + (static_cast<uint32_t>(ReadI32(p + at + 32 + 4 * k)) & ~3u);
      if (pa + 8 + static_cast<uint64_t>(F) * 16 > n) return false;
      anParticle.push_back(static_cast<uint32_t>(pa));
    }
  }
  if (pEntries) *pEntries = std::move(aEntry);
  if (pParticles) *pParticles = std::move(anParticle);
  return true;
}

bool CBSO::IsValidBlock(const uint8_t* p, size_t n) { return Parse(p, n, nullptr, nullptr); }

// Replacing the block changes what an index means, while the indexes CBFX resolved earlier stay
// until its next load pass.
bool CBSO::Load(uint8_t* p, size_t n) {
  std::vector<SEntry> aEntry;
  std::vector<uint32_t> anParticle;
  try {
    if (!Parse(p, n, &aEntry, &anParticle)) return false;
  } catch (const std::bad_alloc&) {
    return false;  // refused as a block too large to hold
  }
  m_pBlock = p;
  m_nSize = n;
  m_aEntry = std::move(aEntry);
  m_anParticle = std::move(anParticle);
  return true;
}

void CBSO::Reset() {
  m_pBlock = nullptr;
  m_nSize = 0;
  m_aEntry.clear();
  m_anParticle.clear();
}

// With nothing loaded the entry table is empty, so the null block is never read.
int32_t CBSO::FindIndexOrNone(uint32_t uKey) const {
  for (size_t j = 0; j < m_aEntry.size(); ++j)
    if (static_cast<uint32_t>(ReadI32(m_pBlock + m_aEntry[j].uAt)) == uKey) return static_cast<int32_t>(j);
  return -1;
}

const uint8_t* CBSO::FindKey(uint32_t uKey) const { return GetEntry(FindIndexOrNone(uKey)); }

// A result of 0 can mean the first entry or no match; FindIndexOrNone tells them apart.
int32_t CBSO::FindIndex(uint32_t uKey) const {
  const int32_t n = FindIndexOrNone(uKey);
  return n < 0 ? 0 : n;
}

const uint8_t* CBSO::GetEntry(int32_t nIndex) const {
  if (nIndex < 0 || nIndex >= static_cast<int32_t>(m_aEntry.size())) return nullptr;
  return m_pBlock + m_aEntry[static_cast<size_t>(nIndex)].uAt;
}

int32_t CBSO::GetParticleCount(int32_t nIndex) const {
  return nIndex >= 0 && nIndex < static_cast<int32_t>(m_aEntry.size()) ? m_aEntry[static_cast<size_t>(nIndex)].nParticles : 0;
}

// The count is 0 for a bad entry index, so this one test guards both indexes before the tables are
// read.
const uint8_t* CBSO::GetParticle(int32_t nIndex, int32_t k) const {
  if (k < 0 || k >= GetParticleCount(nIndex)) return nullptr;
  return m_pBlock + m_anParticle[m_aEntry[static_cast<size_t>(nIndex)].uFirst + static_cast<uint32_t>(k)];
}

}  // namespace Effector
