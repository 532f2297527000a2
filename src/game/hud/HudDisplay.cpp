/*
 * Keeps the HUD's timed messages, one per class, together with the mission timer, area distance,
 * tips and tutorial texts. RequestMessage and the Check methods fill the class slots, Update runs
 * their times down, and the Draw methods show what is left. Within a class the lower id wins, with
 * kNone as the empty value. A class 2 message takes over the display: it empties the other slots,
 * blocks their requests and silences the warning tones. Update expires slots before it runs the
 * checks, so a lasting warning is renewed in the same call.
 */
#include "game/hud/HudDisplay.h"

#include <cmath>
#include <cstdio>

#include "app/info/InfoTables.h"
#include "core/math/Random.h"
#include "game/arms/ArmsManager.h"
#include "game/arms/ObjEquipment.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/camera/CameraFocus.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudParameter.h"
#include "game/hud/HudRaderShared.h"
#include "ui/HudRenderer.h"
#include "ui/HudTextIds.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/MissionSound.h"
#include "game/mission/PlayMode.h"
#include "game/object/core/ObjBase.h"
#include "game/object/ObjGround.h"
#include "game/object/core/ObjManager.h"
#include "game/object/ObjPlayer.h"
#include "game/object/info/AircraftInformation.h"
#include "save/Property.h"
#include "sound/Sound.h"
#include "ui/UIManager.h"

namespace {

using Vec2 = zylib::Vector2;

// Indexed by message id. Messages with 0.1 s vanish soon after their cause unless they are set
// again by each Update; the class 2 messages, ids 11 to 16, get 36000 s and in effect stay. Styles
// 1 and 3 blink, 2 and 3 use the alert colour.
constexpr HudMessageDef kDefinitions[COrv7HudDisplay::kIds] = {
    {0, 1, 0.1f, 2},      {0, 2, 0.1f, 2},      {0, 23, 0.1f, 3},     {0, 24, 0.1f, 3},     {0, 11, 0.1f, 3},
    {0, 12, 0.1f, 3},     {0, 22, 0.1f, 2},     {0, 25, 0.1f, 3},     {0, 20, 0.1f, 0},     {0, 21, 0.1f, 2},
    {0, 13, 0.1f, 0},     {0, 6, 36000.0f, 2},  {0, 5, 36000.0f, 0},  {0, 8, 36000.0f, 0},  {0, 9, 36000.0f, 2},
    {0, 10, 36000.0f, 0}, {0, 7, 36000.0f, 0},  {0, 14, 0.1f, 3},     {0, 15, 0.1f, 3},     {0, 16, 0.1f, 3},
    {0, 17, 0.1f, 3},     {0, 18, 2.0f, 3},     {0, 27, 2.0f, 3},     {0, 27, 2.0f, 0},     {0, 26, 2.0f, 0},
    {0, 0, 0.1f, 0},
};
// One height per message class, in the order ClassOf returns them.
constexpr float kClassY[COrv7HudDisplay::kClasses] = {234.0f, 263.0f, 291.0f, 330.0f, 390.0f, 420.0f};
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kTutorialTitleColour = 0xFF6AE395u;
constexpr float kMinFrameWidth = 138.0f;
// The lock-on tone's silent code.
constexpr int32_t kLockOnSilent = 5;

COrv7HudRenderer* Renderer() { return COrv7HudRenderer::GetInstance(); }

uint32_t StringMapWord(int32_t nSlot) {
  COrv7HudRenderer* r = Renderer();
  return r ? r->GetStringMap().GetId(nSlot) : 0;
}

COrv7MissionState* MissionState() { return g_pMissionManager ? g_pMissionManager->GetMissionState() : nullptr; }

COrv7MissionControl* MissionControl() {
  COrv7MissionState* s = MissionState();
  return s ? s->GetMissionControl() : nullptr;
}

bool IsOnlineCoop() { return COrv7PlayMode::IsMissionRules() && COrv7PlayMode::IsOnline(); }

void PlayCue(int32_t nCue) {
  if (COrv7Sound* pSound = GetSoundManager()) pSound->PlayOneShot(1, nCue, 100);
}

// Point-to-segment distance in the x-z plane; 0 when the point lies on the edge's line within
// the tiny threshold.
float EdgeDistance(float px, float pz, float ax, float az, float bx, float bz) {
  const float dx = bx - ax, dz = bz - az;
  const float len2 = dx * dx + dz * dz;
  // The position along the edge, held to its ends. For the edge (0, 0) to (10, 0), the point (5,
  // 3) gives 0.5 and distance 3, while (13, 4) is held at 1 and gives 5. An edge without length
  // counts as its first point.
  float t = len2 > 0.0f ? ((px - ax) * dx + (pz - az) * dz) / len2 : 0.0f;
  if (t < 0.0f) t = 0.0f;
  if (t > 1.0f) t = 1.0f;
  const float ex = px - (ax + t * dx), ez = pz - (az + t * dz);
  const float d = std::sqrt(ex * ex + ez * ez);
  return d < zylib::kTinyThreshold ? 0.0f : d;
}

// UTF-16 copy of an ASCII text.
void Widen(const char* psz, char16_t* pOut, int32_t nCapacity) {
  int32_t i = 0;
  // Cuts the text so that the terminator fits; the capacity must be at least 1. The step through
  // unsigned char keeps bytes from 0x80 up from turning into large code units.
  for (; psz[i] && i + 1 < nCapacity; ++i) pOut[i] = static_cast<char16_t>(static_cast<unsigned char>(psz[i]));
  pOut[i] = 0;
}

}  // namespace

COrv7HudDisplay::COrv7HudDisplay(COrv7HudParameter& parameter) : m_parameter(parameter) {
  // A copy per display, since the warning checks rewrite the styles of messages 0, 1 and 4 while
  // running. Reset doesn't restore them.
  for (int32_t i = 0; i < kIds; ++i) m_aDefs[i] = kDefinitions[i];
  Reset();
}

COrv7HudDisplay::~COrv7HudDisplay() = default;

void COrv7HudDisplay::Reset() {
  m_banner.Reset();
  for (int32_t c = 0; c < kClasses; ++c) {
    m_anId[c] = kNone;
    m_afTime[c] = 0.0f;
  }
  m_bExclusive = 0;
  m_bClassTwoHold = 0;
  m_fTipOpeningTime = 0.0f;
  m_nTutorialStep = 0;
  m_uTutorialTitle = m_uTutorialPopup = 0;
  m_fTutorialPopupTime = 0.0f;
  m_uTipsText = 0;
  m_fTipsScreenTime = 0.0f;
  m_nPromptKind = 1;
  m_nTimerState = 0;
  // Starts above the 60 s limit of the countdown cues, so the first real value can't set one off.
  m_fTimerValue = 3600.0f;
  m_nBlinkCount = m_nBlinkPhase = 0;
  m_nLockOnTone = m_nProximityTone = 0;
  m_bAreaWarning = 0;
  m_fAreaDistance = kNoDistance;
  m_nAreaIndex = 0;
}

// Classes 0 to 5 own a slot and a place on screen. The two notices form class 7, which goes to the
// banner and has no slot; 8 marks an id that RequestMessage refuses.
int32_t COrv7HudDisplay::ClassOf(int32_t nId) {
  if (nId == 0 || nId == 1) return 0;
  if (nId >= 2 && nId <= 10) return 1;
  if (nId >= 11 && nId <= 16) return 2;
  if (nId >= 17 && nId <= 20) return 3;
  if (nId == 21 || nId == 22) return 4;
  if (nId == 23 || nId == 24) return 5;
  const uint32_t u = static_cast<uint32_t>(nId);
  if (u == kResultNotice || u == kObjectiveNotice) return 7;
  return 8;
}

const HudMessageDef& COrv7HudDisplay::GetDefinition(int32_t nId) const {
  // Unknown ids share the definition of kNone, so the index stays within the table.
  return m_aDefs[nId >= 0 && nId < kIds ? nId : kNone];
}

void COrv7HudDisplay::RequestMessage(int32_t nId, float fTime) {
  const int32_t c = ClassOf(nId);
  if (c == 8) return;
  // The first class 2 request after a tip has held that class ends the hold and takes the display
  // over again.
  if (m_bClassTwoHold && c == 2) {
    m_anId[2] = nId;
    m_bClassTwoHold = 0;
    m_bExclusive = 1;
  }
  // While a class 2 message rules, other requests end here, banner notices included.
  if (m_bExclusive && c != 2) return;
  if (c == 2) {
    m_bExclusive = 1;
    // Empties all slots, so a class 2 request replaces an older one whatever its id; the
    // comparison below then passes and sets the time.
    for (int32_t i = 0; i < kClasses; ++i) {
      m_anId[i] = kNone;
      m_afTime[i] = 0.0f;
    }
    m_anId[2] = nId;
  }
  // A lower or equal id takes the slot: with 4 showing, 2 replaces it, 7 is ignored, and another 4
  // renews its time. A time of 0 or less means the default one.
  if (c < kClasses && m_anId[c] >= nId) {
    m_anId[c] = nId;
    m_afTime[c] = fTime > 0.0f ? fTime : GetDefinition(nId).fDefaultTime;
  }
  // These extras run even if the id did not win its slot. Message 5 also brings up message 1 in
  // class 0.
  if (nId == 5) {
    m_anId[0] = 1;
    m_afTime[0] = GetDefinition(5).fDefaultTime;
  } else if (static_cast<uint32_t>(nId) == kResultNotice) {
    m_banner.AddResultNotice();
  } else if (static_cast<uint32_t>(nId) == kObjectiveNotice) {
    m_banner.AddObjectiveNotice();
  } else if (nId == 21) {
    PlayCue(34);
  }
}

int32_t COrv7HudDisplay::GetMessage(int32_t nClass) const {
  return nClass >= 0 && nClass < kClasses ? m_anId[nClass] : kNone;
}

float COrv7HudDisplay::GetMessageTime(int32_t nClass) const {
  return nClass >= 0 && nClass < kClasses ? m_afTime[nClass] : 0.0f;
}

int32_t COrv7HudDisplay::IsMessageShown(int32_t nId) const {
  const int32_t c = ClassOf(nId);
  // Banner notices and unknown ids have no slot and give 0; the class test also guards the index.
  return c < kClasses && m_anId[c] == nId ? 1 : 0;
}

void COrv7HudDisplay::ShowTip(int32_t nMissionKey) {
  m_parameter.SetFlag(COrv7HudParameter::kFlagTipsOpening);
  ORV::COrv7TipsInformation& tips = ORV::COrv7TipsInformation::GetInstance();
  if (tips.GetMissionEntryValue(nMissionKey) == 1) {
    // Outside online co-op, the hold hides the class 2 message and lifts its rule over the display
    // until the next class 2 request.
    if (IsOnlineCoop()) {
      m_bClassTwoHold = 0;
    } else {
      m_bClassTwoHold = 1;
      m_bExclusive = 0;
    }
  }
  m_uTipsText = HudTipsTextId(tips.GetMissionEntryText(nMissionKey));
  // A co-op player without authority gets no prompt on the tips screen, since kind 0 draws none.
  if (IsOnlineCoop() && !COrv7PlayMode::HasAuthority()) m_nPromptKind = 0;
}

void COrv7HudDisplay::ShowStartTip() {
  m_uTipsText = HudTipsTextId(ORV::COrv7TipsInformation::GetInstance().PickCategoryTip(6));
}

void COrv7HudDisplay::SelectStartTip() {
  // Category 0 also serves when there is no aircraft or no aircraft information. Parameter 2 picks
  // category 1 or 0 at random.
  int32_t nCategory = 0;
  const int32_t nAircraft = COrv7Property::GetPlayerAircraftId();
  const ORV::COrv7AircraftInformation* pInfo = ORV::COrv7AircraftInformation::GetInstance();
  if (pInfo && nAircraft != 0) {
    switch (pInfo->GetParam(static_cast<uint32_t>(nAircraft), 0)) {
      case 1: nCategory = 1; break;
      case 2: nCategory = (ORV::RandomInt() % 2 == 0) ? 1 : 0; break;
      case 3: nCategory = 3; break;
      default: break;
    }
  }
  m_uTipsText = HudTipsTextId(ORV::COrv7TipsInformation::GetInstance().PickCategoryTip(nCategory));
}

void COrv7HudDisplay::SetTipText(int32_t nText) { m_uTipsText = HudTipsTextId(nText); }

void COrv7HudDisplay::StepTipsScreen() {
  if (COrv7HudRenderer* r = Renderer()) r->m_nTargetSlot = 0;
  DrawTipsScreen();
  // Has no frame time to go by, so each call counts as a fixed step; the prompt that waits for
  // more than 1 s appears after about 30 calls.
  m_fTipsScreenTime += 0.0333667f;
}

void COrv7HudDisplay::Update(float fDelta) {
  COrv7MissionState* pState = MissionState();
  COrv7MissionControl* pControl = MissionControl();
  // Tutorial texts and popup time.
  if (g_pMissionManager) {
    if (const COrv7TutorialControl* pTutorial = g_pMissionManager->GetTutorialControl()) {
      // Text ids are looked up only when the step changes.
      if (pTutorial->nStep != m_nTutorialStep) {
        m_uTutorialTitle = TutorialTitleTextId(pTutorial->nStep);
        m_uTutorialPopup = TutorialPopupTextId(pTutorial->nStep);
        m_nTutorialStep = pTutorial->nStep;
      }
    }
  }
  // The popup time starts over whenever the mission is suspended or the step is negative.
  if (m_nTutorialStep >= 0 && (!pState || pState->m_fSuspendTimer <= 0.0f)) {
    m_fTutorialPopupTime += fDelta;
  } else {
    m_fTutorialPopupTime = 0.0f;
  }
  m_fTipsScreenTime = m_parameter.TestFlag(COrv7HudParameter::kFlagEventSequence) ? m_fTipsScreenTime + fDelta : 0.0f;
  if (m_parameter.TestFlag(COrv7HudParameter::kFlagTipsOpening)) {
    m_fTipOpeningTime += fDelta;
    // One second after a tip begins to open, the opening flag gives way to the shown flag.
    if (m_fTipOpeningTime > 1.0f) {
      m_parameter.ClearFlag(COrv7HudParameter::kFlagTipsOpening);
      m_parameter.SetFlag(COrv7HudParameter::kFlagTipsShown);
    }
  }
  m_banner.Update(fDelta);

  // Blink counting of an ended timer or an area warning.
  int32_t nState = 0;
  if (m_nTimerState == 3 || m_bAreaWarning == 1) {
    const int32_t p = m_parameter.IsBlinkOn(0.3f);
    // Counts blinks by their rising edge; the phase kept from the last Update stops one long phase
    // from counting twice. The draw methods give up after the third blink.
    if (m_nBlinkPhase == 0 && p == 1) ++m_nBlinkCount;
    m_nBlinkPhase = p;
    nState = m_nTimerState;
  }
  const MissionTimer* pTimer3 = g_pMissionManager ? g_pMissionManager->GetTimer3() : nullptr;
  // An ended timer comes back once both the display time and a running timer 3 are above 0. This
  // has to come before the next block, which skips state 3.
  if (m_nTimerState == 3 && pControl && pControl->GetDisplayTime() > 0.0f && pTimer3 && pTimer3->IsRunning() &&
      pTimer3->fValue > 0.0f) {
    m_nTimerState = nState = 0;
    m_nBlinkCount = m_nBlinkPhase = 0;
  }
  if (COrv7PlayMode::IsPilotMission() && COrv7PlayMode::IsMissionRules() && m_nTimerState != 3 && pControl) {
    const float g = pControl->GetDisplayTime();
    const float f = pTimer3 ? pTimer3->fValue : 0.0f;
    float v;
    int32_t s;
    // Shows whichever runs out first: with 500 s of display time and timer 3 running at 45 s, the
    // value is 45 and the state 2. Otherwise the display time is shown in state 1.
    if (pTimer3 && pTimer3->IsRunning() && !(f > g)) {
      v = f;
      s = 2;
    } else {
      v = g;
      s = 1;
    }
    // Above ten minutes the timer is not drawn.
    if (v > 600.0f) s = 0;
    // The end is seen from the state of the last Update: the source shown then must now stand at
    // exactly 0.
    if (m_nTimerState == 2 && f == 0.0f) {
      v = 0.0f;
      s = 3;
    } else if (m_nTimerState == 1 && g == 0.0f) {
      s = 3;
    }
    const int64_t nNow = static_cast<int64_t>(v);
    const int64_t nBefore = static_cast<int64_t>(m_fTimerValue);
    // Sounds when the value passes a whole second: from 30.01 to 29.99 gives cue 44, from 10.02 to
    // 9.98 cue 43. A jump over more than one second stays silent. The old value is needed here, so
    // it is replaced only afterwards.
    if (nNow + 1 == nBefore && m_fTimerValue <= 60.0f) PlayCue(v < 10.0f ? 43 : 44);
    m_fTimerValue = v;
    nState = s;
  }
  m_nTimerState = nState;

  for (int32_t c = 0; c < kClasses; ++c) {
    // Only a positive time runs down. When it ends the slot falls back to kNone, which lets any id
    // of the class in again.
    if (m_afTime[c] > 0.0f) {
      m_afTime[c] -= fDelta;
      if (m_afTime[c] <= 0.0f) {
        m_anId[c] = kNone;
        m_afTime[c] = 0.0f;
      }
    }
  }
  if (m_bExclusive) {
    COrv7MissionSound::Get().HudTone2(kLockOnSilent);
    COrv7MissionSound::Get().LockTone(2);
    m_nLockOnTone = m_nProximityTone = 0;
  } else {
    // The order counts: the lock-on check gives way to message 0, which the proximity check sets,
    // and the player warnings come last, so they see both.
    CheckProximityWarning();
    CheckLockOnWarning();
    CheckSpecialWeaponReady();
    CheckPlayerWarnings();
  }
  UpdateAreaDistance();
}

void COrv7HudDisplay::CheckProximityWarning() {
  const ORV::COrv7ObjBase* pPlayer = ORV::HudFlight::PlayerAircraft();
  if (!pPlayer) return;
  int32_t nResult = 0;
  if (const COrv7ArmsManager* pArms = COrv7ArmsManager::GetInstance()) {
    const zylib::Vector4& p = pPlayer->GetPosition();
    for (int32_t i = 0; i < pArms->GetTrackedCount(); ++i) {
      zylib::Vector4 w;
      if (!pArms->GetTrackedArmsPosition(i, &w)) continue;
      const float dx = w.x - p.x, dy = w.y - p.y, dz = w.z - p.z;
      // Within 600 units one weapon is enough for the near level, so the search stops. Any other
      // tracked one gives the far level.
      if (dx * dx + dy * dy + dz * dz < 360000.0f) {
        nResult = 2;
        break;
      }
      nResult = 1;
    }
  }
  if (m_bExclusive) nResult = 0;
  if (nResult != m_nProximityTone) {
    // The proximity tone: 0 silent (code 2), 1 the far tone (code 0), 2 the near one (code 1).
    static constexpr int32_t kCodes[3] = {2, 0, 1};
    COrv7MissionSound::Get().LockTone(kCodes[nResult]);
    m_nProximityTone = nResult;
  }
  if (nResult == 0) return;
  // Written straight into the slot: id 0 is the lowest, so no comparison is needed.
  m_anId[0] = 0;
  m_afTime[0] = m_aDefs[0].fDefaultTime;
  m_aDefs[0].nStyle = nResult == 2 ? 2 : 3;
}

void COrv7HudDisplay::CheckLockOnWarning() {
  ORV::COrv7ObjBase* pBase = ORV::HudFlight::PlayerAircraft();
  ORV::COrv7ObjPlayer* pPlayer = ORV::COrv7ObjPlayer::From(pBase);
  ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer ? pPlayer->GetDfmPlayer() : nullptr;
  if (!pDfm) return;
  bool bWarn = false;
  bool bBlink = true;
  // While the player is in a chase or escape the warning stays off, which also turns its tone
  // silent.
  if ((pDfm->m_uFlags & (ORV::COrv7Obj_Dfm::kChase | ORV::COrv7Obj_Dfm::kEscape)) == 0) {
    bWarn = pDfm->m_nPursuerCount > 0;
    const bool bMissionRules = COrv7PlayMode::IsMissionRules();
    const ORV::COrv7ObjManager* pManager = ORV::CurrentObjManager();
    const zylib::Vector4& p = pPlayer->GetPosition();
    // In DFM or outside the mission rules, objects aiming at the player can raise the warning
    // without a pursuer. The 1500 unit range counts only outside the mission rules; a ground
    // object warns through its aim state at any distance.
    if (pPlayer->IsInDfm() || !bMissionRules) {
      for (int32_t i = 0; pManager && i < ORV::COrv7ObjManager::kSlots; ++i) {
        ORV::COrv7ObjBase* pObj = pManager->GetObj(i);
        if (!pObj || pObj == pPlayer || !pObj->m_life.IsAlive() || pObj->GetTarget() != pPlayer) continue;
        if (!bMissionRules) {
          const zylib::Vector4& q = pObj->GetPosition();
          const float dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
          if (dx * dx + dy * dy + dz * dz < 1500.0f * 1500.0f) bWarn = true;
        }
        if (pObj->GetKind() == ORV::kObjKindGround) {
          const int32_t nAim = static_cast<const ORV::COrv7ObjGround*>(pObj)->GetAimWarningState();
          if (nAim == 1 || nAim == 2) bWarn = true;
        }
      }
    } else if (bWarn) {
      for (int32_t i = 0; pManager && i < ORV::COrv7ObjManager::kSlots; ++i) {
        ORV::COrv7ObjBase* pObj = pManager->GetObj(i);
        if (!pObj || pObj->GetKind() != ORV::kObjKindAircraftNpc2 || pObj->GetTarget() != pPlayer) continue;
        const ORV::COrv7Obj_Dfm* pOther = pObj->GetDfm();
        if (!pOther) continue;
        // The pursuer's time into its pursuit against its tuning's time before it may press.
        const float fTimer = pOther->GetPursuitTime();
        // The warning turns steady one second before the pursuer may press: with a minimum of 3 s,
        // from just over 2 s. A time of exactly 0 is left out, or it would count whenever the
        // minimum is below 1 s.
        if (fTimer != 0.0f && fTimer > pOther->GetPressMinTime() - 1.0f) bBlink = false;
      }
    }
  }
  int32_t nLevel = bWarn ? (bBlink ? 1 : 2) : 0;
  if (m_bExclusive || pPlayer->m_life.IsDead()) nLevel = 0;
  if (nLevel != m_nLockOnTone) {
    // The lock-on tone: 0 silent, 1 the pursuit tone (code 0), 2 the pressing one (code 1).
    static constexpr int32_t kCodes[3] = {kLockOnSilent, 0, 1};
    COrv7MissionSound::Get().HudTone2(kCodes[nLevel]);
    m_nLockOnTone = nLevel;
  }
  // The tone is already settled at this point; only the text gives way to message 0.
  if (m_anId[0] == 0) return;
  if (bWarn) {
    m_anId[0] = 1;
    m_afTime[0] = m_aDefs[1].fDefaultTime;
  }
  m_aDefs[1].nStyle = bBlink ? 3 : 2;
}

void COrv7HudDisplay::CheckSpecialWeaponReady() {
  ORV::COrv7ObjPlayer* pPlayer = ORV::HudFlight::PlayerObject();
  if (!pPlayer || ORV::HudRaderShared::CurrentPlayType() != 5) return;
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.GetSelectedSlot();
  if (!pSlot || pSlot->m_nKind != 5 || !pSlot->IsLauncherReady(pSlot->GetCurrentLauncher())) return;
  // The default time is 0.1 s, so the message goes soon after the launcher stops being ready.
  m_anId[3] = 20;
  m_afTime[3] = m_aDefs[20].fDefaultTime;
}

void COrv7HudDisplay::CheckPlayerWarnings() {
  ORV::COrv7ObjPlayer* pPlayer = ORV::HudFlight::PlayerObject();
  if (!pPlayer) return;
  // The class-0 hint after messages 2 and 4.
  const auto Hint = [this] {
    // Leaves message 0 alone, which has the lower id.
    if (m_anId[0] == kNone || m_anId[0] >= 1) {
      m_anId[0] = 1;
      m_afTime[0] = m_aDefs[4].fDefaultTime;
      m_aDefs[1].nStyle = 3;
    }
  };
  if (pPlayer->m_fWarningTimer != 0.0f) {
    const int32_t nLevel = pPlayer->m_nWarningLevel;
    // Lower ids win, so warning level 4 becomes the strongest message, 2, and level 2 the weakest,
    // 7.
    const int32_t nId = nLevel == 4 ? 2 : nLevel == 3 ? 3 : nLevel == 2 ? 7 : kNone;
    if (nId != kNone && m_anId[1] >= nId) {
      m_anId[1] = nId;
      m_afTime[1] = m_aDefs[nId].fDefaultTime;
      if (nId == 2) Hint();
      return;
    }
  }
  // A slot below 4 holds a stronger warning and keeps it.
  if (pPlayer->GetKind() != ORV::kObjKindPlayerPlane || m_anId[1] < 4) return;
  const uint32_t u = pPlayer->m_uWarningStatus;
  if ((u & 0x20u) == 0 && (u & 0x40u) == 0) return;
  m_anId[1] = 4;
  m_afTime[1] = m_aDefs[4].fDefaultTime;
  // Bit 0x20 shows the message steady; 0x40 alone makes it blink.
  m_aDefs[4].nStyle = (u & 0x20u) != 0 ? 2 : 3;
  Hint();
}

void COrv7HudDisplay::UpdateAreaDistance() {
  COrv7MissionControl* pControl = MissionControl();
  if (!pControl || !COrv7PlayMode::IsPilotMission()) return;
  const auto& objects = pControl->m_areaObjects;
  if (m_bAreaWarning) {
    if (m_nAreaIndex >= 0 && static_cast<size_t>(m_nAreaIndex) < objects.size()) {
      const ORV::COrv7ObjBase* p = objects[static_cast<size_t>(m_nAreaIndex)].pObject;
      // The warning holds on to its object: while that one lives, distance and index stay as they
      // were.
      if (p && p->m_life.IsAlive()) return;
    }
    // With the object gone, the warning ends only if the control is in state 0; its blink count
    // then starts afresh.
    if (pControl->m_nState == 0) {
      m_bAreaWarning = 0;
      m_nBlinkCount = m_nBlinkPhase = 0;
    }
  }
  m_fAreaDistance = kNoDistance;
  const auto& areas = pControl->m_eventAreas;
  for (size_t i = 0; i < areas.size(); ++i) {
    const COrv7MissionControl::EventArea& a = areas[i];
    const float c = std::cos(a.fAngle), s = std::sin(a.fAngle);
    const float hx[4] = {-a.fWidth * 0.5f, a.fWidth * 0.5f, a.fWidth * 0.5f, -a.fWidth * 0.5f};
    const float hz[4] = {-a.fDepth * 0.5f, -a.fDepth * 0.5f, a.fDepth * 0.5f, a.fDepth * 0.5f};
    float cx[4], cz[4];
    for (int32_t k = 0; k < 4; ++k) {
      // Turns the corner by the area's angle and mirrors z. At angle 0, an area 100 wide and 40
      // deep around the origin gives (-50, 20), (50, 20), (50, -20), (-50, -20), so neighbouring
      // indices still share an edge.
      cx[k] = c * hx[k] - s * hz[k] + a.fCentreX;
      cz[k] = -(s * hx[k] + c * hz[k]) + a.fCentreZ;
    }
    for (size_t j = 0; j < objects.size(); ++j) {
      const COrv7MissionControl::AreaObject& o = objects[j];
      if (o.nArea != static_cast<int32_t>(i) || !o.pObject || !o.bTracking || !o.pObject->m_life.IsAlive()) continue;
      const zylib::Vector4& p = o.pObject->GetPosition();
      float fBest = kNoDistance;
      for (int32_t k = 0; k < 4; ++k) {
        // The mask closes the outline: the last corner joins the first.
        const int32_t n = (k + 1) & 3;
        const float d = std::fabs(EdgeDistance(p.x, p.z, cx[k], cz[k], cx[n], cz[n]));
        if (d < fBest) fBest = d;
      }
      // Measures to the border itself, so an object inside its area also counts by its nearest
      // edge. The smallest distance over all areas wins.
      if (fBest < m_fAreaDistance) {
        m_fAreaDistance = fBest;
        m_nAreaIndex = static_cast<int32_t>(j);
      }
    }
  }
  // The read-out scale 0.000625 plus 0.05 below 0.1: below 80 units, compared exactly.
  if (m_fAreaDistance < 80.0f) m_bAreaWarning = 1;
}

void COrv7HudDisplay::DrawMessages() {
  if (!m_bExclusive) {
    DrawMissionTimer();
    DrawAreaDistance();
  }
  for (int32_t c = 0; c < kClasses; ++c) {
    if (m_anId[c] != kNone) DrawMessage(m_anId[c]);
  }
  // Under a class 2 message only the slots and the tips screen are drawn.
  if (!m_bExclusive) m_banner.Draw(m_parameter);
  DrawTipsScreen();
  if (!m_bExclusive) DrawTutorialScreen();
}

void COrv7HudDisplay::DrawMessage(int32_t nId) {
  const int32_t c = ClassOf(nId);
  if (c >= kClasses) return;
  if (m_bClassTwoHold && c == 2) return;
  const HudMessageDef& def = GetDefinition(nId);
  // Blinking styles leave out the drawing during the on phase.
  if ((def.nStyle == 1 || def.nStyle == 3) && m_parameter.IsBlinkOn(0.3f) == 1) return;
  const uint32_t uColour = def.nStyle > 1 ? m_parameter.m_uAlertColour : m_parameter.m_uNormalColour;
  if (def.bHidden) return;
  COrv7HudRenderer* r = Renderer();
  if (!r) return;
  const uint32_t uText = StringMapWord(def.nEntry);
  Vec2 tl{0.0f, 0.0f}, br{0.0f, 0.0f};
  r->MeasureLabelText(uText, &tl, &br, 10.0f, 0.0f);
  // Short texts get a frame from -69 to 69 around the centre.
  if (br.x - tl.x < kMinFrameWidth) {
    tl.x = -kMinFrameWidth * 0.5f;
    br.x = kMinFrameWidth * 0.5f;
  }
  const Vec2 at{640.0f, kClassY[c]};
  if (c != 3 && c != 4) {
    // Shifts the frame inwards by half a unit on each side; the fifth point closes it.
    const float l = tl.x + 0.5f + at.x, t = tl.y + 0.5f + at.y, rr = br.x - 0.5f + at.x, b = br.y - 0.5f + at.y;
    const Vec2 frame[5] = {{l, t}, {rr, t}, {rr, b}, {l, b}, {l, t}};
    r->DrawLines(frame, 5, uColour, 2, Vec2{0.0f, 0.0f}, true);
  }
  r->DrawLabelText(uText, at, uColour, 2, nullptr, 0, -1.0f, true, true);
}

void COrv7HudDisplay::DrawClassTwoMessage() {
  if (m_anId[2] != kNone) DrawMessage(m_anId[2]);
}

void COrv7HudDisplay::DrawTimers() {
  // Brings back only an ended timer or an active area warning, not a running countdown.
  if (m_nTimerState == 3) DrawMissionTimer();
  if (m_bAreaWarning) DrawAreaDistance();
}

void COrv7HudDisplay::DrawMissionTimer() {
  if (!COrv7PlayMode::IsMissionRules()) return;
  // The area distance uses the same place on screen, so the timer gives way to it.
  if (m_fAreaDistance != kNoDistance || m_nBlinkCount > 3 || m_nTimerState == 0) return;
  if (m_nTimerState == 3) {
    // An ended timer follows the phase that Update counts, so that it disappears after its counted
    // blinks; a running one blinks freely in its last 5 s.
    if (m_nBlinkPhase != 0) return;
  } else if (m_fTimerValue <= 5.0f && m_parameter.IsBlinkOn(0.3f) == 1) {
    return;
  }
  COrv7HudRenderer* r = Renderer();
  if (!r) return;
  const uint32_t uColour = m_fTimerValue > 180.0f ? m_parameter.m_uNormalColour : m_parameter.m_uAlertColour;
  const uint32_t uFlags = 2;
  const float v = m_fTimerValue < 0.0f ? 0.0f : m_fTimerValue;
  const int32_t s = static_cast<int32_t>(v);
  // Cut, not rounded: 125.5 s reads 02:05:50.
  const int32_t h = static_cast<int32_t>((v - static_cast<float>(s)) * 100.0f);
  char sz[13];
  std::snprintf(sz, sizeof(sz), "%02d:%02d:%02d", s / 60, s % 60, h);
  char16_t wsz[13];
  Widen(sz, wsz, 13);
  r->DrawTextItem(r->GetTextItem(32, 0), nullptr, Vec2{640.0f, 170.0f}, &uColour, &uFlags, nullptr, 0, -1.0f, true,
                  true);
  r->DrawTextItem(r->GetTextItem(33, 0), wsz, Vec2{640.0f, 193.0f}, &uColour, &uFlags, nullptr, 0, -1.0f, true, true);
}

void COrv7HudDisplay::DrawAreaDistance() {
  if (m_fAreaDistance == kNoDistance || m_nBlinkCount > 3 || m_nBlinkPhase != 0) return;
  const float d = m_fAreaDistance * 0.000625f;
  // The limit of 3.0 is 4800 units; the warning distance of 80 units comes to 0.05.
  if (d > 3.0f) return;
  COrv7HudRenderer* r = Renderer();
  if (!r) return;
  char sz[8];
  std::snprintf(sz, sizeof(sz), "%.1f", static_cast<double>(d));
  char16_t wsz[8];
  Widen(sz, wsz, 8);
  uint32_t n = 0;
  while (wsz[n]) ++n;
  // Points into the local buffer, which lives until the draw call below has returned.
  const HudTextParam param{wsz, n};
  const uint32_t uColour = m_parameter.m_uAlertColour;
  const uint32_t uFlags = 2;
  r->DrawTextItem(r->GetTextItem(34, 0), nullptr, Vec2{640.0f, 170.0f}, &uColour, &uFlags, nullptr, 0, -1.0f, true,
                  true);
  r->DrawTextItem(r->GetTextItem(35, 0), nullptr, Vec2{640.0f, 193.0f}, &uColour, &uFlags, &param, 1, -1.0f, true,
                  true);
}

void COrv7HudDisplay::DrawTipsScreen() {
  if (!m_parameter.TestFlag(COrv7HudParameter::kFlagEventSequence)) return;
  COrv7HudRenderer* r = Renderer();
  if (!r) return;
  if (m_uTipsText != 0) r->DrawLabelText(m_uTipsText, Vec2{640.0f, 250.0f}, kWhite, 1, nullptr, 0, -1.0f, true, true);
  const Vec2 prompt{1140.0f, 654.0f};
  // Kind 2 shows its prompt at once, kind 1 only after a second on the screen.
  if (m_nPromptKind == 2) {
    r->DrawLabelText(StringMapWord(59), prompt, kWhite, 1, nullptr, 0, -1.0f, true, true);
  } else if (m_nPromptKind == 1 && m_fTipsScreenTime > 1.0f) {
    r->DrawLabelText(StringMapWord(46), prompt, kWhite, 1, nullptr, 0, -1.0f, true, true);
  }
}

void COrv7HudDisplay::DrawTutorialScreen() {
  if (m_parameter.TestFlag(COrv7HudParameter::kFlagEventSequence)) return;
  COrv7HudRenderer* r = Renderer();
  if (!r) return;
  r->DrawLabelText(m_uTutorialTitle, Vec2{640.0f, 196.0f}, kTutorialTitleColour, 1, nullptr, 0, -1.0f, true, true);
  r->DrawLabelText(m_uTutorialPopup, Vec2{640.0f, 209.0f}, kWhite, 1, nullptr, 0, -1.0f, true, true);
  const COrv7TutorialControl* pTutorial = g_pMissionManager ? g_pMissionManager->GetTutorialControl() : nullptr;
  // The extra line needs a running popup time and tutorial state 11.
  if (m_fTutorialPopupTime > 0.0f && pTutorial && pTutorial->nState == 11) {
    r->DrawLabelText(StringMapWord(47), Vec2{640.0f, 450.0f}, kWhite, 1, nullptr, 0, -1.0f, true, true);
  }
}

void COrv7HudDisplay::DrawFocusHint() {
  const COrv7MissionState* pState = MissionState();
  const CameraFocus* pFocus = GetDirectorFocus();
  // Asks for the hint only in mission phase 2 with an active camera focus.
  if (!pState || pState->m_nPhase != 2 || !pFocus || !pFocus->IsActive()) return;
  // The focus keeps no second-button word yet: always the one-button hint.
  COrv7UIManager::GetInstance().RequestDemoUi(3);
}
