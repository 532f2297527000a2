// HUD draw objects: numbered records of HUD layout packages (and the renderer's commands).
// A layout record is a language table of variants, each a table of items; every offset and
// count is checked against the bytes the record owns, and items are read unaligned-safe.
#pragma once
#include <cstdint>

class COrv7HudLayoutData;

// Item kinds of a layout variant.
enum : uint32_t { kHudItemLines = 1, kHudItemPolygon = 2, kHudItemSprite = 3, kHudItemText = 4, kHudItemRing = 5 };

// Items as read from a record (copies; points stay in the record, read with HudItemPoint).
struct HudLinesItem {
  uint32_t uColour;  // stored rotated: drawn rotated left by 8 bits
  uint32_t uFlags;
  uint32_t uCount;
  const uint8_t* pPoints;  // uCount pairs of f32, unaligned
};
struct HudPolygonItem {
  uint32_t uColour;
  uint32_t uFlags;
  uint32_t uSubKind;
  uint32_t uCount;
  const uint8_t* pPoints;
};
struct HudSpriteItem {
  uint32_t uColour;
  uint32_t uFlags;
  uint32_t uTexture;
  int16_t anRect[4];  // u, v, width, height in texels
  float afPosition[2];
  float afSize[2];
  float afScale[2];
  float fRotation;  // degrees
  uint32_t uAnchor;
};
struct HudTextItem {
  uint32_t uColour;
  uint32_t uFlags;
  float afPosition[2];
  uint32_t uTextId;
};
struct HudRingItem {
  uint32_t uColour;
  uint32_t uFlags;
  float afCentre[2];
  float fRadius;
  float fBandWidth;
  float fStart;  // degrees
  float fEnd;
  float fRatio;
};

// The item's kind; 0 for null.
uint32_t HudItemKind(const void* pItem);
// Fill the copy and return true when the item has that kind.
bool ReadHudItem(const void* pItem, HudLinesItem* pOut);
bool ReadHudItem(const void* pItem, HudPolygonItem* pOut);
bool ReadHudItem(const void* pItem, HudSpriteItem* pOut);
bool ReadHudItem(const void* pItem, HudTextItem* pOut);
bool ReadHudItem(const void* pItem, HudRingItem* pOut);
// Point i of a lines or polygon item's point table.
void HudItemPoint(const uint8_t* pPoints, uint32_t i, float* pfX, float* pfY);
// The item when its kind is lines, polygon, sprite or text; else null.
const void* AsHudLines(const void* pItem);
const void* AsHudPolygon(const void* pItem);
const void* AsHudSprite(const void* pItem);
const void* AsHudText(const void* pItem);

// The global two-letter code that selects a record's variant.
void SetHudLayoutLanguage(const char* pszCode);
const char* GetHudLayoutLanguage();

// True when the record's tables and items fit in its uSize bytes.
// A record that is not a language table (kind 6) is accepted as it is (it has no items).
bool CheckHudLayoutRecord(const uint8_t* pRecord, uint32_t uSize);

class COrv7HudDrawObject {
public:
  COrv7HudDrawObject() = default;
  // pRecord owns uSize bytes (a layout record) or is a command (size 0: not read as a record).
  COrv7HudDrawObject(const void* pRecord, COrv7HudLayoutData* pOwner, uint32_t uSize = 0)
      : m_pRecord(static_cast<const uint8_t*>(pRecord)), m_pOwner(pOwner), m_uSize(uSize) {}
  virtual ~COrv7HudDrawObject() = default;

  bool IsEmpty() const { return m_pRecord == nullptr; }
  const void* GetRecord() const { return m_pRecord; }
  COrv7HudLayoutData* GetOwner() const { return m_pOwner; }
  void Set(const void* pRecord, COrv7HudLayoutData* pOwner, uint32_t uSize) {
    m_pRecord = static_cast<const uint8_t*>(pRecord);
    m_pOwner = pOwner;
    m_uSize = uSize;
  }
  void Clear() { Set(nullptr, nullptr, 0); }

  // Handle of texture uIndex of the owner's texture set: 0xFFFFFFFF when unknown; false (none)
  // without an owner.
  bool GetTexture(uint32_t uIndex, uint32_t* puHandle) const;
  // Items of the selected variant (the layout language's, else the first).
  uint32_t GetItemCount() const;
  const void* GetItem(uint32_t i) const;
  // The n-th item (from 0) of that kind in variant order; null when there are fewer.
  const void* FindItem(uint32_t uKind, uint32_t n) const;
  const void* GetSpriteItem(uint32_t n) const { return FindItem(kHudItemSprite, n); }
  const void* GetTextItem(uint32_t n) const { return FindItem(kHudItemText, n); }
  const void* GetRingItem(uint32_t n) const { return FindItem(kHudItemRing, n); }

private:
  // The selected variant and its item count; null when there is none.
  const uint8_t* SelectVariant(uint32_t* puCount) const;

  const uint8_t* m_pRecord = nullptr;
  COrv7HudLayoutData* m_pOwner = nullptr;
  uint32_t m_uSize = 0;
};

class COrv7HudDrawObjects {
public:
  static constexpr uint32_t kCount = 524;
  virtual ~COrv7HudDrawObjects() = default;
  // 0 unless the block holds the "HUD " magic and its count; else each entry below kCount
  // whose record lies inside the block and checks out fills its slot (later entries win) and
  // 1 is returned. Entries past the block's end are not read. Each distinct record and variant
  // table is checked once, and the table bytes the check reads stay within the block's size:
  // records whose tables overlap others beyond that are refused.
  int32_t Register(const void* pBlock, uint32_t uSize, COrv7HudLayoutData* pOwner);
  // Empties the slots the owner still holds.
  void Unregister(const COrv7HudLayoutData* pOwner);
  void Clear();
  // Null above 523; the slot otherwise (maybe empty).
  const COrv7HudDrawObject* Get(uint32_t uIndex) const { return uIndex < kCount ? &m_aObjects[uIndex] : nullptr; }

private:
  COrv7HudDrawObject m_aObjects[kCount];
};
