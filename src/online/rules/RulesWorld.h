// What the online team-play rules read of the objects above the online layer: the aircraft of a
// session slot. The game installs the reader at mission set-up; without it no slot has an object.
#pragma once
#include <cstdint>

struct SOrv7RulesObject {
  bool bOnlineRecord = false;  // the object has an online player record
  bool bBot = false;
  bool bLocalPlayer = false;
  bool bPlayer = false;  // the local player or another player (not a bot)
  bool bDown = false;
  bool bActive = false;  // bits 0 and 1 of its state byte
  uint32_t uTeam = 0;    // its team word
  int32_t nSlot = -1;
  int32_t nPursuitTarget = -1;  // the slot its engaged pursuit (DFM) component chases, -1 none
};

struct SOrv7RulesWorld {
  // The object of a session slot; false when the slot has none.
  bool (*pfnSlotObject)(int32_t nSlot, SOrv7RulesObject* pOut) = nullptr;
  // Skill effect 54 of a slot and its value; the slot's support-weapon counter.
  bool (*pfnSupportSkill)(int32_t nSlot, float* pfValue) = nullptr;
  int32_t (*pfnSupportWeaponCounter)(int32_t nSlot) = nullptr;
  // A support-ready notice to the HUD's notice queue (kind 7): the slot and whether it is the
  // local player's.
  void (*pfnSupportReadyNotice)(int32_t nSlot, bool bLocal) = nullptr;
  // The support condition (18 bytes) to every member.
  bool (*pfnSendSupportCondition)(const uint8_t* pRecord, uint32_t uSize) = nullptr;
};

const SOrv7RulesWorld& GetRulesWorld();
void SetRulesWorld(const SOrv7RulesWorld& world);
bool GetRulesSlotObject(int32_t nSlot, SOrv7RulesObject* pOut);
