// The radio's view of the world over the current object manager: objects by slot, the player
// and the member slots, the units, the HUD's display flags.
#pragma once
#include "game/mission/radio/RadioWorld.h"

namespace ORV {

class COrv7Arms;

class COrv7ObjRadioWorld : public COrv7RadioWorld {
public:
  // Installs the one radio world of the object layer (false uninstalls).
  static void Install(bool bOn);
  // The radio's handle of a live weapon (its serial + 1; 0 for none).
  static uint32_t ArmsHandle(const COrv7Arms* pWeapon);

  int32_t ObjSlotCount() const override;
  bool GetObj(int32_t nId, SRadioObj* pOut) const override;
  int32_t PlayerId() const override;
  int32_t MemberSlotObj(int32_t nSlot) const override;
  // Units of the unit manager: appeared ones are active; side, members and position.
  int32_t UnitCount() const override;
  bool UnitExists(int32_t nUnit) const override;
  bool UnitActive(int32_t nUnit) const override;
  uint32_t UnitTeam(int32_t nUnit) const override;
  int32_t UnitMemberCount(int32_t nUnit) const override;
  int32_t UnitMember(int32_t nUnit, int32_t i) const override;
  bool UnitPosition(int32_t nUnit, float* pXyz) const override;
  // The HUD's display flags (0 without a HUD).
  uint32_t HudDisplayFlags() const override;
  // The online session's battle rule (1 capital battle, 2 battle royal, 4 domination; 0 offline)
  // and the battle-royal points and ranks of its slots.
  int32_t BattleRule() const override;
  int32_t Point(int32_t nSlot) const override;
  int32_t Rank(int32_t nSlot) const override;
  int32_t FindPlayerByRank(int32_t nRank) const override;
  // The domination control's capture points as the bases: their units, the team each unit holds
  // (0 for a neutral one) and the two teams' scores (0x20000000 first); no bases (-1) in any other
  // mission.
  int32_t DominationBaseCount() const override;
  int32_t DominationBaseUnit(int32_t n) const override;
  uint32_t DominationBaseTeam(int32_t n) const override;
  int32_t DominationScore(int32_t n) const override;
  // The group id of the current play's mission record (0 without one).
  int32_t MissionGroupId() const override;
  // The object can be locked on and projects inside the screen of the current camera.
  bool IsTargetableOnScreen(int32_t nId) const override;
  // The camera director's focus state (0 idle, 1 offered, 2 focusing) and the map's ground height.
  int32_t FocusSequenceState() const override;
  // The HUD shows the message (by its id) in its class's slot.
  bool HudHasMessage(uint32_t uCode) const override;
  float GroundHeight(float fX, float fZ) const override;
  bool HasTrackedWeaponType(uint32_t uType) const override;
  // Live weapons of the arms manager by their handle.
  int32_t ArmsClass(uint32_t uArms) const override;
  bool IsArmsLive(uint32_t uArms) const override;
  bool IsArmsHoming(uint32_t uArms) const override;
  uint32_t ArmsFlags(uint32_t uArms) const override;
  // The flight-path database's ASM course: -1 without the database or the course.
  int32_t AsmPathAllFlagged(uint32_t uPath) const override;
  // The DFM component: its pursuers are the held targets; a pursuer's value is past its limit
  // once its pursuit ran longer than its minimum press time. The player aircraft's DFM player:
  // its chase outcome is the result code, its gauge the larger of its angle and distance ratios.
  int32_t DfmHeldTarget(int32_t nId, int32_t i) const override;
  int32_t DfmTarget(int32_t nId) const override;
  bool DfmOverLimit(int32_t nId) const override;
  int32_t DfmResultCode(int32_t nId) const override;
  bool DfmPlayerGauge(int32_t nId, float* pGauge, uint8_t* pByte) const override;
  bool DfmAsmCondition(int32_t nId) const override;
  // The player's weapon set (special weapons: slot 3), fire, lock-on and its candidates; the
  // player helicopter's manoeuvre playback; another object fires while its flight has an active
  // weapon entry.
  bool SpecialWeapon(int32_t i, uint32_t* pWeapon, uint32_t* pState) const override;
  bool WeaponSlot(int32_t nId, int32_t n, SRadioWeaponSlot* pOut) const override;
  bool IsFiring(int32_t nId) const override;
  int32_t LockOnHolds(int32_t nId, int32_t nTarget) const override;
  int32_t LockCandidate(int32_t nId, int32_t i) const override;
  bool IsManeuverPlaying(int32_t nId) const override;
  // The UI's text lists in the HUD's language.
  int32_t LineTextLead(uint32_t uTextId) const override;
  // The vibration manager plays a line's pattern.
  void PlayVibration(uint32_t uPattern) override;
  // The HUD keeps the subtitle for its frame.
  void ShowSubtitle(uint32_t uSpeakerText, uint32_t uArgb, uint32_t uLineText) override;
};

}  // namespace ORV
