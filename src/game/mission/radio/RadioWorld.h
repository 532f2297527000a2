// What the radio reads of the objects, units, HUD and online play. The game installs the one over
// its managers; without it there are no objects, so every condition on them is false.
#pragma once
#include <cstdint>

// One object as the radio conditions see it (a copy, taken per query).
struct SRadioObj {
  static constexpr uint32_t kDestroyedBits = 0x80007Fu;
  uint16_t id = 0xFFFF;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  uint32_t stateFlags = 0;    // class bits 0x1, 0x2
  uint32_t lifeFlags = 0;     // 0x80007F destroyed or dying
  uint32_t controlFlags = 0;  // 0x10, 0x20, 0x80, sign bit
  uint32_t thirdFlags = 0;
  uint32_t classFlags = 0;    // 0x4, 0x10000000: not counted
  uint32_t activeFlags = 0;   // bit 1: active
  uint32_t engineFlags = 0;
  int32_t category = 0;
  int32_t aircraftClass = 0;
  int32_t kind = 0;  // object kind (13: another player's aircraft)
  int32_t type = 0;
  uint32_t team = 0;
  int32_t targetId = -1;  // -1 none
  int32_t attackerId = -1;  // its last attacker, -1 none
  int32_t unitIndex = -1;
  int32_t onlineSlot = -1;
  uint32_t talkerName = 0;
  uint32_t secondKey = 0;
  uint8_t isPlayer = 0;
  uint8_t isBot = 0;
  uint8_t inDfm = 0;
  uint8_t hasDfm = 0;
  uint8_t dfmActive = 0;
  uint32_t dfmFlags = 0;  // 0x1 active, 0x2 pursued, 0x4 pursuing
  float damagePercent = 0.0f;
  float groundHeight = 0.0f;  // ground below it

  bool IsDestroyed() const { return (lifeFlags & kDestroyedBits) != 0; }
  bool IsActive() const { return (activeFlags & 0x2) != 0; }
};

// One equipment slot of a player's weapon set.
struct SRadioWeaponSlot {
  int32_t kind = 0;
  uint8_t ready = 0;
  uint8_t selected = 0;
  float gauge = 0.0f;
  uint32_t remaining = 0;
  uint32_t capacity = 0;  // 0 unlimited
  uint32_t weaponCode = 0;
};

class COrv7RadioWorld {
public:
  virtual ~COrv7RadioWorld() = default;
  // The installed world, else the empty one (never null).
  static COrv7RadioWorld& Get();
  static void SetInstance(COrv7RadioWorld* pWorld);

  // Object slots 0..ObjSlotCount()-1; false for an empty slot.
  virtual int32_t ObjSlotCount() const { return 0; }
  virtual bool GetObj(int32_t /*nId*/, SRadioObj* /*pOut*/) const { return false; }
  virtual int32_t PlayerId() const { return -1; }
  virtual int32_t MemberSlotObj(int32_t /*nSlot*/) const { return -1; }
  virtual int32_t LocalSlot() const { return 0; }
  // Units: -1 past the last; members -1 when missing.
  virtual int32_t UnitCount() const { return 0; }
  virtual bool UnitExists(int32_t /*nUnit*/) const { return false; }
  virtual uint32_t UnitTalkerKey(int32_t /*nUnit*/) const { return 0; }
  virtual bool UnitActive(int32_t /*nUnit*/) const { return false; }
  virtual uint32_t UnitTeam(int32_t /*nUnit*/) const { return 0; }
  virtual int32_t UnitMemberCount(int32_t /*nUnit*/) const { return 0; }
  virtual int32_t UnitMember(int32_t /*nUnit*/, int32_t /*i*/) const { return -1; }
  // HUD.
  virtual uint32_t HudDisplayFlags() const { return 0; }
  virtual bool HudInNormalPlay() const { return true; }
  virtual bool HudHasMessage(uint32_t /*uCode*/) const { return false; }
  virtual float HudGauge(int32_t /*n*/) const { return 0.0f; }
  // The camera director's focus sequence state.
  virtual int32_t FocusSequenceState() const { return 0; }
  // Online play: the battle rule word, the point limit, battle points and ranks.
  virtual int32_t BattleRule() const { return 0; }
  virtual int32_t PointLimit() const { return 0; }
  virtual int32_t Point(int32_t /*nSlot*/) const { return 0; }
  virtual int32_t Rank(int32_t /*nSlot*/) const { return 0; }
  virtual int32_t FindPlayerByRank(int32_t /*nRank*/) const { return -1; }
  // The online player record's talker row and column of a member slot.
  virtual bool SlotTalker(int32_t /*nSlot*/, uint32_t* /*pRow*/, uint32_t* /*pColumn*/) const { return false; }
  // Domination control: -1 without one; a base's unit -1 when it has none.
  virtual int32_t DominationBaseCount() const { return -1; }
  virtual int32_t DominationBaseUnit(int32_t /*n*/) const { return -1; }
  // A base's owner team word (0 none) and the control's two score words.
  virtual uint32_t DominationBaseTeam(int32_t /*n*/) const { return 0; }
  virtual int32_t DominationScore(int32_t /*n*/) const { return 0; }
  virtual bool UnitPosition(int32_t /*nUnit*/, float* /*pXyz*/) const { return false; }
  // Arms objects by handle: their arms class (-1 none) and whether they still fly.
  virtual int32_t ArmsClass(uint32_t /*uArms*/) const { return -1; }
  virtual bool IsArmsLive(uint32_t /*uArms*/) const { return false; }
  virtual bool IsArmsHoming(uint32_t /*uArms*/) const { return false; }
  virtual uint32_t ArmsFlags(uint32_t /*uArms*/) const { return 0; }
  // The arms class of the weapon template a weapon id names; -1 none.
  virtual int32_t TemplateArmsClass(uint32_t /*uWeapon*/) const { return -1; }
  // Targetable and projecting onto the screen with positive coordinates.
  virtual bool IsTargetableOnScreen(int32_t /*nId*/) const { return false; }
  virtual float GroundHeight(float /*fX*/, float /*fZ*/) const { return 0.0f; }
  // An object's movement state.
  virtual int32_t MovementState(int32_t /*nId*/) const { return 0; }
  // The flight-path database's ASM path of that id: -1 no database or no path, else 1 when all
  // its marks are flagged, 0 otherwise.
  virtual int32_t AsmPathAllFlagged(uint32_t /*uPath*/) const { return -1; }
  // The mission information's group id.
  virtual int32_t MissionGroupId() const { return 0; }
  // The arms manager's tracked weapons hold one of that weapon type.
  virtual bool HasTrackedWeaponType(uint32_t /*uType*/) const { return false; }
  // The DFM component of an object: held target i (0..3; -1 none), the marker flag, the active
  // test, and as a pursuer whether its DFM value is past its limit.
  virtual int32_t DfmHeldTarget(int32_t /*nId*/, int32_t /*i*/) const { return -1; }
  // The DFM component's own target (its chase target); -1 none.
  virtual int32_t DfmTarget(int32_t /*nId*/) const { return -1; }
  virtual bool DfmMarker(int32_t /*nId*/) const { return false; }
  virtual bool DfmOverLimit(int32_t /*nId*/) const { return false; }
  // The player aircraft's DFM result code: kNoPlayerAircraft, kNoDfmPlayer, else the code.
  static constexpr int32_t kNoPlayerAircraft = -2;
  static constexpr int32_t kNoDfmPlayer = -1;
  virtual int32_t DfmResultCode(int32_t /*nId*/) const { return kNoPlayerAircraft; }
  // The player aircraft's DFM gauge (the larger of its angle and distance ratios) and its byte;
  // false without a DFM player.
  virtual bool DfmPlayerGauge(int32_t /*nId*/, float* /*pGauge*/, uint8_t* /*pByte*/) const { return false; }
  // The byte of the arms manager the pilots' ten-frame sample takes.
  virtual uint8_t ArmsSampleByte() const { return 0; }
  // The two state numbers of an NPC aircraft (0 for other objects).
  virtual void NpcStates(int32_t /*nId*/, uint32_t* pA, uint32_t* pB) const { *pA = *pB = 0; }
  // The player's three special-weapon equipment records: weapon id and state word; false past
  // the last or without a player.
  virtual bool SpecialWeapon(int32_t /*i*/, uint32_t* /*pWeapon*/, uint32_t* /*pState*/) const { return false; }
  // A player's equipment slot n (0..3); false for an empty slot or no player.
  virtual bool WeaponSlot(int32_t /*nId*/, int32_t /*n*/, SRadioWeaponSlot* /*pOut*/) const { return false; }
  // A player: its first weapon slot fires; another object: its flight has an active weapon entry.
  virtual bool IsFiring(int32_t /*nId*/) const { return false; }
  // A player's lock-on: -1 without one; with a target whether a seeker holds it, without one
  // whether any seeker holds a target.
  virtual int32_t LockOnHolds(int32_t /*nId*/, int32_t /*nTarget*/) const { return -1; }
  // Candidate i (0..11) of a player's lock-on list; -1 none.
  virtual int32_t LockCandidate(int32_t /*nId*/, int32_t /*i*/) const { return -1; }
  // A player's DFM player reports its ASM condition.
  virtual bool DfmAsmCondition(int32_t /*nId*/) const { return false; }
  // A player helicopter's manoeuvre playback runs.
  virtual bool IsManeuverPlaying(int32_t /*nId*/) const { return false; }
  // The first character of the text of that id in the text lists; -1 when there is none.
  virtual int32_t LineTextLead(uint32_t /*uTextId*/) const { return -1; }
  // A line's vibration pattern starts at once.
  virtual void PlayVibration(uint32_t /*uPattern*/) {}
  // The replay is shown at a changed speed (a speed input held with the clock scaled).
  virtual bool ReplaySpeedChanged() const { return false; }
  // A radio subtitle this frame: the speaker's text in its colour (ARGB) and the line's text.
  virtual void ShowSubtitle(uint32_t /*uSpeakerText*/, uint32_t /*uArgb*/, uint32_t /*uLineText*/) {}
};
