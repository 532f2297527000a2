// The object manager as the input layer reads it: the current manager and its player object.
// No mission builds one yet, so there is no current object manager.
#pragma once
#include <cstdint>

// Object kinds the input layer tells apart.
enum EObjKind : int32_t {
  kObjKindPlayerPlane = 3,
  kObjKindPlayerHeli = 4,
  kObjKindPlayerGunner = 5,
  kObjKindGunshipGunner = 6,
  kObjKindGround = 9,
  kObjKindHuman = 19,
};

class COrv7Obj {
public:
  virtual ~COrv7Obj() = default;
  EObjKind GetObjKind() const { return m_eKind; }
  // The player's skill test: no manoeuvre playback, the arms handle resolves and the charge is
  // above its level's threshold. No player object has arms or charge yet: false.
  virtual bool TestPlayerSkill() const { return false; }

  EObjKind m_eKind = kObjKindPlayerPlane;
  int32_t m_nPlayerType = 0;
};

class COrv7ObjManager {
public:
  // Null outside missions.
  COrv7Obj* GetPlayerObj() const { return m_pPlayer; }

  COrv7Obj* m_pPlayer = nullptr;
};

// The current object manager, null while none exists.
COrv7ObjManager* CurrentObjManager();
// Made current by the mission code (and by tests); null clears it.
void SetCurrentObjManager(COrv7ObjManager* pManager);

// The player's analog-input byte: while set the player's flight input takes analog values.
// Nothing sets it yet.
extern uint8_t g_bPlayerAnalogInput;
