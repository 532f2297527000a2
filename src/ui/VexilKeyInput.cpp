/*
 * Keeps an ordered list of bindings and turns the menu input state into at most one key event per
 * poll. The Add methods look up or carry the input bit of a key code and append through one
 * bounded routine. Poll first hands named bindings to the text manager, then walks the list in
 * order and stops at the first one that fires or is released, so the order of adding is the
 * priority. A binding takes part only while its level is at least the effective input level.
 */
#include "ui/VexilKeyInput.h"

#include "core/NameHash.h"
#include "game/input/Orv7Input.h"
#include "ui/UiInputLevel.h"
#include "ui/VexilTextManager.h"

namespace {

constexpr COrv7VexilKeyInput::SKeyEntry kKeys[] = {
    {50, 4, 8},   {87, 5, 9},   {81, 6, 10},  {69, 7, 11},  {83, 8, 0},   {88, 9, 1},   {65, 10, 2},
    {68, 11, 3},  {74, 12, 12}, {77, 13, 13}, {72, 14, 14}, {75, 15, 15}, {55, 25, 4},  {37, 2, 2},
    {85, 27, 5},  {89, 26, 6},  {73, 28, 7},  {84, 24, 16}, {82, 23, 17}, {49, 19, 18}, {51, 20, 20},
    {54, 21, 19}, {56, 22, 21}, {52, 17, 22}, {53, 18, 23}, {79, 29, 24}, {67, 30, 25}, {38, 1, 0},
};

// Directions exclude each other in pairs: when group 1 fires, 6 (bits 1 and 2) is marked, which
// also blocks group 2. Group 0 yields no bits, so ordinary keys block nothing.
uint32_t GroupBits(int32_t nGroup) {
  if (nGroup == 1 || nGroup == 2) return 6;
  if (nGroup == 3 || nGroup == 4) return 0x18;
  return 0;
}

// A null label gives 0, which Poll takes as no prompt.
uint32_t NameId(const char* pszLabel) { return pszLabel ? CalcCrc32N(pszLabel, 64) : 0; }

}  // namespace

const COrv7VexilKeyInput::SKeyEntry* COrv7VexilKeyInput::FindKey(int32_t nKeyCode) {
  for (const SKeyEntry& k : kKeys)
    if (k.nKeyCode == nKeyCode) return &k;
  return nullptr;
}

bool COrv7VexilKeyInput::Append(int32_t nKeyCode, int32_t nInput, uint32_t uTrigger, uint32_t uLevel, int32_t nGroup,
                                uint32_t uNameId) {
  if (m_nBindings >= kMaxBindings) return false;
  m_aBinding[m_nBindings++] = SBinding{nKeyCode, nInput, uTrigger, uLevel, nGroup, 0.0f, uNameId};
  return true;
}

bool COrv7VexilKeyInput::AddKey(int32_t nKeyCode, const char* pszLabel, uint32_t uTrigger, uint32_t uLevel) {
  const SKeyEntry* k = FindKey(nKeyCode);
  return k && Append(nKeyCode, k->nInput, uTrigger, uLevel, 0, NameId(pszLabel));
}

// Splits each integer from its low end: 5087 gives 87, then 50, then two zero pairs that are
// skipped. Codes outside the key table are skipped as well and not counted. On -1 the bindings
// added before the list filled up remain.
int32_t COrv7VexilKeyInput::AddKeys(const int32_t* pPacked, int32_t nCount, uint32_t uTrigger, uint32_t uLevel) {
  int32_t nAdded = 0;
  for (int32_t i = 0; pPacked && i < nCount; ++i) {
    uint32_t v = static_cast<uint32_t>(pPacked[i]);
    for (int32_t pair = 0; pair < 4; ++pair, v /= 100) {
      const int32_t nCode = static_cast<int32_t>(v % 100);
      const SKeyEntry* k = nCode ? FindKey(nCode) : nullptr;
      if (!k) continue;
      if (!Append(nCode, k->nInput, uTrigger, uLevel, 0, 0)) return -1;
      ++nAdded;
    }
  }
  return nAdded;
}

int32_t COrv7VexilKeyInput::AddKeys(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, uint32_t uTrigger,
                                    uint32_t uLevel) {
  const int32_t an[5] = {a, b, c, d, e};
  return AddKeys(an, 5, uTrigger, uLevel);
}

int32_t COrv7VexilKeyInput::AddDirections(uint32_t uSources, uint32_t uAxes, const char* pszLabel, uint32_t uTrigger,
                                          uint32_t uLevel) {
  // Without a trigger bit a direction would react only to the state's own uTrigger mask, so 0
  // becomes 1, the pressed bit.
  if (uTrigger == 0) uTrigger = 1;
  struct Direction {
    uint32_t uAxis;
    int32_t nKeyCode, nGroup, anInput[3];
  };
  // Left and up lead their axes because the name goes to the first binding added, and only their
  // codes 37 and 38 have the key table entry that Poll needs to register a prompt.
  static constexpr Direction kDirections[] = {
      {2, 37, 3, {10, 2, 14}}, {1, 38, 1, {8, 0, 12}}, {2, 39, 4, {11, 3, 15}}, {1, 40, 2, {9, 1, 13}}};
  uint32_t uNameId = NameId(pszLabel);
  int32_t nAdded = 0;
  for (const Direction& d : kDirections) {
    if (!(uAxes & d.uAxis)) continue;
    for (int32_t s = 0; s < 3; ++s) {
      if (!(uSources & (1u << s))) continue;
      if (!Append(d.nKeyCode, d.anInput[s], uTrigger, uLevel, d.nGroup, uNameId)) return -1;
      // One prompt stands for the whole set of directions, so the later bindings go without a
      // name.
      uNameId = 0;
      ++nAdded;
    }
  }
  return nAdded;
}

float COrv7VexilKeyInput::GetKeyValue(int32_t nKeyCode) const {
  for (int32_t i = 0; i < m_nBindings; ++i)
    if (m_aBinding[i].nKeyCode == nKeyCode) return m_aBinding[i].fValue;
  return 0.0f;
}

// Bit 2 of the binding's trigger accepts a held input and bit 1 a pressed one, while the state's
// uTrigger mask fires it whatever the binding asks for.
bool COrv7VexilKeyInput::Fires(const SBinding& b, const MenuInputState& s, uint32_t uLevel, uint32_t uUsed) {
  if (uLevel > b.uLevel || (uUsed & (1u << b.nGroup))) return false;
  const uint32_t bit = 1u << b.nInput;
  return ((b.uTrigger & 2) && (s.uHeld & bit)) || ((b.uTrigger & 1) && (s.uPressed & bit)) || (s.uTrigger & bit);
}

// Runs through the whole list instead of stopping at the first hit, with a local used mask so that
// Poll's state is untouched. If up fires first, the mask becomes 6, down is refused, and the
// answer holds bit 1 only.
uint32_t COrv7VexilKeyInput::GetFiringGroups() const {
  MenuInputState polled;
  const MenuInputState* s = m_pState;
  if (!s) {
    FillMenuInputState(ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kMenu], &polled);
    s = &polled;
  }
  const uint32_t uLevel = static_cast<uint32_t>(GetEffectiveInputLevel());
  uint32_t uUsed = 0, uGroups = 0;
  for (int32_t i = 0; i < m_nBindings; ++i) {
    const SBinding& b = m_aBinding[i];
    if (b.nGroup < 1 || b.nGroup > 4 || !Fires(b, *s, uLevel, uUsed)) continue;
    uGroups |= 1u << b.nGroup;
    uUsed |= GroupBits(b.nGroup);
  }
  return uGroups;
}

void COrv7VexilKeyInput::Poll() {
  MenuInputState polled;
  const MenuInputState* s = m_pState;
  if (!s) {
    FillMenuInputState(ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kMenu], &polled);
    s = &polled;
  }
  const uint32_t uLevel = static_cast<uint32_t>(GetEffectiveInputLevel());
  for (int32_t i = 0; i < m_nBindings; ++i) {
    const SBinding& b = m_aBinding[i];
    // The used groups still come from the previous poll here, so a direction pair that fired then
    // registers no prompt now; the mask is cleared only after this loop.
    if (b.uLevel < uLevel || (m_uUsedGroups & (1u << b.nGroup)) || b.uNameId == 0) continue;
    if (const SKeyEntry* k = FindKey(b.nKeyCode))
      COrv7VexilTextManager::GetInstance().RegisterButtonMessage(k->nOrder, b.nKeyCode, b.uNameId);
  }
  m_uUsedGroups = 0;
  m_bKeyDown = m_bKeyUp = 0;
  m_nCharCode = 0;
  for (int32_t i = 0; i < m_nBindings; ++i) {
    SBinding& b = m_aBinding[i];
    b.fValue = 0.0f;
    if (Fires(b, *s, uLevel, m_uUsedGroups)) {
      b.fValue = s->afValue[b.nInput];
      m_uUsedGroups |= GroupBits(b.nGroup);
      m_nKeyCode = static_cast<uint16_t>(b.nKeyCode);
      m_bKeyDown = 1;
      // Later bindings are not visited after a hit, so their fValue stays as an earlier poll left
      // it.
      return;
    }
    // Checked within the same pass, so a release on an earlier binding is reported ahead of a
    // press on a later one.
    if (uLevel <= b.uLevel && !(m_uUsedGroups & (1u << b.nGroup)) && (s->uReleased & (1u << b.nInput))) {
      m_nKeyCode = static_cast<uint16_t>(b.nKeyCode);
      m_bKeyUp = 1;
      return;
    }
  }
}
