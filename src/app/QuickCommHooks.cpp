/*
 * Condenses the running game into one plain frame for the online quick communication and supplies
 * the calls that act on the game in return. AddQuickCommCalls registers ReadQuickCommFrame as the
 * reader, and that in turn has ReadOffer judge the support records of the local DFM part. Aircraft
 * go into the frame as 32-bit handle values and become objects again only when a target is set.
 * Nothing is cached between calls: the object manager, the aircraft and its DFM part are looked up
 * anew, and a missing one leaves defaults in the frame or makes the action do nothing.
 */
#include "app/QuickCommHooks.h"

#include <cstring>

#include "core/math/Vector.h"
#include "game/camera/CameraFocus.h"
#include "game/flight/ObjDfmPlayer.h"
#include "game/flight/OnlineDfmPlayer.h"
#include "game/input/Orv7Input.h"
#include "game/mission/MissionManager.h"
#include "game/mission/RadioManager.h"
#include "game/mission/radio/RadioScript.h"
#include "game/object/ObjPlayer.h"
#include "game/object/ObjPlayerPlane.h"
#include "game/object/core/ObjBase.h"
#include "game/object/core/ObjManager.h"
#include "online/OnlineGameInfo.h"
#include "save/StatsManager.h"

namespace {

using ORV::COrv7Obj_Dfm;
using ORV::COrv7Obj_DfmPlayer;
using ORV::COrv7ObjBase;
using ORV::SDfmSupport;

// The flight map's quick-communication actions 26 to 29.
constexpr int32_t kFirstCommandAction = 26;
// The priority a quick message's radio line is played with.
constexpr uint16_t kMessagePriority = 5;
// Bit 2 of the player plane's flag word: the player holds a designation.
constexpr uint32_t kDesignatingBit = 0x4u;

constexpr int32_t kSlots = 16;

COrv7ObjBase* LocalAircraft() {
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  return pObjects ? pObjects->GetPlayerObj() : nullptr;
}

COrv7Obj_DfmPlayer* LocalDfm() {
  ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::Cast(LocalAircraft());
  return p ? p->GetDfmPlayer() : nullptr;
}

bool IsDown(const COrv7ObjBase* p) { return p->m_life.IsDead(); }
// Both low bits must be set: a state ending in binary 01 or 10 does not count as active.
bool IsActive(const COrv7ObjBase* p) { return (p->m_uState & 3u) == 3u; }

// The session slot whose object the aircraft is, -1 when none.
int32_t SlotOf(const COrv7ObjBase* pAircraft) {
  ORV::COrv7ObjManager* pObjects = ORV::CurrentObjManager();
  if (!pObjects || !pAircraft) return -1;
  // The search compares object pointers, so an aircraft that sits in no slot yields -1 even though
  // it exists.
  for (int32_t i = 0; i < kSlots; ++i)
    if (pObjects->GetMemberSlotObj(i) == pAircraft) return i;
  return -1;
}

bool HasOnlineRecord(const COrv7ObjBase* pAircraft) {
  const int32_t n = SlotOf(pAircraft);
  return n >= 0 && COrv7OnlineGameInfo::GetInstance().GetPlayer(n) != nullptr;
}

// Copies the handle's bits into a plain word, with 0 reserved for no aircraft; FromHandleValue
// reverses it. The size check stops the build if a handle ever outgrows the 32 bits.
uint32_t HandleValue(const COrv7ObjBase* p) {
  if (!p) return 0;
  ORV::COrv7ObjHandle h;
  h.Set(p);
  uint32_t u = 0;
  static_assert(sizeof h == sizeof u);
  std::memcpy(&u, &h, sizeof u);
  return u;
}

COrv7ObjBase* FromHandleValue(uint32_t u) {
  if (u == 0) return nullptr;
  ORV::COrv7ObjHandle h;
  std::memcpy(static_cast<void*>(&h), &u, sizeof h);
  return h.Get();
}

// A missing object or DFM part reads as no flags set, so tests for a required bit fail without a
// separate null check.
uint32_t DfmFlags(COrv7ObjBase* p) {
  const COrv7Obj_Dfm* d = p ? p->GetDfm() : nullptr;
  return d ? d->m_uFlags : 0u;
}

float Distance(const COrv7ObjBase* a, const COrv7ObjBase* b) {
  const zylib::Vector4& pa = a->GetPosition();
  const zylib::Vector4& pb = b->GetPosition();
  const float dx = pb.x - pa.x, dy = pb.y - pa.y, dz = pb.z - pa.z;
  return __builtin_sqrtf(dx * dx + dy * dy + dz * dz);
}

// One support record of the player's online DFM part as a pursuit offer: a granted chase (3) or
// rescue (6), or a wingman's air-strike run (7), while its wingman is in range.
void ReadOffer(const COrv7ObjBase* pLocal, const SDfmSupport& r, SOrv7CommOffer* pOut) {
  *pOut = SOrv7CommOffer{};
  const bool bKind = r.nState == SDfmSupport::kChaseGranted || r.nState == SDfmSupport::kRescueGranted ||
                     r.nState == SDfmSupport::kWingmanStrike;
  pOut->bValid = bKind && r.bInRange != 0;
  // The type is stored even for a record that is no valid offer; the fields after the return then
  // keep their defaults.
  pOut->nType = r.nState;
  if (!pOut->bValid) return;
  COrv7ObjBase* pPartner = r.hMember.Get();
  pOut->bPartner = pPartner != nullptr && HasOnlineRecord(pPartner);
  if (pPartner) pOut->fDistance = Distance(pLocal, pPartner);
  // A strike run concerns the wingman's own aircraft, whereas a chase or rescue concerns the
  // record's other aircraft.
  COrv7ObjBase* pAircraft = r.nState == SDfmSupport::kWingmanStrike ? pPartner : r.hOther.Get();
  pOut->uAircraft = HandleValue(pAircraft);
  pOut->bAircraftOk = pAircraft != nullptr && !IsDown(pAircraft) && IsActive(pAircraft);
  const uint32_t uPartnerDfm = DfmFlags(pPartner);
  switch (r.nState) {
    case SDfmSupport::kChaseGranted:
      // The grant lasts while the partner's flag 0x2 is set and 0x20 is not: flags 0x2 pass, 0x22
      // fail. The rescue case does the same with 0x4 and 0x40.
      pOut->bStillValid = pPartner && (uPartnerDfm & 0x2u) && !(uPartnerDfm & 0x20u);
      break;
    case SDfmSupport::kRescueGranted:
      pOut->bStillValid = pPartner && (uPartnerDfm & 0x4u) && !(uPartnerDfm & 0x40u);
      break;
    default:
      // A strike run needs its path to be found as well as an engaged, active and living wingman,
      // and either of the flags 0x2 and 0x4 ends it.
      pOut->bStillValid = pPartner && ORV::COrv7Obj_OnlineDfmPlayer::FindStrikePath(r.nPathId) != nullptr &&
                          (uPartnerDfm & COrv7Obj_Dfm::kEngaged) && IsActive(pPartner) && !IsDown(pPartner) &&
                          !(uPartnerDfm & 0x6u);
      break;
  }
}

// A radio line player is free for a line of this priority when idle or playing a lower one.
bool IsChannelFree(const COrv7RadioPlayBase& player, uint16_t uPriority) {
  // Against priority 5, a player busy with a line of priority 4 is free and one with 5 is not. A
  // busy player without a line counts as taken.
  return !player.IsBusy() || (player.line != nullptr && player.line->priority < uPriority);
}

}  // namespace

// The frame is reset first, so whatever the steps below skip for want of an aircraft, DFM part or
// mission manager holds its default and not last frame's value.
bool ReadQuickCommFrame(SOrv7CommFrame* pOut) {
  *pOut = SOrv7CommFrame{};
  COrv7ObjBase* pLocal = LocalAircraft();
  COrv7OnlineGameInfo& info = COrv7OnlineGameInfo::GetInstance();
  if (pLocal) {
    pOut->bAircraft = true;
    pOut->bDown = IsDown(pLocal);
    pOut->bActive = IsActive(pLocal);
    pOut->bOnlineRecord = info.GetPlayer(info.m_nOwnMember) != nullptr;
    if (const ORV::COrv7ObjPlayer* p = ORV::COrv7ObjPlayer::Cast(pLocal)) pOut->nPlayerMode = p->m_nModeNumber;
  }
  if (COrv7Obj_DfmPlayer* d = LocalDfm()) {
    pOut->bDfm = true;
    // The component keeps one flag word: its busy mode bits (attack 0x20, manoeuvre 0x40) are in it.
    pOut->uDfmState = d->m_uFlags;
    pOut->uDfmMode = d->m_uFlags;
    pOut->uSpecialAircraft = HandleValue(d->m_hSpecialOffer.Get());
    // Two limits apply: the number of support records the part keeps, and three offers at most in
    // the frame.
    for (int32_t i = 0; i < ORV::COrv7Obj_OnlineDfmPlayer::kSupportCount && i < 3; ++i)
      ReadOffer(pLocal, d->m_online.m_support[i], &pOut->aOffer[i]);
  }
  const uint32_t uPressed = ORV::COrv7Input::GetInstance().m_aMap[ORV::COrv7Input::kFlight].m_uPressed;
  // Moves action 26 to bit 0 and keeps four bits: a press of action 28 alone, bit 28 of the map,
  // arrives as 0x4.
  pOut->uPressed = (uPressed >> kFirstCommandAction) & 0xFu;
  if (g_pMissionManager) {
    COrv7MissionState* s = g_pMissionManager->GetMissionState();
    // State number 2: the mission's play (its online pause keeps the number).
    pOut->bMissionRunning = s->m_nPhase == 2;
    using State = COrv7MissionState::State;
    pOut->bPaused = s->IsInState(State(&COrv7MissionState::StatePause)) ||
                    s->IsInState(State(&COrv7MissionState::StateOnlinePause));
  }
  const CameraFocus* pFocus = GetDirectorFocus();
  pOut->bCameraFocus = pFocus && pFocus->IsActive();
  const COrv7RadioManager& radio = COrv7RadioManager::GetInstance();
  // Both radio players must be free; one that is busy at equal or higher priority is enough to
  // block the message.
  pOut->bRadioFree = IsChannelFree(radio.Player(0), kMessagePriority) && IsChannelFree(radio.Player(1), kMessagePriority);
  // Slot 255 is excluded along with the local member's own slot, so only a status from another
  // member sets this.
  pOut->bRadioPendingOther = radio.m_nStatusCode != 0 && radio.m_uStatusSlot != 255 &&
                             static_cast<int32_t>(radio.m_uStatusSlot) != info.m_nOwnMember;
  return true;
}

// Sets only the entries listed here and leaves the others as the caller filled them, such as the
// sound and radio senders from MakeCommCalls.
void AddQuickCommCalls(SOrv7CommCalls* pCalls) {
  pCalls->pfnReadFrame = &ReadQuickCommFrame;
  pCalls->pfnRadioLine = [](int32_t nKind, int32_t nSenderSlot) -> uint16_t {
    // The range test must come before the casts to a byte, where a kind of 256 would turn into 0
    // and find the wrong line.
    if (nKind < 0 || nKind > 255 || nSenderSlot < 0 || nSenderSlot >= kSlots) return SRadioLine::kNoLine;
    return COrv7RadioManager::GetInstance().FindOnlineMessageLine(static_cast<uint8_t>(nKind),
                                                                  static_cast<uint8_t>(nSenderSlot));
  };
  // Offers of types 3 and 6 become the DFM part's pending support entry and count as a jump into
  // a dogfight; type 7 joins the wingman's air-strike run and counts as a jump into it.
  pCalls->pfnApplyDesignation = [](int32_t nIndex) {
    COrv7Obj_DfmPlayer* d = LocalDfm();
    if (!d || nIndex < 0 || nIndex >= ORV::COrv7Obj_OnlineDfmPlayer::kSupportCount) return false;
    ORV::COrv7Obj_OnlineDfmPlayer& online = d->m_online;
    const SDfmSupport& r = online.m_support[nIndex];
    if (r.nState == SDfmSupport::kWingmanStrike) {
      // A refused join returns before the statistic, so only successful jumps are counted; the
      // support branch below keeps the same order.
      if (!online.JoinAirStrike(r)) return false;
      COrv7StatsManager::GetInstance().OnJumpInAsm();
      return true;
    }
    if (!online.MarkSupportStart(nIndex)) return false;
    COrv7StatsManager::GetInstance().OnJumpInDfm();
    return true;
  };
  pCalls->pfnRequestSpecialOffer = [] {
    // Only raises the request bit in the DFM part's flag word; the other flags stay and no result
    // is returned to the caller.
    if (COrv7Obj_DfmPlayer* d = LocalDfm()) d->m_uFlags |= COrv7Obj_Dfm::kSpecialOfferRequest;
  };
  pCalls->pfnClearSelectedOffer = [] {
    if (COrv7Obj_DfmPlayer* d = LocalDfm()) d->m_online.m_nActiveSupport = -1;
  };
  pCalls->pfnSetDesignating = [](bool bOn) {
    ORV::COrv7ObjPlayerPlane* p = ORV::COrv7ObjPlayerPlane::From(LocalAircraft());
    if (!p) return;
    if (bOn) p->m_uPlayerFlags |= kDesignatingBit;
    else p->m_uPlayerFlags &= ~kDesignatingBit;
  };
  pCalls->pfnSetTarget = [](uint32_t uAircraft) {
    COrv7ObjBase* pLocal = LocalAircraft();
    // The value was taken when the frame was read, so the aircraft is looked up again here; unless
    // both objects are found, the current target stays.
    COrv7ObjBase* pTarget = FromHandleValue(uAircraft);
    if (pLocal && pTarget) pLocal->SetTarget(pTarget);
  };
}
