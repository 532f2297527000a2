// The colour scheme being edited on the aircraft-select screen: six body colours, a missile
// colour from a small palette, a name and the scheme's identity, with the editing grid and the
// aircraft's preset schemes.
#pragma once
#include <cstdint>

struct SAircraftListItem;

// The stored colour block: scheme id, custom number, name, six colour words and the missile index.
struct SColorBlock {
  int32_t nSchemeId;
  int32_t nCustomNumber;
  char szName[21];
  uint8_t abPad[3];
  uint32_t auColour[6];
  uint8_t bMissile;
  uint8_t abPad2[3];
};
static_assert(sizeof(SColorBlock) == 60, "the stored colour block");

class COrv7UIColorCustomizeInfo {
public:
  static constexpr int32_t kBodyPaletteSize = 5184;  // a 72 x 72 grid
  static constexpr int32_t kMissilePaletteSize = 12;
  static constexpr int32_t kPresets = 16;
  static constexpr uint32_t kNameBytes = 21;
  virtual ~COrv7UIColorCustomizeInfo() = default;

  // From an aircraft row's schemes: the selected one's block (empty when the selection is
  // outside), the new custom number, the presets, the missile list; edit mode off.
  void Load(const SAircraftListItem& schemes);
  // A colour for a texture slot name: "ac_color1".."ac_color6", "mssl_color", "mssl_paletteN".
  uint32_t GetColorByName(const char* pszName) const;
  void GetName(char* pszOut, uint32_t uBytes) const;
  // The name as 16-bit units (bytes 1 and 2 read as '&' and '='), at most 21 units.
  void GetNameUnits(char16_t* pOut21) const;
  // An entered name: '&' stored as byte 1, UTF-8 cut at a character boundary to fit the field.
  void StoreEnteredName(const char16_t* pText, uint32_t uUnits);
  void RebuildMissileList();
  // Editing: mode 0 body colour (grid width from the movie), 1 missile colour.
  void StartEdit(int32_t nMode, int32_t nWidth);
  void MoveGridCursor(int32_t nBits);
  void CommitCursor();
  void EndEdit();
  // Used body slots and the position of the current slot among them.
  int32_t CountUsedSlots() const;
  int32_t CurrentSlotPosition() const;
  void MoveSlot(int32_t nDirection);
  void MovePage(int32_t nDirection);
  int32_t GetMissileListEntry(int32_t n) const { return n >= 0 && n < m_nMissileCount ? m_anMissileList[n] : 0; }
  static const uint32_t* GetBodyPalette();
  static const uint32_t* GetMissilePalette();

  SColorBlock m_block = {};
  int32_t m_nNewCustomNumber = 0;
  int32_t m_nChanged = 0;
  int32_t m_nBodyPaletteSize = 0;
  const uint32_t* m_pBodyPalette = nullptr;
  int32_t m_nMissilePaletteSize = 0;
  const uint32_t* m_pMissilePalette = nullptr;
  int32_t m_nEditMode = -1;
  int32_t m_nGridWidth = 0;
  int32_t m_nCursor = 0;
  int32_t m_nGridSize = 0;
  int32_t m_anPreset[kPresets] = {};
  int32_t m_nPresetCount = 0;
  int32_t m_nPage = 0;
  int32_t m_nSlot = 0;
  int32_t m_nMissileCount = 0;
  int32_t m_anMissileList[kMissilePaletteSize] = {};
  int32_t m_nMissilePosition = 0;
  int32_t m_nMovedUp = 0;
  int32_t m_nMovedDown = 0;
  int32_t m_nMovedLeft = 0;
  int32_t m_nMovedRight = 0;
};

// Whether the missile colours past the first three are unlocked; the statistics record's
// unlock test is not built, so only a scheme's own index is offered beyond them.
bool IsMissileColourUnlocked(int32_t nIndex);
