// The game's key input of one UI movie: key bindings with input levels, direction groups and
// named prompts, mapped onto the UI player's key codes from the menu input state.
#pragma once
#include <cstdint>

#include "vexil/System.h"

struct MenuInputState;

class COrv7VexilKeyInput : public vexil::KeyInput {
public:
  static constexpr int32_t kMaxBindings = 64;
  // Groups: 0 none, 1 up, 2 down, 3 left, 4 right.
  struct SBinding {
    int32_t nKeyCode;
    int32_t nInput;
    uint32_t uTrigger;
    uint32_t uLevel;
    int32_t nGroup;
    float fValue;
    uint32_t uNameId;
  };

  struct SKeyEntry {
    int32_t nKeyCode;
    int32_t nOrder;  // place on the prompt line
    int32_t nInput;
  };
  // The key table entry of a code; null when the code has none.
  static const SKeyEntry* FindKey(int32_t nKeyCode);

  // Key state of the last poll.
  bool KeyWentDown() override { return m_bKeyDown != 0; }
  bool IsKeyDown(uint16_t nKeyCode) override { return m_bKeyDown != 0 && nKeyCode == m_nKeyCode; }
  bool IsKeyToggled(uint16_t) override { return false; }
  bool KeyWentUp() override { return m_bKeyUp != 0; }
  int16_t GetLastCharCode() override { return m_nCharCode; }
  int16_t GetLastKeyCode() override { return static_cast<int16_t>(m_nKeyCode); }

  // Once per movie step before the player advances: registers the prompts, then reports the
  // first binding that fires or is released.
  void Poll();

  // False when the code is not in the key table or the list is full.
  bool AddKey(int32_t nKeyCode, const char* pszLabel, uint32_t uTrigger, uint32_t uLevel);
  // Each integer holds up to four two-digit key codes, lowest pair first; answers how many were
  // added, or -1 when the list filled up.
  int32_t AddKeys(const int32_t* pPacked, int32_t nCount, uint32_t uTrigger, uint32_t uLevel);
  int32_t AddKeys(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, uint32_t uTrigger, uint32_t uLevel);
  // Axes bit 0 up and down, bit 1 left and right; sources bits 0-2 pick the three inputs of a
  // direction. Answers how many were added, or -1 when the list filled up.
  int32_t AddDirections(uint32_t uSources, uint32_t uAxes, const char* pszLabel, uint32_t uTrigger, uint32_t uLevel);
  void ClearBindings() { m_nBindings = 0; }
  // The value of the first binding of the code at its last hit; 0 when none.
  float GetKeyValue(int32_t nKeyCode) const;
  // Bit (1 << group) for every direction binding that fires now; changes nothing.
  uint32_t GetFiringGroups() const;

  int32_t GetBindingCount() const { return m_nBindings; }
  const SBinding& GetBinding(int32_t i) const { return m_aBinding[i]; }
  uint32_t GetUsedGroups() const { return m_uUsedGroups; }
  // The input state polled; null reads the game's menu map.
  void SetInputState(const MenuInputState* pState) { m_pState = pState; }
  const MenuInputState* GetInputState() const { return m_pState; }

private:
  bool Append(int32_t nKeyCode, int32_t nInput, uint32_t uTrigger, uint32_t uLevel, int32_t nGroup, uint32_t uNameId);
  static bool Fires(const SBinding& b, const MenuInputState& s, uint32_t uLevel, uint32_t uUsed);

  SBinding m_aBinding[kMaxBindings] = {};
  int32_t m_nBindings = 0;
  uint32_t m_uUsedGroups = 0;
  uint8_t m_bKeyDown = 0;
  uint8_t m_bKeyUp = 0;
  int16_t m_nCharCode = 0;  // cleared on every poll, never set
  uint16_t m_nKeyCode = 0;
  const MenuInputState* m_pState = nullptr;
};
