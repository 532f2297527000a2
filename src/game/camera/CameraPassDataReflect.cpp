/*
 * Maps a camera number to writes on a view's slots 0 to 2 through one large switch. Apply first
 * reads the pass database, the player's aircraft, its category and the setting into a Situation;
 * the matching case then picks a pass number or a record and hands it to the view. BySide turns an
 * entry side into a branch tag or a pass number for the special-flight cases. Nothing is kept here
 * between calls, but cases 48 to 50 clear the director's result pass, so the order in which camera
 * numbers are applied can change what a later call picks.
 */
#include "game/camera/CameraPassDataReflect.h"

#include "game/camera/CameraGameDirector.h"
#include "game/camera/CameraImpl.h"
#include "game/camera/CameraPassDataBase.h"
#include "game/camera/CameraPlayerReadings.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "save/SettingParamList.h"

namespace {

constexpr int32_t kStandard = 0;
constexpr int32_t kClassic = 1;
// Side 1 has no constant because BySide sends it, like unknown values, to the basic choice.
constexpr int32_t kSideFront = 0;
constexpr int32_t kSideLeft = 2;
constexpr int32_t kSideRight = 3;
constexpr int32_t kSideFrontAgain = 4;

// Filled afresh in each Apply call. Both pointers may be null and the helpers absorb that: without
// a database a lookup gives no record, and without aircraft information an attribute reads as not
// set.
struct Situation {
  uint32_t uAircraft = 0;
  int32_t nCategory = 0;  // 3 helicopter, 5 bomber
  int32_t nSetting = COrv7SettingParamList::kAbsent;
  const ORV::COrv7CameraPassDataBase* pBase = nullptr;
  const ORV::COrv7AircraftInformation* pInfo = nullptr;

  bool HasAttribute(uint32_t uMask) const { return pInfo && pInfo->HasAttribute(uAircraft, uMask); }
  const CameraPassRecord* Pass(int32_t n) const { return pBase ? pBase->GetPass(n) : nullptr; }
  const CameraPassRecord* Cockpit(int32_t n) const { return pBase ? pBase->GetCockpitPass(n) : nullptr; }
  const CameraPassRecord* AircraftPass(int32_t n) const { return pBase ? pBase->GetAircraftPass(n) : nullptr; }
};

// The pass of the side: front (and 4 where the row says so), left, right, else basic.
int32_t BySide(int32_t nSide, bool bFrontAgain, int32_t nFront, int32_t nLeft, int32_t nRight, int32_t nBasic) {
  // With the choices 0, 2, 3, 1 (front, left, right, basic), side 4 gives 0 when bFrontAgain is
  // set and 1 when it is not. Side 2 gives 2 either way.
  if (nSide == kSideFront || (bFrontAgain && nSide == kSideFrontAgain)) return nFront;
  if (nSide == kSideLeft) return nLeft;
  if (nSide == kSideRight) return nRight;
  return nBasic;
}

}  // namespace

void COrv7CameraPassDataReflect::Apply(COrv7CameraImpl* pView, int32_t nCameraNumber,
                                       ORV::COrv7CameraGameDirector* pDirector) {
  if (!pView) return;
  // Static because v and context are references that must outlive the conditional below. They
  // stand in for a null director, so the cases read event values without testing the pointer.
  static const ORV::CameraDirectorPassValues s_values;
  static const ORV::CameraEventContext s_context;
  const ORV::CameraDirectorPassValues& v = pDirector ? pDirector->m_passValues : s_values;
  const ORV::CameraEventContext& context = pDirector ? pDirector->m_eventContext : s_context;
  Situation s;
  s.pBase = ORV::COrv7CameraPassDataBase::GetInstance();
  s.pInfo = ORV::COrv7AircraftInformation::GetInstance();
  s.uAircraft = static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId());
  // Category 0 is neither helicopter nor bomber, so without aircraft information the ordinary
  // aircraft branches are taken.
  s.nCategory = s.pInfo ? s.pInfo->GetParam(s.uAircraft, 0) : 0;
  s.nSetting = GetCurrentSettingParamList().GetValue(110);
  const bool bHeli = s.nCategory == 3;
  const bool bBomber = s.nCategory == 5;
  // A setting other than 0 or 1 leaves both flags false. Rows that test both and have no final
  // else, such as case 0, then write nothing and the slot keeps its earlier pass.
  const bool bStandard = s.nSetting == kStandard;
  const bool bClassic = s.nSetting == kClassic;
  const CameraPassRecord* pCockpit = s.Cockpit(0);
  const CameraPassRecord* pDfmCockpit = s.Cockpit(1);
  const CameraPassRecord* pAsmCockpit = s.Cockpit(2);
  // Two ways to fill a slot: pass gives the view a number, record gives it a record already looked
  // up. Cockpit and aircraft records need the second, since they come from their own getters and
  // not from a common pass number.
  const auto pass = [&](int32_t nSlot, int32_t nPass, const char* pszLabel) { pView->SetPass(nSlot, nPass, pszLabel); };
  const auto record = [&](int32_t nSlot, const CameraPassRecord* p, const char* pszLabel) {
    pView->SetPassData(nSlot, p, pszLabel);
  };
  // Writes through pDirector because context is a const reference. Both name the same object, so
  // context.resultPass also reads -1 afterwards.
  const auto resetResult = [&]() {
    if (pDirector) pDirector->m_eventContext.resultPass = -1;
  };
  const bool bResult = context.resultPass != -1;

  switch (nCameraNumber) {
    case 0:
      if (bStandard) {
        // Attribute 0x800 moves the choice up by two: standard goes from pass 0 to 2, classic from
        // 1 to 3.
        if (s.HasAttribute(0x800)) pass(0, 2, "CAMERA_PASS_NORMALMODE_THIRD_PERSON_NORMAL_DOWNSIDE");
        else pass(0, 0, "CAMERA_PASS_NORMALMODE_THIRD_PERSON_NORMAL");
      } else if (bClassic) {
        if (s.HasAttribute(0x800)) pass(0, 3, "CAMERA_PASS_NORMALMODE_THIRD_PERSON_EXPERT_DOWNSIDE");
        else pass(0, 1, "CAMERA_PASS_NORMALMODE_THIRD_PERSON_EXPERT");
      }
      break;
    case 1:
    case 10:
    // The record may be null when there is no database; it is still handed to the view, so the
    // slot is written either way.
    case 52: record(0, pCockpit, "cockpit"); break;
    case 2:
    case 11:
    case 53: record(0, pCockpit, "HUD"); break;
    case 3:
      // A running event outranks the setting. Kind 1 counts up from pass 217, so sequence 2 plays
      // pass 219.
      if (v.nDfmEventKind == 1) pass(0, 217 + v.nDfmSequence, "cameraPass");
      else if (v.nDfmEventKind == 3) pass(0, 223, "CAMERA_PASS_EVENT_SEQUENCE_MS14_DFM_HALCYNE_A");
      else if (bStandard) pass(0, 52, "CAMERA_PASS_DFM_THIRD_PERSON_STANDARD");
      else if (bClassic) pass(0, 53, "CAMERA_PASS_DFM_THIRD_PERSON_CLASSIC");
      break;
    case 4:
    case 55:
    case 5:
    case 56: {
      const bool bHud = nCameraNumber == 5 || nCameraNumber == 56;
      bool bHasRecord = false;
      if (bStandard || bClassic) {
        const int32_t n = bStandard ? 70 : 71;
        // Looked up before the slot is filled, because the result decides whether the cockpit
        // record has to replace the numbered pass below. With neither setting it stays false and
        // the cockpit record is used.
        bHasRecord = s.Pass(n) != nullptr;
        pass(0, n, bStandard ? "CAMERA_PASS_DFM_COCKPIT_STANDARD" : "CAMERA_PASS_DFM_COCKPIT_CLASSIC");
      }
      if (bHud) {
        // The HUD numbers (5 and 56) never touch slot 1, so it keeps whatever an earlier call put
        // there.
        if (!bHasRecord) record(0, pDfmCockpit, "DFM HUD");
      } else if (bHasRecord) {
        record(1, pCockpit, "DFM cockpit");
      } else {
        // Has to come after the numbered pass above: both write slot 0, and the later write is the
        // one meant to remain when pass 70 or 71 has no record.
        record(0, pDfmCockpit, "DFM cockpit");
        record(1, pCockpit, "DFM cockpit");
      }
      break;
    }
    case 6:
      // The results 0, 2, 3 and 1 are only tags for the inner switch, not pass numbers. Side 4
      // counts as front here and plays pass 48.
      switch (BySide(v.nDfmEntrySide, true, 0, 2, 3, 1)) {
        case 0: pass(0, 48, "CAMERA_PASS_DFM_THIRD_PERSON_ENTER_FRONT"); break;
        case 2: pass(0, 50, "CAMERA_PASS_DFM_THIRD_PERSON_ENTER_LEFT"); break;
        case 3: pass(0, 51, "CAMERA_PASS_DFM_THIRD_PERSON_ENTER_RIGHT"); break;
        default: pass(0, 49, "CAMERA_PASS_DFM_THIRD_PERSON_ENTER_BASIC"); break;
      }
      break;
    case 7:
    case 8:
      record(1, pCockpit, "cockpit");
      record(0, pDfmCockpit, "DFM cockpit");
      // Here BySide returns the pass number itself. Front and basic are both 67, so side 4 needs
      // no special treatment. The entry goes in slot 2, over the two cockpit records in slots 0
      // and 1.
      record(2, s.Pass(BySide(v.nDfmEntrySide, false, 67, 68, 69, 67)), "DFM cockpit Entry");
      break;
    case 9:
      // Bombers are tested first, so the setting has no effect on them.
      if (bBomber) pass(0, 136, "CAMERA_PASS_BOMBER_THIRD_PERSON_ESCAPE");
      else if (bStandard) pass(0, 54, "CAMERA_PASS_DFM_THIRD_PERSON_ESCAPE");
      else if (bClassic) pass(0, 55, "CAMERA_PASS_DFM_THIRD_PERSON_ESCAPE_CLASSIC");
      break;
    case 12:
      if (bBomber) pass(0, 135, "CAMERA_PASS_BOMBER_THIRD_PERSON");
      else pass(0, 90, "CAMERA_PASS_ASM_THIRD_PERSON");
      break;
    case 13:
      record(0, pAsmCockpit, "ASM cockpit");
      record(1, pCockpit, "ASM cockpit");
      break;
    case 14:
      record(0, pAsmCockpit, "ASM HUD");
      record(1, pCockpit, "ASM HUD");
      break;
    case 15: {
      const int32_t nSide = v.nAsmEntrySide;
      if (bBomber) {
        // The two branches treat side 4 differently: a bomber gets the basic pass 124, while other
        // aircraft, where side 4 counts as front, get pass 86. Keep the two bFrontAgain arguments
        // apart when editing.
        switch (BySide(nSide, false, 0, 2, 3, 1)) {
          case 0: pass(0, 123, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_GPB_FRONT"); break;
          case 2: pass(0, 125, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_GPB_LEFT"); break;
          case 3: pass(0, 126, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_GPB_RIGHT"); break;
          default: pass(0, 124, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_GPB_BASIC"); break;
        }
      } else {
        switch (BySide(nSide, true, 0, 2, 3, 1)) {
          case 0: pass(0, 86, "CAMERA_PASS_ASM_THIRD_PERSON_ENTER_FRONT"); break;
          case 2: pass(0, 88, "CAMERA_PASS_ASM_THIRD_PERSON_ENTER_LEFT"); break;
          case 3: pass(0, 89, "CAMERA_PASS_ASM_THIRD_PERSON_ENTER_RIGHT"); break;
          default: pass(0, 87, "CAMERA_PASS_ASM_THIRD_PERSON_ENTER_BASIC"); break;
        }
      }
      break;
    }
    case 16:
    case 17:
      record(1, pCockpit, "cockpit");
      record(0, pAsmCockpit, "ASM cockpit");
      record(2, s.Pass(BySide(v.nAsmEntrySide, false, 93, 94, 95, 93)), "ASM cockpit Entry");
      break;
    case 18: {
      const int32_t nSide = BySide(v.nAsmEntrySide, false, 0, 2, 3, 1);
      // Attribute 0x2 picks between two parallel sets four apart, 127 to 130 and 131 to 134. A
      // left entry plays 133 with the attribute and 129 without it. Case 19 splits on the same
      // attribute.
      if (s.HasAttribute(0x2)) {
        switch (nSide) {
          case 0: pass(0, 131, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_MUGB_B2_FRONT"); break;
          case 2: pass(0, 133, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_MUGB_B2_LEFT"); break;
          case 3: pass(0, 134, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_MUGB_B2_RIGHT"); break;
          default: pass(0, 132, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_MUGB_B2_BASIC"); break;
        }
      } else {
        switch (nSide) {
          case 0: pass(0, 127, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_MUGB_B1_FRONT"); break;
          case 2: pass(0, 129, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_MUGB_B1_LEFT"); break;
          case 3: pass(0, 130, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_MUGB_B1_RIGHT"); break;
          default: pass(0, 128, "CAMERA_PASS_BOMBER_THIRD_PERSON_ENTER_MUGB_B1_BASIC"); break;
        }
      }
      break;
    }
    case 19:
      if (s.HasAttribute(0x2)) pass(0, 138, "CAMERA_PASS_BOMBER_ATTACK_B2_WEAPONSBAY");
      else pass(0, 137, "CAMERA_PASS_BOMBER_ATTACK_B1_WEAPONSBAY");
      break;
    case 20:
    case 21:
    case 42: record(0, s.AircraftPass(2), "Gun"); break;
    case 22:
      // Values other than 1 and 2 all end at pass 141, so an unset variant still plays a pass.
      if (v.nBombChaseVariant == 1) pass(0, 139, "CAMERA_PASS_BOMBER_BOMB_CHASE1");
      else if (v.nBombChaseVariant == 2) pass(0, 140, "CAMERA_PASS_BOMBER_BOMB_CHASE2");
      else pass(0, 141, "CAMERA_PASS_BOMBER_BOMB_CHASE3");
      break;
    case 25: {
      const ORV::COrv7ObjBase* pPlayer = COrv7CameraImpl::GetPlayerObject();
      // Leaving here keeps both slot 0 and the mirror state as they were, since the launcher side
      // cannot be read without a player.
      if (!pPlayer) break;
      const int32_t nIndex = s.pInfo ? s.pInfo->FindWeaponIndex(s.uAircraft, COrv7Property::GetPlayerArmsId()) : -1;
      // Weapon passes follow the first four aircraft slots: weapon index 0 reads slot 4, index 2
      // reads slot 6.
      record(0, s.AircraftPass(4 + nIndex), "Arms type 0");
      // Set on each call, true or false, so a mirror left from an earlier launcher on the positive
      // X side is undone.
      pView->SetMirror(ORV::GetSelectedLauncherLocalX(pPlayer) > 0.0f);
      break;
    }
    case 26: pass(0, 56, "CAMERA_PASS_DFM_THIRD_PERSON_MISSILE_CHASE"); break;
    case 27: pass(0, 440, "CAMERA_PASS_FOLLOW_MS01_JUNCTION"); break;
    case 28:
    case 29:
    case 34:
    case 35: {
      const ORV::COrv7ObjBase* pPlayer = COrv7CameraImpl::GetPlayerObject();
      const int32_t nFlight = pPlayer ? ORV::GetPlayerFlightState(pPlayer) : 0;
      const uint32_t uControl = pPlayer ? ORV::GetPlayerControlFlags(pPlayer) : 0;
      // Flight state 2 is enough by itself; state 3 also needs one of the two bits in 0x180. State
      // 3 with flags 0x100 takes the ASM cockpit, state 3 with flags 0 the DFM one, as does a
      // missing player.
      const bool bAsm = pPlayer && (nFlight == 2 || (nFlight == 3 && (uControl & 0x180u) != 0));
      if (bAsm) record(0, pAsmCockpit, "ASM cockpit");
      else record(0, pDfmCockpit, "DFM cockpit");
      record(1, pCockpit, "cockpit");
      record(2, s.Pass(30), "cockpit impact slow");
      break;
    }
    case 30:
    case 31:
      record(0, pCockpit, "Heli cockpit");
      record(1, s.Pass(459), "Heli cockpit");
      break;
    case 32:
    case 33: pass(0, 17, "CAMERA_PASS_IMPACT_DFM_THIRD_PERSON_A"); break;
    case 36:
      // Slot 0 holds the base view and slot 1 the look-around pass 230. The cockpit numbers below
      // share slot 1 and change only the base.
      pass(0, 0, "gaze round third");
      pass(1, 230, "gaze round");
      break;
    case 37:
    case 38:
      record(0, pCockpit, "gaze round cockpit");
      pass(1, 230, "gaze round");
      break;
    case 39: pass(0, 229, "CAMERA_PASS_Y_WATCH_01_APPEAR_DREVAK_LOOK"); break;
    case 40: pass(0, 185, "CAMERA_PASS_EVENT_SEQUENCE_OFFCOURSE"); break;
    // The number comes straight from the director's values, as it does in cases 51 and 62; with a
    // null director it is the default of that field.
    case 41: pass(0, v.nTargetPass, "TargetCameraPass"); break;
    case 43:
    case 44:
    case 46:
    case 47:
      record(1, pCockpit, "cockpit");
      record(0, pDfmCockpit, "DFM cockpit");
      // Numbers 43 and 44 take the counter label, 46 and 47 the target label; the pass is 72 for
      // all four.
      pass(2, 72, nCameraNumber <= 44 ? "cockpit Maneuver Counter" : "cockpit Maneuver Target");
      break;
    case 45: pass(0, 57, "CAMERA_PASS_DFM_THIRD_PERSON_NPC_COBRAFOOK_LOOK"); break;
    case 48:
      if (bHeli) {
        // Only the presence of a result matters here, not its number: a result of 424 still plays
        // 421 for a helicopter.
        if (bResult) pass(0, 421, "CAMERA_PASS_ONLINE_DEATH_MATCH_LOSE_HELI_THIRD_PERSON");
        else pass(0, 428, "CAMERA_PASS_ONLINE_HELI_THIRD_PERSON_BAILOUT");
      } else if (bResult) {
        pass(0, 419, "CAMERA_PASS_ONLINE_DEATH_MATCH_LOSE_THIRD_PERSON");
      } else {
        pass(0, 426, "CAMERA_PASS_ONLINE_THIRD_PERSON_BAILOUT");
      }
      // Uses the result up. Applying 48 again without a new result plays the bailout pass, and
      // case 57 finds nothing to play.
      resetResult();
      break;
    case 49:
    case 50:
      if (bHeli) {
        if (bResult) pass(0, 422, "CAMERA_PASS_ONLINE_DEATH_MATCH_LOSE_HELI_COCKPIT");
        else pass(0, 429, "CAMERA_PASS_ONLINE_HELI_COCKPIT_BAILOUT");
      } else if (bResult) {
        pass(0, 420, "CAMERA_PASS_ONLINE_DEATH_MATCH_LOSE_COCKPIT");
      } else {
        pass(0, 427, "CAMERA_PASS_ONLINE_COCKPIT_BAILOUT");
      }
      resetResult();
      break;
    case 51: pass(0, v.nLandingPass, "LandingType"); break;
    case 54: pass(0, 6, "CAMERA_PASS_NORMALMODE_THIRD_PERSON_GUN_CAMERA"); break;
    case 57: {
      const int32_t n = context.resultPass;
      // Both ends count, so 396 and 429 are played. The -1 that means no result falls outside, and
      // slot 0 is then left alone. Unlike cases 48 to 50, this one does not clear the result.
      if (n >= 396 && n <= 429) pass(0, n, "OnlineWinType");
      break;
    }
    case 58: {
      const ORV::COrv7ObjBase* pKill = context.onlineKillObject.Get();
      if (!pKill) break;
      // Bit 0x2 of the killed object's state selects the ground pass; without it the air pass is
      // used.
      if ((pKill->m_uState & 0x2u) != 0) pass(0, 424, "CAMERA_PASS_ONLINE_KILLCAM_GROUND");
      else pass(0, 423, "CAMERA_PASS_ONLINE_KILLCAM_AIR");
      break;
    }
    case 59: pass(0, 193, "CAMERA_PASS_EVENT_SEQUENCE_THIRD_PERSON_PAUSE"); break;
    case 60: pass(0, 187, "CAMERA_PASS_EVENT_SEQUENCE_MISSION_START"); break;
    case 61: pass(0, 7, "CAMERA_PASS_NORMALMODE_THIRD_PERSON_MISSILE_TRACKING_CAMERA"); break;
    case 62: pass(0, v.nPassLabelNumber, "passLabel"); break;
    case 65:
      if (COrv7PlayMode::IsMissionRules()) pass(0, 100, "CAMERA_PASS_HERI_THIRD_PERSON");
      else pass(0, 103, "CAMERA_PASS_HERI_ONLINE_THIRD_PERSON");
      break;
    case 66:
    case 67: {
      const bool bRules = COrv7PlayMode::IsMissionRules();
      // Online numbers lie three above the mission ones: 101 and 104 for the cockpit, 102 and 105
      // for the HUD.
      const int32_t n = nCameraNumber == 66 ? (bRules ? 101 : 104) : (bRules ? 102 : 105);
      const bool bHas = s.Pass(n) != nullptr;
      static const char* const kLabels[4] = {"CAMERA_PASS_HERI_COCKPIT", "CAMERA_PASS_HERI_ONLINE_COCKPIT",
                                             "CAMERA_PASS_HERI_HUD", "CAMERA_PASS_HERI_ONLINE_HUD"};
      // The label index must follow the same two choices as n: camera 67 online gives 2 + 1 = 3,
      // the online HUD label for pass 105.
      pass(0, n, kLabels[(nCameraNumber == 66 ? 0 : 2) + (bRules ? 0 : 1)]);
      // Runs after the numbered pass so that the plain cockpit record takes over slot 0 when the
      // database has no such pass.
      if (!bHas) record(0, pCockpit, "Heli cockpit");
      break;
    }
    case 68: pass(0, 120, "CAMERA_PASS_HERI_AVOIDANCE_LEFT"); break;
    case 71: pass(0, 144, "CAMERA_PASS_GUN_SHIP_THIRD_PERSON"); break;
    case 72: pass(0, 145, "CAMERA_PASS_GUN_SHIP_MONITOR_25mm"); break;
    case 73: pass(0, 146, "CAMERA_PASS_GUN_SHIP_MONITOR_40mm"); break;
    case 74: pass(0, 147, "CAMERA_PASS_GUN_SHIP_MONITOR_105mm"); break;
    default: break;
  }
}
