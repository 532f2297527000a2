// Input: an aircraft row's scheme table (the bytes of the list item, its counts taken as they
// come), then texture slot names separated by zero bytes, then entered-name units. The scheme
// is loaded, every name asked for its colour, the name stored and read back, and the editing
// moves run; nothing may be written past the colour block's name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ui/UIColorCustomize.h"
#include "ui/UISelectList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  SAircraftListItem item;
  std::memset(&item, 0, sizeof(item));
  const size_t nItem = nSize < sizeof(item) ? nSize : sizeof(item);
  std::memcpy(&item, pData, nItem);
  COrv7UIColorCustomizeInfo info;
  info.Load(item);
  const uint8_t* p = pData + nItem;
  size_t n = nSize - nItem;
  // Names up to the first 0xFF byte.
  size_t nNames = 0;
  while (nNames < n && p[nNames] != 0xFF) ++nNames;
  std::string names(reinterpret_cast<const char*>(p), nNames);
  for (size_t at = 0; at <= names.size();) {
    size_t end = names.find('\0', at);
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(at, end - at);
    (void)info.GetColorByName(name.c_str());
    at = end + 1;
  }
  p += nNames;
  n -= nNames;
  if (n > 0) {
    ++p;
    --n;
  }
  const uint32_t auBefore[6] = {info.m_block.auColour[0], info.m_block.auColour[1], info.m_block.auColour[2],
                                info.m_block.auColour[3], info.m_block.auColour[4], info.m_block.auColour[5]};
  const uint8_t bMissile = info.m_block.bMissile;
  char16_t aUnits[64] = {};
  const uint32_t uUnits = static_cast<uint32_t>(n / 2 < 64 ? n / 2 : 64);
  std::memcpy(aUnits, p, uUnits * 2);
  info.StoreEnteredName(aUnits, uUnits);
  if (std::memcmp(auBefore, info.m_block.auColour, sizeof(auBefore)) != 0 || bMissile != info.m_block.bMissile)
    std::abort();
  if (std::memchr(info.m_block.szName, 0, sizeof(info.m_block.szName)) == nullptr) std::abort();
  char szName[32];
  info.GetName(szName, sizeof(szName));
  char16_t aBack[21];
  info.GetNameUnits(aBack);
  // The editing moves over what was loaded, with the grid width and moves from the units.
  info.StartEdit(uUnits % 2, uUnits > 0 ? static_cast<int32_t>(static_cast<int16_t>(aUnits[0])) : 0);
  for (uint32_t i = 1; i < uUnits; ++i) {
    info.MoveGridCursor(aUnits[i] & 0xF);
    if (aUnits[i] & 0x10) info.MoveSlot((aUnits[i] & 0x20) ? 1 : -1);
    if (aUnits[i] & 0x40) info.MovePage((aUnits[i] & 0x80) ? 1 : -1);
    if (aUnits[i] & 0x100) info.CommitCursor();
  }
  info.EndEdit();
  (void)info.CountUsedSlots();
  (void)info.CurrentSlotPosition();
  for (int32_t k = -1; k <= COrv7UIColorCustomizeInfo::kMissilePaletteSize; ++k) (void)info.GetMissileListEntry(k);
  return 0;
}
