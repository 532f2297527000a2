/*
 * Each Update reduces the player's lock-on candidates to one of five states and, when that state
 * differs from the stored one, asks the mission sound for the matching tone or a stop. Draw does
 * not use the state: it reads the candidates again and puts an object at those with a screen
 * position. Whoever sets m_nState therefore also decides whether the next Update sends a request.
 */
#include "game/hud/HudLockonSeeker.h"

#include "game/arms/ObjEquipment.h"
#include "game/arms/ObjEquipmentPlayerUnit.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/hud/HudFlightCommon.h"
#include "game/hud/HudFlightDraw.h"
#include "game/hud/HudParameter.h"
#include "game/mission/MissionSound.h"
#include "game/object/ObjPlayer.h"

namespace {

namespace HF = ORV::HudFlight;

// Returns -1 without a selected slot, so the weapon-type comparisons below all fail.
int32_t SelectedKind(const ORV::COrv7ObjPlayer* pPlayer) {
  const ::COrv7ObjEquipment* pSlot = pPlayer->m_weapons.GetSelectedSlot();
  return pSlot ? pSlot->m_nWeaponType : -1;
}

// The common part's suppressing state: the HUD's drawing is suppressed.
bool IsSuppressing() {
  const COrv7HudParameter* p = HF::Parameter();
  return p && p->TestFlag(COrv7HudParameter::kFlagDrawingSuppressed);
}

}  // namespace

COrv7HudLockonSeeker::~COrv7HudLockonSeeker() = default;

// Forgets the state without a sound call; StopTone is the variant that also silences the tone.
void COrv7HudLockonSeeker::Reset() {
  ++m_nResets;
  m_nState = kIdle;
}

void COrv7HudLockonSeeker::StopTone() {
  m_nState = kIdle;
  COrv7MissionSound::StopLockTone();
}

void COrv7HudLockonSeeker::Update(float /*fDelta*/) {
  ++m_nUpdates;
  const ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  const ORV::COrv7Obj_Lockon& lockon = pPlayer->m_lockon;
  const int32_t n = lockon.GetCandidateCount();
  int32_t nLocking = 0, nLocked = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (lockon.GetCandidate(i).fProgress > 0.0f) ++nLocking;
    if (lockon.GetCandidate(i).bLocked) ++nLocked;
  }
  const bool bSpecial = pPlayer->m_weapons.GetCurrentSlotIndex() != 0;
  const int32_t nKind = SelectedKind(pPlayer);
  const ORV::COrv7Obj_DfmPlayer* pDfm = const_cast<ORV::COrv7ObjPlayer*>(pPlayer)->GetDfmPlayer();
  // Idle is stored without a stop request. Once this condition ends, a lock that still holds
  // counts as a change and its tone is requested again.
  if ((nKind == 6 || nKind == 7) && pDfm && (pDfm->m_uHudState & 0x02u) != 0 && !pDfm->m_bTimerRunning) {
    m_nState = kIdle;
    return;
  }
  int32_t nState = kIdle;
  // With three candidates, three locks give the locked state and two give the locking state. The n
  // > 0 test keeps an empty list, where 0 == 0, from counting as fully locked.
  if (n > 0 && nLocked == n) nState = bSpecial ? kSpecialLocked : kLocked;
  else if (n > 0 && (nLocking > 0 || nLocked > 0)) nState = bSpecial ? kSpecialLocking : kLocking;
  // Applied before the comparison, so suppression sends one stop and the tone returns by itself
  // afterwards.
  if (IsSuppressing()) nState = kIdle;
  if (nState == m_nState) return;
  switch (nState) {
    case kLocking: COrv7MissionSound::PlayLockTone(1, false); break;
    case kLocked: COrv7MissionSound::PlayLockTone(2, false); break;
    case kSpecialLocking: COrv7MissionSound::PlayLockTone(1, true); break;
    case kSpecialLocked: COrv7MissionSound::PlayLockTone(2, true); break;
    default: COrv7MissionSound::StopLockTone(); break;
  }
  m_nState = nState;
}

void COrv7HudLockonSeeker::Draw() {
  ++m_nDraws;
  ORV::COrv7ObjPlayer* pPlayer = HF::PlayerObject();
  if (!pPlayer) return;
  const int32_t nKind = SelectedKind(pPlayer);
  const ORV::COrv7Obj_DfmPlayer* pDfm = pPlayer->GetDfmPlayer();
  if (pDfm && (pDfm->m_uHudState & 0x06u) != 0 && (nKind == 8 || nKind == 9 || nKind == 13 || nKind == 25)) return;
  const uint32_t uObject = pPlayer->m_weapons.GetCurrentSlotIndex() != 0 ? 101 : 100;
  const uint32_t uColour = HF::AlertColour();
  const int32_t nLayer = HF::PartLayer();
  COrv7HudFlightDraw& draw = COrv7HudFlightDraw::Get();
  for (int32_t i = 0; i < pPlayer->m_lockon.GetCandidateCount(); ++i) {
    zylib::Vector2 at;
    if (pPlayer->m_lockon.GetScreenPosition(i, &at)) draw.Object(uObject, at, uColour, nLayer, 1.0f, 0.0f, false);
  }
}
