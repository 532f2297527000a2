/*
 * Turns the local player's buttons into radio messages or a timed designation, and steps the
 * partner table and the support charge alongside. In an online frame Update runs those two first
 * and then CommandStep, which picks a candidate, advances the hold and only then settles on one
 * command. The display timer has two uses: it keeps radio messages apart and limits how long the
 * display code stays. Radio from others enters through ReceiveRadio and marks the last sender,
 * which expires on a timer of its own.
 */
#include "online/rules/SimpleCommunication.h"

#include "save/StatsManager.h"
#include "save/progression/RewardWorld.h"

using namespace OrvReward;

namespace {
SOrv7CommCalls g_calls;
}  // namespace

void COrv7SimpleCommunication::SetCalls(const SOrv7CommCalls& calls) { g_calls = calls; }
const SOrv7CommCalls& COrv7SimpleCommunication::GetCalls() { return g_calls; }

float COrv7SimpleCommunication::GetDisplayTime() {
  const COrv7ExpManager* p = COrv7StatsManager::GetInstance().GetExpManager();
  return p ? p->GetParameter().Float(64) : 0.0f;
}

// Does less than Init: the candidate, the designation and the last sender stay, and the support
// state is cleared without asking for a send.
void COrv7SimpleCommunication::Reset() {
  m_fas.Reset();
  m_support.Reset();
  m_fDisplayTimer = 0.0f;
}

void COrv7SimpleCommunication::Init() {
  m_fas.Reset();
  m_support.ResetAndSend();
  m_nCandidate = -1;
  m_nCandidateKind = 0;
  m_nDisplayCode = 0;
  m_nLastSender = -1;
  m_fSenderTime = 0.0f;
  m_bDesignation = 0;
  m_fHold = 0.0f;
  m_uDesignated = 0;
  m_bResetRequest = 0;
}

void COrv7SimpleCommunication::Sound(int32_t nCue) const {
  if (g_calls.pfnPlaySound) g_calls.pfnPlaySound(kSoundBank, nCue, kVolume);
}

void COrv7SimpleCommunication::Update(float fDt) {
  SOrv7CommFrame f;
  // A failed read may leave the frame half filled, so defaults replace it. bAircraft is then false
  // and the command step is skipped, while the partner table, the support charge and the sender
  // timer still run.
  if (!g_calls.pfnReadFrame || !g_calls.pfnReadFrame(&f)) f = SOrv7CommFrame{};
  Update(fDt, f);
}

void COrv7SimpleCommunication::Update(float fDt, const SOrv7CommFrame& f) {
  if (!IsOnline()) return;
  m_fas.Update(fDt);
  m_support.Update(fDt);
  if (f.bAircraft && !f.bDown && f.bOnlineRecord) CommandStep(fDt, f);
  m_fSenderTime -= fDt;
  if (m_fSenderTime < 0.0f) {
    m_nLastSender = -1;
    m_fSenderTime = 0.0f;
  }
}

void COrv7SimpleCommunication::EndDesignation() {
  m_bDesignation = 0;
  m_fHold = 0.0f;
  m_uDesignated = 0;
}

void COrv7SimpleCommunication::SearchCandidate(const SOrv7CommFrame& f) {
  // Raised by a successful designation in an earlier command step. The delay keeps the hold and
  // target readable for the rest of that frame; without the cleanup m_fHold could stay above
  // kHoldTime and apply the designation again.
  if (m_bResetRequest) {
    m_bResetRequest = 0;
    EndDesignation();
    if (g_calls.pfnClearSelectedOffer) g_calls.pfnClearSelectedOffer();
  }
  // The candidate is frozen during a designation, so a nearer offer cannot replace the target
  // while the hold runs.
  if (m_bDesignation) return;
  m_nCandidate = -1;
  m_nCandidateKind = 0;
  if (!f.bDfm || f.bDown || (f.uDfmState & 0x67u) || (f.uDfmMode & 0x60u)) return;
  // Index 3 lies just past the three offers and stands for the co-op special aircraft, which goes
  // before all of them.
  if (IsCoop() && f.uSpecialAircraft != 0) {
    m_nCandidate = 3;
    m_nCandidateKind = 4;
    return;
  }
  float fBest = kSearchRadius;
  for (int32_t i = 0; i < 3; ++i) {
    const SOrv7CommOffer& o = f.aOffer[i];
    if (!o.bValid || (o.nType != 3 && o.nType != 6 && o.nType != 7)) continue;
    // A valid offer of a usable type refills the display timer even if it has no partner or is too
    // far away. With a display time longer than a frame this blocks the radio, so the press that
    // starts a designation does not also send a message.
    m_fDisplayTimer = GetDisplayTime();
    // The nearest offer wins. At equal distance the earlier one stays, and a distance that is not
    // a number is dropped.
    if (!o.bPartner || !(o.fDistance < fBest)) continue;
    fBest = o.fDistance;
    m_nCandidate = i;
    m_nCandidateKind = o.nType == 3 ? 1 : o.nType == 6 ? 2 : 3;
  }
}

void COrv7SimpleCommunication::HoldDesignation(float fDt, const SOrv7CommFrame& f) {
  // Switched off first and on again only where the hold goes on, so the early returns leave it
  // off.
  if (g_calls.pfnSetDesignating) g_calls.pfnSetDesignating(false);
  if (!f.bDfm || (f.uDfmState & 0x7u) || (f.uDfmMode & 0x60u)) {
    m_bDesignation = 0;
    m_fHold = 0.0f;
    return;
  }
  // No button is read for this kind: the hold grows as soon as the special aircraft is the
  // candidate.
  if (m_nCandidateKind == 4) {
    if (f.bDown || !f.bActive || f.uSpecialAircraft == 0) {
      EndDesignation();
      return;
    }
    m_bDesignation = 1;
    m_uDesignated = f.uSpecialAircraft;
    if (g_calls.pfnSetDesignating) g_calls.pfnSetDesignating(true);
    if (g_calls.pfnSetTarget) g_calls.pfnSetTarget(m_uDesignated);
    m_fHold += fDt;
    return;
  }
  bool bValid = false;
  const SOrv7CommOffer* o = nullptr;
  if (m_nCandidateKind >= 1 && m_nCandidateKind <= 3 && m_nCandidate >= 0 && m_nCandidate < 3 &&
      f.nPlayerMode != 2 && f.nPlayerMode != 3 && !f.bCameraFocus) {
    o = &f.aOffer[m_nCandidate];
    // Zero means no aircraft is named yet. Once one is, the offer must keep naming it: if it
    // changes from aircraft 7 to 9 during the hold, the designation ends.
    bValid = o->uAircraft != 0 && o->bAircraftOk && (m_uDesignated == 0 || m_uDesignated == o->uAircraft) &&
             o->bStillValid;
  }
  if (bValid && m_uDesignated == 0 && (f.uPressed & 1u)) {
    m_bDesignation = 1;
    m_uDesignated = o->uAircraft;
    if (m_nCandidateKind != 3 && g_calls.pfnSetTarget) g_calls.pfnSetTarget(m_uDesignated);
  }
  if (bValid && m_bDesignation) {
    if (g_calls.pfnSetDesignating) g_calls.pfnSetDesignating(true);
    m_fHold += fDt;
  } else {
    EndDesignation();
  }
}

void COrv7SimpleCommunication::CommandStep(float fDt, const SOrv7CommFrame& f) {
  SearchCandidate(f);
  HoldDesignation(fDt, f);
  int32_t nKind = -1, nCode = 0;
  const bool bButtons = f.bMissionRunning && !f.bPaused;
  const uint32_t uPressed = bButtons ? (f.uPressed & 0xFu) : 0u;
  // A completed hold goes before the buttons, and among those the lowest bit wins: a value of 6,
  // bits 1 and 2 together, gives kind 2.
  if (bButtons && m_fHold > kHoldTime) {
    nKind = 0;
  } else if (uPressed & 1u) {
    nKind = 1, nCode = 1;
  } else if (uPressed & 2u) {
    nKind = 2, nCode = f.bRadioPendingOther ? 8 : 2;
  } else if (uPressed & 4u) {
    nKind = 3, nCode = 4;
  } else if (uPressed & 8u) {
    nKind = 4, nCode = 3;
  }
  if (m_fDisplayTimer > 0.0f) m_fDisplayTimer -= fDt;
  else m_fDisplayTimer = 0.0f;
  if (m_fDisplayTimer <= 0.0f) m_nDisplayCode = 0;
  bool bConfirmed = false;
  if (nKind == 0) {
    if (m_nCandidate == 3) {
      if (!(f.uDfmState & 0x7u) && !(f.uDfmMode & 0x60u) && g_calls.pfnRequestSpecialOffer) g_calls.pfnRequestSpecialOffer();
    } else if (m_nCandidate >= 0 && m_nCandidate < 3) {
      if (g_calls.pfnApplyDesignation && g_calls.pfnApplyDesignation(m_nCandidate)) {
        m_bResetRequest = 1;
        m_nDisplayCode = m_nCandidateKind == 1 ? 5 : m_nCandidateKind == 2 ? 7 : 6;
        Sound(kCueConfirm);
        bConfirmed = true;
      } else {
        EndDesignation();
        if (g_calls.pfnClearSelectedOffer) g_calls.pfnClearSelectedOffer();
      }
    }
  } else if (nKind >= 1 && m_fDisplayTimer <= 0.0f) {
    m_fDisplayTimer = GetDisplayTime();
    const int32_t nOwn = OwnSlot();
    const uint16_t uLine = g_calls.pfnRadioLine ? g_calls.pfnRadioLine(nKind, nOwn) : 0xFFFF;
    // The line number is stored low byte first, so 0x0123 becomes 0x23, 0x01. Without a line
    // source it is 0xFFFF.
    const uint8_t ab[4] = {static_cast<uint8_t>(nOwn), static_cast<uint8_t>(nKind), static_cast<uint8_t>(uLine & 0xFF),
                           static_cast<uint8_t>(uLine >> 8)};
    if (g_calls.pfnSendRadio) g_calls.pfnSendRadio(ab);
    OnRadioReceived(nOwn);
    // The message has already gone out by now. Busy channels only hold back the local display code
    // and the confirm cue.
    if (f.bRadioFree) {
      m_nDisplayCode = nCode;
      Sound(kCueConfirm);
      bConfirmed = true;
    }
  }
  if (uPressed != 0 && !bConfirmed) Sound(kCueRefuse);
}

void COrv7SimpleCommunication::OnKill(const SOrv7RulesObject* pAttacker, const SOrv7RulesObject* pVictim) {
  m_support.OnKill(pAttacker, pVictim);
  m_support.CheckReady();
}

void COrv7SimpleCommunication::OnAircraftSpawned(const SOrv7RulesObject& x) {
  // A new aircraft for the local player ends the wait between messages at once.
  if (x.bLocalPlayer) m_fDisplayTimer = 0.0f;
  m_support.OnAircraftSpawned(x);
}

void COrv7SimpleCommunication::OnRadioReceived(int32_t nSender) {
  m_nLastSender = nSender;
  m_fSenderTime = kSenderDisplayTime;
}

bool COrv7SimpleCommunication::ReceiveRadio(const uint8_t* p, uint32_t uSize, int32_t nSender) {
  if (!p || uSize != 4 || nSender < 0 || nSender >= 16 || p[0] != nSender) return false;
  if (p[1] == kAchievementNotice) {
    COrv7GameAchievement::OnBuddyNotice();
    return true;
  }
  if (p[1] < 1 || p[1] > 4) return false;
  OnRadioReceived(nSender);
  return true;
}
