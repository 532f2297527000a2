// What the input code reads of the player's object. The game installs the hooks at start-up
// (game/object/ObjInputHooks.h); without them there is no player object.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

// The player's analog-input byte: while set the player's flight input takes analog values.
// Nothing sets it yet.
extern uint8_t g_bPlayerAnalogInput;

struct SInputPlayerHooks {
  // The player object's kind; false without a player object.
  bool (*pfnPlayerKind)(int32_t& nKind) = nullptr;
  // The player object's skill test; false without a player object.
  bool (*pfnPlayerSkill)(bool& bSkill) = nullptr;
  // True for a player helicopter.
  bool (*pfnPlayerIsHeli)() = nullptr;
  // An object's skill test.
  bool (*pfnObjSkill)(const COrv7ObjBase* pObj) = nullptr;
};

void SetInputPlayerHooks(const SInputPlayerHooks& hooks);
const SInputPlayerHooks& GetInputPlayerHooks();

}  // namespace ORV
