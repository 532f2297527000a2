/*
 * Queues notices and shows them one at a time. The Add methods write behind the last entry, at
 * m_nCount, while Update runs the head, slot 0, through sliding in, holding and sliding out and
 * then moves the others forward. Draw shows the head at the current offset, so slot 0 must stay
 * unchanged while the state is not idle.
 */
#include "game/hud/HudMissionInfo.h"

#include "app/info/InfoTables.h"
#include "game/hud/HudParameter.h"
#include "ui/HudRenderer.h"
#include "ui/HudTextIds.h"
#include "game/mission/MissionControl.h"
#include "game/mission/MissionManager.h"
#include "game/mission/PlayMode.h"
#include "sound/Sound.h"

namespace {

constexpr uint32_t kBackground[4] = {0xCC44EB84u, 0xFFFFAA00u, 0xFFFF0000u, 0xFF00FFFFu};
constexpr uint32_t kText[4] = {0xFF6AE395u, 0xFFFFAA00u, 0xFFFB1E13u, 0xFF00FFFFu};
constexpr uint32_t kBannerObject = 30;
constexpr uint32_t kTextFlags = 2;

// Gives 0 while there is no renderer; the notice is then queued with that title word.
uint32_t StringMapWord(int32_t nSlot) {
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  return r ? r->GetStringMap().GetId(nSlot) : 0;
}

void PlayCue(int32_t nCue) {
  if (COrv7Sound* pSound = GetSoundManager()) pSound->PlayOneShot(1, nCue, 100);
}

}  // namespace

COrv7HudMissionInfo::~COrv7HudMissionInfo() = default;

void COrv7HudMissionInfo::Reset() {
  for (Notice& n : m_aNotices) n = Notice{};
  m_nCount = 0;
  m_fSlideTimer = m_fHoldTimer = 0.0f;
  m_nState = kIdle;
  m_fOffset = -kWidth;
}

void COrv7HudMissionInfo::GetColourPair(uint32_t uSelector, uint32_t* puBackground, uint32_t* puText) {
  const uint32_t i = uSelector < 4 ? uSelector : 0;
  *puBackground = kBackground[i];
  *puText = kText[i];
}

void COrv7HudMissionInfo::Append(int32_t nKind, uint32_t uTitle, uint32_t uText, uint32_t uColour, int32_t bActive) {
  // A full queue drops the new notice and keeps the ones already waiting.
  if (m_nCount >= kQueue || m_nCount < 0) return;
  m_aNotices[m_nCount] = Notice{nKind, uTitle, uText, uColour, bActive};
  ++m_nCount;
}

void COrv7HudMissionInfo::AddResultNotice() {
  if (m_nCount >= kQueue) return;
  // Online results need the online game type and the battle rule, which no online part keeps
  // yet: nothing is queued online.
  if (COrv7PlayMode::IsOnline()) return;
  Append(1, StringMapWord(3), HudObjectiveTextId(0), 0, 1);
}

void COrv7HudMissionInfo::AddObjectiveNotice() {
  if (m_nCount >= kQueue) return;
  const COrv7MissionControl* pControl = g_pMissionManager ? g_pMissionManager->GetMissionState()->GetMissionControl()
                                                          : nullptr;
  const int32_t nObjective = pControl ? pControl->m_nObjective : 0;
  // The colour word is far above 3, so GetColourPair resolves it to pair 0.
  Append(2, StringMapWord(4), HudObjectiveTextId(nObjective), kObjectiveColourWord, 1);
}

// The number serves as both the notice's kind and its text key. It must not be 0, because Update
// takes a head of kind 0 for an empty slot and does not start it.
void COrv7HudMissionInfo::AddNotice(int32_t n) {
  if (m_nCount >= kQueue) return;
  uint32_t uColour = 0;
  switch (n) {
    case 103: case 105: case 106: case 109: case 111: case 126: uColour = 3; break;
    case 104: case 107: case 108: case 110: case 112: uColour = 2; break;
    default: break;
  }
  Append(n, StringMapWord(4), HudObjectiveTextId(n), uColour, 1);
}

void COrv7HudMissionInfo::AddObjectivesUpdate(int32_t nUpdate) {
  if (m_nCount >= kQueue) return;
  // Waiting notices give way to the update, but slot 0 stays because it may be on screen. With
  // three queued, the second and third are cleared and the new one becomes the second.
  if (m_nCount >= 1) {
    for (int32_t i = 1; i < kQueue; ++i) m_aNotices[i] = Notice{};
    m_nCount = 1;
  }
  const ORV::COrv7ObjectivesUpdateInformation& table = ORV::COrv7ObjectivesUpdateInformation::GetInstance();
  if (!table.FindRecord(nUpdate)) return;
  const int32_t nText = table.GetValue08(nUpdate);
  const int32_t nKind = table.GetValue10(nUpdate);
  // Bit 0 alone decides whether Update plays a cue when the notice starts.
  const int32_t bActive = table.GetValue14(nUpdate) & 1;
  const uint32_t uColour = (nKind == 1 || nKind == 2) ? static_cast<uint32_t>(nKind) : 0;
  m_aNotices[m_nCount] = Notice{3, StringMapWord(nKind == 3 ? 3 : 4), HudObjectiveTextId(nText), uColour, bActive};
  ++m_nCount;
}

void COrv7HudMissionInfo::Update(float fDelta) {
  switch (m_nState) {
    case kIdle:
      if (m_nCount != 0 && m_aNotices[0].nKind != 0) {
        m_fSlideTimer = kSlideTime;
        m_fHoldTimer = 0.0f;
        m_nState = kSlidingIn;
        if (m_aNotices[0].bActive == 1) {
          int32_t nCue = 35;
          // Online play keeps cue 35 for every active notice; elsewhere selectors 1 and 2 have
          // their own cues.
          if (!COrv7PlayMode::IsOnline()) {
            if (m_aNotices[0].uColour == 1) nCue = 46;
            else if (m_aNotices[0].uColour == 2) nCue = 0;
          }
          PlayCue(nCue);
        }
      }
      break;
    case kSlidingIn:
      m_fSlideTimer -= fDelta;
      // The timer runs down from 0.5 to 0, so the offset goes from -324 over -162 at 0.25 to 0. A
      // long step can take the timer below zero, which is why both values are set to 0 on arrival.
      m_fOffset = m_fSlideTimer * 2.0f * -kWidth;
      if (m_fSlideTimer <= 0.0f) {
        m_nState = kHolding;
        m_fOffset = 0.0f;
        m_fSlideTimer = 0.0f;
      }
      break;
    case kHolding:
      m_fHoldTimer += fDelta;
      // The slide timer is still 0 here, which lets sliding out count it up again through the same
      // formula. The hold timer keeps its value until the next notice starts.
      if (m_fHoldTimer >= kHoldTime) m_nState = kSlidingOut;
      break;
    case kSlidingOut:
      m_fSlideTimer += fDelta;
      m_fOffset = m_fSlideTimer * 2.0f * -kWidth;
      if (m_fSlideTimer >= kSlideTime) {
        // Going back to idle lets the next Update start the following notice, if there is one. The
        // freed last slot is cleared so that it does not repeat its neighbour.
        for (int32_t i = 0; i + 1 < kQueue; ++i) m_aNotices[i] = m_aNotices[i + 1];
        m_aNotices[kQueue - 1] = Notice{};
        if (m_nCount > 0) --m_nCount;
        m_nState = kIdle;
      }
      break;
    default:
      break;
  }
}

void COrv7HudMissionInfo::Draw(const COrv7HudParameter& parameter) const {
  if (m_nState == kIdle) return;
  COrv7HudRenderer* r = COrv7HudRenderer::GetInstance();
  if (!r) return;
  const Notice& n = m_aNotices[0];
  uint32_t uBackground = 0, uText = 0;
  GetColourPair(n.uColour, &uBackground, &uText);
  // The x position runs from 0 when fully out to 324 when fully in.
  const zylib::Vector2 point = {m_fOffset + kWidth, kLineY};
  const zylib::Vector2 scale = {1.0f, 1.0f};
  r->DrawObject(kBannerObject, point, &uBackground, 0.0f, scale, 1.0f, nullptr, 1, 1);
  r->DrawLabelText(n.uTitle, point, parameter.m_uBannerTextColour, kTextFlags, nullptr, 0, -1.0f, true, true);
  r->DrawLabelText(n.uText, point, uText, kTextFlags, nullptr, 0, m_fHoldTimer, true, true);
}
