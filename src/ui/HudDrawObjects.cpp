/*
 * Reads HUD layout blocks, in which numbered records hold one item table per language, and gives
 * access to the drawable items inside them. Register checks each record once and attaches the good
 * ones to numbered objects. An object then picks the variant for the current language on every
 * query and returns pointers to raw items, which the ReadHudItem overloads unpack into structures.
 * Offsets are untrusted input, so sizes are computed in 64 bits and compared with the bytes left
 * before anything is read.
 */
#include "ui/HudDrawObjects.h"

#include <cstring>
#include <unordered_map>

#include "ui/HudLayoutData.h"

namespace {

// Copied with memcpy because offsets in a block need not be aligned. The value is taken in the
// machine's own byte order.
uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
float F32(const uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

constexpr uint32_t kLanguageTable = 6;
char s_acLayoutLanguage[3] = {};

// Bytes an item of this kind needs (points included), or 0 when its count does not fit.
uint64_t ItemSize(const uint8_t* pItem, uint64_t uAvail) {
  if (uAvail < 4) return 0;
  switch (U32(pItem)) {
    case kHudItemLines:
      if (uAvail < 20) return 0;
      // A point is two floats, so 3 points need 20 + 24 = 44 bytes. The 64-bit product matters: a
      // count of 536870912 times 8 would wrap to 0 in 32 bits and pass as an empty list.
      return 20 + 8ull * U32(pItem + 16);
    case kHudItemPolygon:
      if (uAvail < 24) return 0;
      return 24 + 8ull * U32(pItem + 20);
    case kHudItemSprite: return 60;
    case kHudItemText: return 28;
    case kHudItemRing: return 44;
    default: return 4;  // skipped when drawn
  }
}

}  // namespace

// Null gives kind 0, which lets the readers below test pointer and kind in one step.
uint32_t HudItemKind(const void* pItem) { return pItem ? U32(static_cast<const uint8_t*>(pItem)) : 0; }

// Checks the kind but not the size, so the item must come from GetItem or FindItem, which have
// made sure it fits. The points are not copied: pPoints stays valid only as long as the item's
// memory.
bool ReadHudItem(const void* pv, HudLinesItem* o) {
  const uint8_t* p = static_cast<const uint8_t*>(pv);
  if (HudItemKind(p) != kHudItemLines || !o) return false;
  o->uColour = U32(p + 4);
  o->uFlags = U32(p + 8);
  o->uCount = U32(p + 16);
  o->pPoints = p + 20;
  return true;
}

bool ReadHudItem(const void* pv, HudPolygonItem* o) {
  const uint8_t* p = static_cast<const uint8_t*>(pv);
  if (HudItemKind(p) != kHudItemPolygon || !o) return false;
  o->uColour = U32(p + 4);
  o->uFlags = U32(p + 8);
  o->uSubKind = U32(p + 16);
  o->uCount = U32(p + 20);
  o->pPoints = p + 24;
  return true;
}

bool ReadHudItem(const void* pv, HudSpriteItem* o) {
  const uint8_t* p = static_cast<const uint8_t*>(pv);
  if (HudItemKind(p) != kHudItemSprite || !o) return false;
  o->uColour = U32(p + 4);
  o->uFlags = U32(p + 8);
  o->uTexture = U32(p + 16);
  std::memcpy(o->anRect, p + 20, 8);
  o->afPosition[0] = F32(p + 28);
  o->afPosition[1] = F32(p + 32);
  o->afSize[0] = F32(p + 36);
  o->afSize[1] = F32(p + 40);
  o->afScale[0] = F32(p + 44);
  o->afScale[1] = F32(p + 48);
  o->fRotation = F32(p + 52);
  // The last field ends at 56 + 4 = 60, the size ItemSize demands for a sprite. The two must
  // change together.
  o->uAnchor = U32(p + 56);
  return true;
}

bool ReadHudItem(const void* pv, HudTextItem* o) {
  const uint8_t* p = static_cast<const uint8_t*>(pv);
  if (HudItemKind(p) != kHudItemText || !o) return false;
  o->uColour = U32(p + 4);
  o->uFlags = U32(p + 8);
  o->afPosition[0] = F32(p + 16);
  o->afPosition[1] = F32(p + 20);
  o->uTextId = U32(p + 24);
  return true;
}

bool ReadHudItem(const void* pv, HudRingItem* o) {
  const uint8_t* p = static_cast<const uint8_t*>(pv);
  if (HudItemKind(p) != kHudItemRing || !o) return false;
  o->uColour = U32(p + 4);
  o->uFlags = U32(p + 8);
  o->afCentre[0] = F32(p + 16);
  o->afCentre[1] = F32(p + 20);
  o->fRadius = F32(p + 24);
  o->fBandWidth = F32(p + 28);
  o->fStart = F32(p + 32);
  o->fEnd = F32(p + 36);
  o->fRatio = F32(p + 40);
  return true;
}

// The index is not checked, so the caller keeps it below uCount. Point 2 has x at byte 16 and y at
// byte 20. Either output may be null.
void HudItemPoint(const uint8_t* pPoints, uint32_t i, float* pfX, float* pfY) {
  const uint8_t* p = pPoints + 8ull * i;
  if (pfX) *pfX = F32(p);
  if (pfY) *pfY = F32(p + 4);
}

const void* AsHudLines(const void* p) { return HudItemKind(p) == kHudItemLines ? p : nullptr; }
const void* AsHudPolygon(const void* p) { return HudItemKind(p) == kHudItemPolygon ? p : nullptr; }
const void* AsHudSprite(const void* p) { return HudItemKind(p) == kHudItemSprite ? p : nullptr; }
const void* AsHudText(const void* p) { return HudItemKind(p) == kHudItemText ? p : nullptr; }

void SetHudLayoutLanguage(const char* pszCode) {
  s_acLayoutLanguage[0] = pszCode && pszCode[0] ? pszCode[0] : 0;
  // The second character is read only if the first is not the terminator, so an empty string is
  // not overrun. The third byte stays zero and ends the string.
  s_acLayoutLanguage[1] = pszCode && pszCode[0] ? pszCode[1] : 0;
}
const char* GetHudLayoutLanguage() { return s_acLayoutLanguage; }

namespace {

// Checks the records of one block. Every distinct record and variant table is checked once, and
// the table bytes read (variant rows, item tables) stay within the block's size: only tables
// that overlap could ask for more, and their records are refused once it is spent.
class RecordChecker {
public:
  RecordChecker(const uint8_t* pBlock, uint32_t uSize) : m_b(pBlock), m_uSize(uSize), m_uBudget(uSize) {}

  bool Record(uint32_t uAt) {
    if (uAt >= m_uSize || m_uSize - uAt < 8) return false;
    const uint8_t* r = m_b + uAt;
    // Other record types have no variants to check, and SelectVariant finds no items in them.
    if (U32(r) != kLanguageTable) return true;
    // The verdict is entered as false first, so each early return below leaves the record refused
    // for later lookups too.
    auto [it, bNew] = m_records.try_emplace(uAt, false);
    if (!bNew) return it->second;
    const uint64_t uVariants = U32(r + 4);
    // Two variants need 8 + 24 = 32 bytes from the record's start.
    if (8 + 12 * uVariants > m_uSize - uAt || !Spend(12 * uVariants)) return false;
    // Each 12-byte row starts with two language bytes and has its table's offset, counted from the
    // record, at byte 4.
    for (uint64_t v = 0; v < uVariants; ++v)
      if (!Variant(uAt + uint64_t{U32(r + 8 + 12 * v + 4)})) return false;
    return it->second = true;
  }

private:
  bool Spend(uint64_t uBytes) {
    // With a block of 100 bytes, a request for 60 leaves 40, and a following one for 50 is refused
    // without changing the rest.
    if (uBytes > m_uBudget) return false;
    m_uBudget -= uBytes;
    return true;
  }
  bool Variant(uint64_t uVar) {
    if (uVar + 4 > m_uSize) return false;
    auto [it, bNew] = m_variants.try_emplace(uVar, false);
    if (!bNew) return it->second;
    const uint8_t* pVar = m_b + uVar;
    const uint64_t uItems = U32(pVar);
    if (uVar + 4 + 8 * uItems > m_uSize || !Spend(8 * uItems)) return false;
    for (uint64_t i = 0; i < uItems; ++i) {
      // Item offsets count from the variant table, not from the record or the block.
      const uint64_t uItem = uVar + U32(pVar + 4 + 8 * i);
      if (uItem >= m_uSize) return false;
      const uint64_t uNeed = ItemSize(m_b + uItem, m_uSize - uItem);
      if (uNeed == 0 || uItem + uNeed > m_uSize) return false;
    }
    return it->second = true;
  }

  const uint8_t* m_b;
  uint64_t m_uSize;
  uint64_t m_uBudget;
  std::unordered_map<uint64_t, bool> m_records, m_variants;
};

// Item i of a variant table that holds uCount items; null when it does not fit the record.
const uint8_t* VariantItem(const uint8_t* pRecord, uint32_t uSize, const uint8_t* pVar, uint32_t uCount, uint32_t i) {
  if (!pVar || i >= uCount) return nullptr;
  // Brings the table-relative offset back to the record's start, because uSize is measured from
  // there.
  const uint64_t uItem = static_cast<uint64_t>(pVar - pRecord) + U32(pVar + 4 + 8ull * i);
  if (uItem >= uSize) return nullptr;
  const uint64_t uNeed = ItemSize(pRecord + uItem, uSize - uItem);
  if (uNeed == 0 || uItem + uNeed > uSize) return nullptr;
  return pRecord + uItem;
}

}  // namespace

bool CheckHudLayoutRecord(const uint8_t* r, uint32_t uSize) {
  if (!r) return false;
  return RecordChecker(r, uSize).Record(0);
}

bool COrv7HudDrawObject::GetTexture(uint32_t uIndex, uint32_t* puHandle) const {
  // Textures belong to the owner's set, so an object without an owner has none and puHandle is
  // left unwritten.
  if (!m_pOwner) return false;
  if (puHandle) *puHandle = m_pOwner->GetTextureSet().GetHandle(uIndex);
  return true;
}

const uint8_t* COrv7HudDrawObject::SelectVariant(uint32_t* puCount) const {
  *puCount = 0;
  // Commands (size 0) and short records have no variants.
  if (!m_pRecord || m_uSize < 8 || U32(m_pRecord) != kLanguageTable) return nullptr;
  const uint32_t uVariants = U32(m_pRecord + 4);
  if (uVariants == 0 || 8 + 12ull * uVariants > m_uSize) return nullptr;
  const char* pszLang = GetHudLayoutLanguage();
  // The first variant is the fallback when no row matches the current language.
  uint32_t uPick = 0;
  for (uint32_t v = 0; v < uVariants; ++v) {
    const uint8_t* e = m_pRecord + 8 + 12ull * v;
    if (e[0] == static_cast<uint8_t>(pszLang[0]) && e[1] == static_cast<uint8_t>(pszLang[1])) {
      uPick = v;
      break;
    }
  }
  // For pick 1 the offset is read at byte 8 + 12 + 4 = 24 of the record.
  const uint64_t uVar = U32(m_pRecord + 8 + 12ull * uPick + 4);
  if (uVar + 4 > m_uSize) return nullptr;
  const uint32_t uItems = U32(m_pRecord + uVar);
  if (uVar + 4 + 8ull * uItems > m_uSize) return nullptr;
  *puCount = uItems;
  return m_pRecord + uVar;
}

uint32_t COrv7HudDrawObject::GetItemCount() const {
  uint32_t n;
  // The variant is chosen anew on each query, so a language change shows at once. Counts and
  // indices from before the change no longer apply.
  SelectVariant(&n);
  return n;
}

const void* COrv7HudDrawObject::GetItem(uint32_t i) const {
  uint32_t n;
  const uint8_t* pVar = SelectVariant(&n);
  return VariantItem(m_pRecord, m_uSize, pVar, n, i);
}

const void* COrv7HudDrawObject::FindItem(uint32_t uKind, uint32_t n) const {
  uint32_t uCount;
  const uint8_t* pVar = SelectVariant(&uCount);
  uint32_t uSeen = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    const void* p = VariantItem(m_pRecord, m_uSize, pVar, uCount, i);
    if (!p || HudItemKind(p) != uKind) continue;
    // n counts from zero among items of this kind: with sprite, text, sprite, asking for sprite 1
    // returns the third item.
    if (uSeen++ == n) return p;
  }
  return nullptr;
}

int32_t COrv7HudDrawObjects::Register(const void* pBlock, uint32_t uSize, COrv7HudLayoutData* pOwner) {
  const uint8_t* b = static_cast<const uint8_t*>(pBlock);
  if (!b || uSize < 8 || std::memcmp(b, "HUD ", 4) != 0) return 0;
  const uint64_t uEntries = U32(b + 4);
  // One checker serves the whole block, so entries sharing a record cost one check and all draw on
  // the same budget.
  RecordChecker check(b, uSize);
  // A count larger than the block is cut to the rows that fit: 32 bytes hold two, as a third would
  // need 44.
  for (uint64_t e = 0; e < uEntries && 8 + 12 * (e + 1) <= uSize; ++e) {
    const uint8_t* p = b + 8 + 12 * e;
    const uint32_t uNumber = U32(p);
    const uint32_t uOffset = U32(p + 4);
    if (uNumber >= kCount || uOffset >= uSize) continue;
    // The length runs to the block's end, the same limit the checker used, because a record does
    // not store its own size.
    const uint32_t uAvail = uSize - uOffset;
    // A bad record is skipped without rejecting the block, so the result is 1 even if nothing was
    // set. An object already using that number keeps its earlier record.
    if (!check.Record(uOffset)) continue;
    m_aObjects[uNumber].Set(b + uOffset, pOwner, uAvail);
  }
  return 1;
}

void COrv7HudDrawObjects::Unregister(const COrv7HudLayoutData* pOwner) {
  // Null would otherwise match every object registered without an owner. Those go only through
  // Clear.
  if (!pOwner) return;
  for (COrv7HudDrawObject& o : m_aObjects)
    if (o.GetOwner() == pOwner) o.Clear();
}

void COrv7HudDrawObjects::Clear() {
  for (COrv7HudDrawObject& o : m_aObjects) o.Clear();
}
