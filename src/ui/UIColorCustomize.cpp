/*
 * Edits a working copy of one colour scheme: six body colours, a missile colour and a name. Load
 * copies the selected scheme and must come first, as it sets the palettes and lists the rest
 * relies on. An edit runs from StartEdit through MoveGridCursor to CommitCursor, which alone
 * writes the chosen colour into the copy, and ends with EndEdit. The moves leave flags that tell
 * which way the cursor went and that something changed. The schemes passed in are never written.
 */
#include "ui/UIColorCustomize.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/system/QxTextUtf.h"
#include "ui/UISelectList.h"

namespace {

// A colour word: the three channels in bytes 3, 2 and 1, the low byte opaque.
constexpr uint32_t Word(uint32_t r, uint32_t g, uint32_t b) { return (r << 24) | (g << 16) | (b << 8) | 0xFFu; }

// The constructor writes 72 * 72 = 5184 body colours and 12 missile colours, so the two size
// constants must be at least that large.
struct Palettes {
  uint32_t auBody[COrv7UIColorCustomizeInfo::kBodyPaletteSize];
  uint32_t auMissile[COrv7UIColorCustomizeInfo::kMissilePaletteSize];
  Palettes() {
    // 72 hues across, from pale at the top through full colour to dark at the bottom; the last
    // column is the grey ramp.
    for (int32_t row = 0; row < 72; ++row) {
      // Lightness falls from 0.95 to 0.05, so no row is pure white or pure black.
      const float fLight = 0.95f - 0.9f * static_cast<float>(row) / 71.0f;
      for (int32_t col = 0; col < 72; ++col) {
        float r, g, b;
        if (col == 71) {
          r = g = b = fLight;
        } else {
          // The hue as a position in six sectors: k is the sector and x the strength of the second
          // channel, which rises and falls between neighbours. Column 0 gives h = 0, x = 0 and
          // pure red; h stays below 6 because column 71 is the grey one.
          const float h = static_cast<float>(col) / 71.0f * 6.0f;
          const float x = 1.0f - std::fabs(std::fmod(h, 2.0f) - 1.0f);
          const int32_t k = static_cast<int32_t>(h) % 6;
          const float rgb[6][3] = {{1, x, 0}, {x, 1, 0}, {0, 1, x}, {0, x, 1}, {x, 0, 1}, {1, 0, x}};
          // HSL at full saturation: s is the spread between the strongest and weakest channel, m
          // the amount added to all three. Lightness 0.5 gives s = 1 and m = 0, the full colour;
          // at 0.95 s is 0.1 and m 0.9, so red becomes 1.0, 0.9, 0.9.
          const float s = 1.0f - std::fabs(2.0f * fLight - 1.0f);
          const float m = fLight - s / 2.0f;
          r = m + s * rgb[k][0];
          g = m + s * rgb[k][1];
          b = m + s * rgb[k][2];
        }
        auto channel = [](float f) { return static_cast<uint32_t>(f <= 0.0f ? 1.0f : f >= 1.0f ? 255.0f : f * 255.0f); };
        auBody[row * 72 + col] = Word(channel(r), channel(g), channel(b));
      }
    }
    const uint32_t kMissile[12][3] = {{240, 240, 240}, {128, 128, 128}, {40, 40, 40},   {200, 30, 30},
                                      {230, 130, 20},  {230, 210, 40},  {40, 170, 60},  {40, 160, 200},
                                      {30, 60, 180},   {130, 50, 170},  {220, 120, 170}, {150, 110, 60}};
    for (int32_t i = 0; i < 12; ++i) auMissile[i] = Word(kMissile[i][0], kMissile[i][1], kMissile[i][2]);
  }
};

// Built on the first call and kept until the program ends, so pointers to the palettes stay valid.
const Palettes& GetPalettes() {
  static const Palettes s_palettes;
  return s_palettes;
}

// Straight-line distance over the three channels, without the low byte: differences of 3 and 4 in
// two channels give 5.
float Distance(uint32_t a, uint32_t b) {
  float f = 0.0f;
  for (int32_t byte = 1; byte <= 3; ++byte) {
    const float d = static_cast<float>((a >> (8 * byte)) & 0xFF) - static_cast<float>((b >> (8 * byte)) & 0xFF);
    f += d * d;
  }
  return std::sqrt(f);
}

}  // namespace

bool IsMissileColourUnlocked(int32_t /*nIndex*/) { return false; }

const uint32_t* COrv7UIColorCustomizeInfo::GetBodyPalette() { return GetPalettes().auBody; }
const uint32_t* COrv7UIColorCustomizeInfo::GetMissilePalette() { return GetPalettes().auMissile; }

// A cursor outside the variants gives a zeroed block, which the code below then treats as a new
// scheme. The missile list is built last because it depends on the block's missile colour.
void COrv7UIColorCustomizeInfo::Load(const SAircraftListItem& schemes) {
  const int32_t nSelected = schemes.nVariantCursor;
  if (nSelected >= 0 && nSelected < schemes.nVariantCount && nSelected < SAircraftListItem::kVariants)
    std::memcpy(&m_block, schemes.aVariant[nSelected].abBlock, sizeof(m_block));
  else
    std::memset(&m_block, 0, sizeof(m_block));
  m_nNewCustomNumber = schemes.nFreeSchemeId;
  m_nBodyPaletteSize = kBodyPaletteSize;
  m_pBodyPalette = GetBodyPalette();
  m_nMissilePaletteSize = kMissilePaletteSize;
  m_pMissilePalette = GetMissilePalette();
  m_nEditMode = -1;
  m_nGridWidth = m_nCursor = m_nGridSize = 0;
  m_nChanged = 0;
  // A block without a custom number is named after the next free one, cut to its low byte: 300
  // gives "0044".
  if (m_block.nCustomNumber == 0) std::snprintf(m_block.szName, sizeof(m_block.szName), "%04d", m_nNewCustomNumber & 0xFF);
  m_nPresetCount = 0;
  for (int32_t i = 0; i < schemes.nVariantCount && i < SAircraftListItem::kVariants && m_nPresetCount < kPresets; ++i) {
    int32_t nCustom;
    // Copied out because the block is a plain byte array that need not be aligned for an int.
    // Variants with 0 here are the presets.
    std::memcpy(&nCustom, schemes.aVariant[i].abBlock + 4, 4);
    if (nCustom == 0) m_anPreset[m_nPresetCount++] = schemes.aVariant[i].nAircraftId;
  }
  m_nPage = 0;
  m_nSlot = 0;
  RebuildMissileList();
}

// Lists the first three colours, the unlocked ones and the one in use, so the current colour can
// always be selected. The position counts places in this list, not palette indices: with colour 7
// in use and nothing unlocked, the list is 0, 1, 2, 7 and the position 3.
void COrv7UIColorCustomizeInfo::RebuildMissileList() {
  m_nMissileCount = 0;
  m_nMissilePosition = 0;
  for (int32_t i = 0; i < kMissilePaletteSize; ++i) {
    if (i >= 3 && i != m_block.bMissile && !IsMissileColourUnlocked(i)) continue;
    if (i == m_block.bMissile) m_nMissilePosition = m_nMissileCount;
    m_anMissileList[m_nMissileCount++] = i;
  }
}

// Gives 0 for a name it does not know and 1 for a missile palette place without a colour, so
// callers can tell the two apart.
uint32_t COrv7UIColorCustomizeInfo::GetColorByName(const char* pszName) const {
  if (!pszName) return 0;
  const size_t nLength = strnlen(pszName, 64);
  if (std::strncmp(pszName, "ac_color", 8) == 0) {
    if (nLength != 9 || pszName[8] < '1' || pszName[8] > '6') return 0;
    int32_t nWanted = pszName[8] - '1';
    for (uint32_t uColour : m_block.auColour) {
      // The low byte is opacity, so a word up to 255 has no colour in it and marks an unused slot.
      // The number in the name counts used slots only: with slots 0 and 2 in use, "ac_color2"
      // gives slot 2.
      if (uColour <= 255) continue;
      if (nWanted-- == 0) return uColour;
    }
    return 0;
  }
  if (!m_pMissilePalette) return 0;
  // Comparing 11 characters includes the terminator, so only the exact name matches.
  if (nLength == 10 && std::strncmp(pszName, "mssl_color", 11) == 0)
    return m_block.bMissile < m_nMissilePaletteSize ? m_pMissilePalette[m_block.bMissile] : 0;
  // The number needs at least two characters: "mssl_palette01" is the first place of the list,
  // while "mssl_palette1" is not recognised.
  if (nLength > 13 && std::strncmp(pszName, "mssl_palette", 12) == 0) {
    const char* p = pszName + 12;
    long n = 0;
    // Once n reaches a million further digits are ignored, so a long number cannot overflow.
    for (; *p >= '0' && *p <= '9'; ++p) n = n < 1000000 ? n * 10 + (*p - '0') : n;
    const long i = n - 1;
    if (i < 0 || i >= m_nMissileCount) return 1;
    const int32_t nIndex = m_anMissileList[i];
    return nIndex >= 0 && nIndex < m_nMissilePaletteSize ? m_pMissilePalette[nIndex] : 1;
  }
  return 0;
}

void COrv7UIColorCustomizeInfo::GetName(char* pszOut, uint32_t uBytes) const {
  if (!pszOut || uBytes == 0) return;
  // The precision bounds the read, since the name may fill its field without a terminator.
  std::snprintf(pszOut, uBytes, "%.*s", static_cast<int>(strnlen(m_block.szName, kNameBytes)), m_block.szName);
}

// Writes kNameBytes units into pOut21, the last always zero. The stored codes 1 and 2 become '&'
// and '=' for display.
void COrv7UIColorCustomizeInfo::GetNameUnits(char16_t* pOut21) const {
  char szName[kNameBytes + 1] = {};
  std::memcpy(szName, m_block.szName, kNameBytes);
  char16_t aUnits[kNameBytes + 1] = {};
  QxTextUtf8ToUtf16(aUnits, sizeof(aUnits), szName, strnlen(szName, kNameBytes));
  for (uint32_t i = 0; i < kNameBytes; ++i) {
    char16_t c = aUnits[i];
    if (c == 1) c = u'&';
    else if (c == 2) c = u'=';
    pOut21[i] = c;
  }
  pOut21[kNameBytes - 1] = 0;
}

void COrv7UIColorCustomizeInfo::StoreEnteredName(const char16_t* pText, uint32_t uUnits) {
  char16_t aUnits[kNameBytes + 1] = {};
  uint32_t n = 0;
  for (; pText && n < uUnits && n < kNameBytes && pText[n]; ++n) aUnits[n] = pText[n] == u'&' ? char16_t(1) : pText[n];
  char szUtf8[2 * kNameBytes + 8] = {};
  QxTextUtf16ToUtf8(szUtf8, sizeof(szUtf8), aUnits, n * sizeof(char16_t));
  szUtf8[sizeof(szUtf8) - 1] = 0;
  // Cut at a character boundary so the name and its end fit the field.
  size_t nBytes = strnlen(szUtf8, sizeof(szUtf8));
  // The byte at nBytes is the first one dropped. While it is a UTF-8 continuation byte the cut
  // would split a character, so it moves back to that character's lead byte.
  if (nBytes > kNameBytes - 1) {
    nBytes = kNameBytes - 1;
    while (nBytes > 0 && (static_cast<uint8_t>(szUtf8[nBytes]) & 0xC0) == 0x80) --nBytes;
  }
  // Clearing the whole field first removes the old name and leaves the new one terminated.
  std::memset(m_block.szName, 0, kNameBytes);
  std::memcpy(m_block.szName, szUtf8, nBytes);
  m_nChanged = 1;
}

void COrv7UIColorCustomizeInfo::StartEdit(int32_t nMode, int32_t nWidth) {
  if (nMode == 1) {
    m_nEditMode = 1;
    // The missile grid is a single row as wide as the list, so up and down come back to the same
    // cell.
    m_nGridWidth = m_nGridSize = m_nMissileCount;
    m_nCursor = m_nMissilePosition;
    return;
  }
  if (nMode != 0) return;
  m_nEditMode = 0;
  m_nGridSize = kBodyPaletteSize;
  m_nGridWidth = nWidth < 1 ? 1 : nWidth > kBodyPaletteSize ? kBodyPaletteSize : nWidth;
  m_nCursor = 0;
  if (!m_pBodyPalette || m_nSlot < 0 || m_nSlot > 5) return;
  const uint32_t uColour = m_block.auColour[m_nSlot];
  // Starts at the largest float so that the first colour compared is taken. An exact match ends
  // the search; otherwise the nearest colour wins, and the lower index on a tie.
  float fBest = 3.4028235e38f;
  for (int32_t i = 0; i < m_nBodyPaletteSize; ++i) {
    if (m_pBodyPalette[i] == uColour) {
      m_nCursor = i;
      return;
    }
    const float d = Distance(m_pBodyPalette[i], uColour);
    if (d < fBest) {
      fBest = d;
      m_nCursor = i;
    }
  }
}

// One step can move along both axes; up wins over down and left over right. Each axis wraps around
// by itself. The colour in the block stays as it is until CommitCursor.
void COrv7UIColorCustomizeInfo::MoveGridCursor(int32_t nBits) {
  m_nMovedUp = m_nMovedDown = m_nMovedLeft = m_nMovedRight = 0;
  const int32_t w = m_nGridWidth, n = m_nGridSize;
  if (w <= 0 || n <= 0) return;  // not editing
  // Rounded up, so a partly filled last row counts: 10 cells at width 4 make 3 rows.
  const int32_t nRows = (n + w - 1) / w;
  int32_t nRow = m_nCursor / w, nCol = m_nCursor % w;
  if (nBits & 2) {
    nRow = nRow == 0 ? nRows - 1 : nRow - 1;
    m_nMovedUp = m_nChanged = 1;
  } else if (nBits & 4) {
    nRow = nRow + 1 >= nRows ? 0 : nRow + 1;
    m_nMovedDown = m_nChanged = 1;
  }
  if (nBits & 8) {
    nCol = nCol == 0 ? w - 1 : nCol - 1;
    m_nMovedLeft = m_nChanged = 1;
  } else if (nBits & 16) {
    nCol = nCol + 1 >= w ? 0 : nCol + 1;
    m_nMovedRight = m_nChanged = 1;
  }
  m_nCursor = nRow * w + nCol;
  // With 10 cells at width 4, moving up from cell 3 wraps to row 2, column 3, which is cell 11,
  // and ends on 9.
  if (m_nCursor >= n) m_nCursor = n - 1;  // a short last row
}

// Must run before EndEdit, which closes the mode tested here. For the missile the cursor is a
// place in the list, so it is translated into a palette index before it is stored.
void COrv7UIColorCustomizeInfo::CommitCursor() {
  if (m_nEditMode == 0 && m_pBodyPalette && m_nSlot >= 0 && m_nSlot < 6 && m_nCursor >= 0 &&
      m_nCursor < m_nBodyPaletteSize) {
    m_block.auColour[m_nSlot] = m_pBodyPalette[m_nCursor];
  } else if (m_nEditMode == 1 && m_nCursor >= 0 && m_nCursor < m_nMissileCount) {
    m_nMissilePosition = m_nCursor;
    m_block.bMissile = static_cast<uint8_t>(m_anMissileList[m_nCursor]);
  }
}

void COrv7UIColorCustomizeInfo::EndEdit() {
  m_nEditMode = -1;
  // A width of 0 makes MoveGridCursor return without moving.
  m_nGridWidth = m_nCursor = m_nGridSize = 0;
}

int32_t COrv7UIColorCustomizeInfo::CountUsedSlots() const {
  int32_t n = 0;
  for (uint32_t u : m_block.auColour) n += u > 255 ? 1 : 0;
  return n;
}

// The current slot's place among the used ones: with slots 0 and 2 in use and slot 2 current, it
// is 1. It is -1 when no slot up to the current one is in use.
int32_t COrv7UIColorCustomizeInfo::CurrentSlotPosition() const {
  int32_t n = 0;
  for (int32_t i = 0; i <= m_nSlot && i < 6; ++i) n += m_block.auColour[i] > 255 ? 1 : 0;
  return n - 1;
}

void COrv7UIColorCustomizeInfo::MoveSlot(int32_t nDirection) {
  m_nMovedLeft = m_nMovedRight = 0;
  if (CountUsedSlots() == 0 || (nDirection != 2 && nDirection != 3)) return;
  // Going left adds 5, which modulo 6 is one step back without a negative number. From slot 0 it
  // leads to slot 5.
  const int32_t nStep = nDirection == 2 ? 5 : 1;
  int32_t n = m_nSlot < 0 || m_nSlot > 5 ? 0 : m_nSlot;
  // Six steps lead back to the start, so when no other slot is in use n ends on the current slot
  // and nothing moves.
  for (int32_t k = 0; k < 6; ++k) {
    n = (n + nStep) % 6;
    if (m_block.auColour[n] > 255) break;
  }
  if (n == m_nSlot) return;
  m_nSlot = n;
  (nDirection == 2 ? m_nMovedLeft : m_nMovedRight) = 1;
}

// Unlike MoveSlot this stops at both ends, and a step against an end leaves m_nChanged alone.
void COrv7UIColorCustomizeInfo::MovePage(int32_t nDirection) {
  m_nMovedLeft = m_nMovedRight = 0;
  int32_t n = m_nPage;
  if (nDirection == 2 && n > 0) --n;
  else if (nDirection == 3 && n + 1 < m_nPresetCount) ++n;
  if (n == m_nPage) return;
  (n < m_nPage ? m_nMovedLeft : m_nMovedRight) = 1;
  m_nPage = n;
  m_nChanged = 1;
}
