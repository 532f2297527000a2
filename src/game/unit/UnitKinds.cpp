/*
 * Gives each unit kind its per-frame behaviour. Computer units run a state machine from standby
 * through active to leaving, then to a respawn wait or to finished; each state is a method that
 * receives enter, tick and exit events. The online variant runs the same machine or, failing that,
 * works out its place from its active members. Player units follow their first member and collect
 * hold reasons that stay until released or timed out. Bots add the respawn to this: countdown,
 * aircraft choice, spawn point and a fresh hold.
 */
#include "game/unit/UnitKinds.h"

#include <cmath>

#include "game/mission/PlayMode.h"
#include "game/mission/PlayRecord.h"
#include "core/math/Random.h"
#include "game/unit/BotRiskMap.h"
#include "game/mission/FlightMissionControl.h"
#include "game/object/core/ObjBase.h"
#include "game/unit/OnlineHelpers.h"
#include "online/OnlineGameInfo.h"
#include "online/NetGame.h"
#include "online/RespawnControl.h"
#include "save/Property.h"
#include "game/mission/event/MissionEvent.h"
#include "game/object/core/ObjWorld.h"

namespace ORV {

namespace {

// While one of these reasons is present, Hold does not switch the aircraft's control hold on, and
// Release switches it off.
constexpr uint32_t kNoControlHold = COrv7UnitPlayer::kRespawn | COrv7UnitPlayer::kMissionEnd;
constexpr uint32_t kTimedReasons = COrv7UnitPlayer::kRespawn | COrv7UnitPlayer::kUnlockDelay;
constexpr float kUnlockDelaySeconds = 5.0f;
constexpr float kPi = 3.14159265f;

}  // namespace

COrv7UnitNpc::COrv7UnitNpc() { m_respawnTimer.Start(0.0f, 0); }

// A unit without members gets no state at all, so its ticks do nothing.
void COrv7UnitNpc::Reset() {
  COrv7Unit::Reset();
  m_nState = kStateNone;
  SetState(m_nMembers > 0 ? &COrv7UnitNpc::StateStandby : nullptr);
}

void COrv7UnitNpc::Update(float fDelta) {
  if ((m_uFlags & kExcluded) != 0) return;
  // State methods receive just an event number, so the frame time travels to them in this field.
  m_fFrameTime = fDelta;
  Call(kFsmTick);
}

// Returns whether the unit was active before the call, not whether the list started. The list
// comes first because leaving standby runs the orders once.
bool COrv7UnitNpc::StartOrder(int32_t nList) {
  const bool bWasActive = IsInState(&COrv7UnitNpc::StateActive);
  m_mainOrder.StartList(nList);
  if (IsInState(&COrv7UnitNpc::StateStandby)) ChangeState(&COrv7UnitNpc::StateActive);
  return bWasActive;
}

void COrv7UnitNpc::SwitchOrder(int32_t nList) {
  m_mainOrder.StartList(nList);
  MarkDone();
  ChangeState(&COrv7UnitNpc::StateLeaving);
}

// Flags the whole unit as gone and moves the main order to its exit list; changing to the leaving
// state is left to the caller.
void COrv7UnitNpc::MarkDone() {
  m_uDestruction = kAllMembersGone;
  m_mainOrder.StartList(m_mainOrder.FindExitList());
}

// Both orders count as processing just for the length of the base call, so a new return path in
// between must clear both marks too.
void COrv7UnitNpc::ExecuteCommand(const uint8_t* pCommand) {
  m_mainOrder.SetProcessing(true, false);
  m_propertyOrder.SetProcessing(true, false);
  COrv7Unit::ExecuteCommand(pCommand);
  m_mainOrder.SetProcessing(false, false);
  m_propertyOrder.SetProcessing(false, false);
}

void COrv7UnitNpc::Spawn(const uint8_t* pSpawn, float fStartOffset) {
  COrv7Unit::Spawn(pSpawn, fStartOffset);
  if (IsInState(&COrv7UnitNpc::StateStandby)) ChangeState(&COrv7UnitNpc::StateActive);
}

// A unit that has not appeared reports success without starting anything. An active one goes to
// leaving after the base call.
bool COrv7UnitNpc::StartOrderFromCommand(const uint8_t* pCommand) {
  if ((m_uFlags & kAppeared) == 0) return true;
  const bool bStarted = COrv7Unit::StartOrderFromCommand(pCommand);
  if (IsInState(&COrv7UnitNpc::StateActive)) ChangeState(&COrv7UnitNpc::StateLeaving);
  return bStarted;
}

void COrv7UnitNpc::StopOrders() {
  ResetAll();
  m_uFlags &= ~kAppearedOnce;
  ChangeState(&COrv7UnitNpc::StateStandby);
}

void COrv7UnitNpc::OnTrigger(int32_t nSide) {
  // Without a capture list the trigger is ignored and the running orders are left alone.
  if (m_mainOrder.FindCaptureList() < 0) return;
  ResetAll();
  ChangeState(&COrv7UnitNpc::StateStandby);
  COrv7Unit::OnTrigger(nSide);
  ChangeState(&COrv7UnitNpc::StateActive);
}

int32_t COrv7UnitNpc::OnSideChanged() {
  const int32_t nList = m_mainOrder.FindSideChangeList();
  // With no list for a side change the unit carries on undisturbed and -1 is returned.
  if (nList < 0) return -1;
  ResetAll();
  ChangeState(&COrv7UnitNpc::StateStandby);
  StartOrder(nList);
  ChangeState(&COrv7UnitNpc::StateActive);
  return nList;
}

int32_t COrv7UnitNpc::StateStandby(int32_t nEvent) {
  switch (nEvent) {
    case kFsmEnter:
      ResetMotion();
      m_nState = kStateStandby;
      break;
    case kFsmTick:
      if (m_mainOrder.CheckAutoAppear()) ChangeState(&COrv7UnitNpc::StateActive);
      break;
    // A zero-time pass lets the freshly started list take effect on the way out of standby instead
    // of one frame later.
    case kFsmExit: UpdateOrders(0.0f); break;
    default: break;
  }
  return 0;
}

int32_t COrv7UnitNpc::StateActive(int32_t nEvent) {
  // Only while the player flies: in gunner-seat missions active units stand still.
  if (!COrv7PlayMode::IsPilotMission()) return 0;
  if (nEvent == kFsmEnter) {
    m_nState = kStateActive;
    return 0;
  }
  if (nEvent != kFsmTick) return 0;
  // On difficulty 4 neither damage nor the end condition makes the unit leave here, though losing
  // its carrier still can.
  if (COrv7PlayRecord::GetDifficulty() != 4) {
    UpdateDamagePercent();
    if (m_fDamagePercent >= 100.0f) {
      MarkDone();
      ChangeState(&COrv7UnitNpc::StateLeaving);
      return 0;
    }
    if (m_mainOrder.CheckEndCondition()) {
      ChangeState(&COrv7UnitNpc::StateLeaving);
      return 0;
    }
  }
  UpdateOrders(m_fFrameTime);
  // The carrier check follows the orders, so being placed at the carrier has the last word in the
  // frame.
  if (HasCarrier()) CheckCarrier();
  return 0;
}

int32_t COrv7UnitNpc::StateRespawnWait(int32_t nEvent) {
  if (nEvent == kFsmEnter) {
    m_nState = kStateRespawnWait;
    ResetMembers();
    m_respawnTimer.Start(m_mainOrder.m_fRespawnDelay, 1);
  } else if (nEvent == kFsmTick) {
    m_respawnTimer.Update(m_fFrameTime);
    // Once the mission has ended the unit stays in this state even with the timer run out.
    if (m_respawnTimer.IsStopped() && (m_uFlags & kMissionEnded) == 0) ChangeState(&COrv7UnitNpc::StateStandby);
  }
  return 0;
}

int32_t COrv7UnitNpc::StateLeaving(int32_t nEvent) {
  switch (nEvent) {
    case kFsmEnter: m_nState = kStateLeaving; break;
    case kFsmTick: {
      bool bAnyActive = false;
      for (int32_t i = 0; i < m_nMembers && !bAnyActive; ++i) {
        const COrv7ObjBase* p = GetMemberObj(i);
        bAnyActive = p && p->HasState(COrv7ObjBase::kActive);
      }
      // Leaving waits while a member is still active. A carried unit that can no longer be placed
      // at its carrier does not wait.
      if (bAnyActive && !(HasCarrier() && !PlaceAtCarrier())) break;
      // A unit without the local flag goes to finished even if its order would allow a respawn.
      if ((m_uFlags & kLocal) != 0 && m_mainOrder.CanRespawn())
        ChangeState(&COrv7UnitNpc::StateRespawnWait);
      else
        ChangeState(&COrv7UnitNpc::StateFinished);
      break;
    }
    case kFsmExit:
      Disappear();
      m_mainOrder.StartList(-1);
      m_nState = kStateNone;
      break;
    default: break;
  }
  return 0;
}

// Lasts until its first tick: entering sets the finished flag, and the tick removes the state.
int32_t COrv7UnitNpc::StateFinished(int32_t nEvent) {
  switch (nEvent) {
    case kFsmEnter:
      m_uFlags |= kFinished;
      m_nState = kStateNone;
      break;
    case kFsmTick: SetState(nullptr); break;
    case kFsmExit: m_nState = kStateNone; break;
    default: break;
  }
  return 0;
}

// Passes the carrier's fate on to this unit. The record names the carrier unit at byte 76 and its
// member at byte 78, where kNone means the carrier unit as a whole.
void COrv7UnitNpc::CheckCarrier() {
  const COrv7Unit* pCarrier = COrv7UnitManager::GetInstance().GetUnit(RecordU16(76));
  // A unit whose own flags already show it dead is skipped, so the loss is not applied again.
  if ((m_uDestruction & kDeadMask) == 0 && pCarrier) {
    const uint16_t uMember = RecordU16(78);
    uint32_t uLife = 0;
    if (uMember == kNone) {
      uLife = pCarrier->m_uDestruction;
    } else if (const COrv7ObjBase* p = pCarrier->GetMemberObj(uMember)) {
      uLife = p->m_life.m_uFlags;
    }
    if ((uLife & kDeadMask) != 0) {
      m_uDestruction |= 0x10u;
      if ((uLife & 0x1u) != 0) {
        m_fDamagePercent = 100.0f;
        // Takes over the carrier's flags without 0x40000 and with 0x10 added: 0x40001 becomes
        // 0x11.
        m_uDestruction = (uLife & ~0x40000u) | 0x10u;
        for (int32_t i = 0; i < m_nMembers; ++i)
          if (COrv7ObjBase* p = GetMemberObj(i)) p->Destroy(m_uDestruction, 0.0f);
        // Must follow the loop, since MarkDone overwrites the flags that the members are destroyed
        // with.
        MarkDone();
      } else if ((uLife & 0xEu) != 0) {
        // Builds a destroy record by hand so the main order handles this like a destroy command.
        // Carrier flags 0x804 set both bytes, while 0x8 sets neither.
        uint8_t record[COrv7Unit_OrderBase::kDestroyBytes] = {};
        record[14] = (uLife & 0x6u) != 0 ? 1 : 0;
        record[15] = (uLife & 0x800u) != 0 ? 1 : 0;
        m_mainOrder.Destroy(record);
      }
    }
  }
  if (!PlaceAtCarrier()) ChangeState(&COrv7UnitNpc::StateLeaving);
}

// Runs the full state machine while the main order carries the processing mark and the unit is not
// another player's. Otherwise the unit is moved to the mean position of its active members.
void COrv7UnitOnlineNpc::Update(float fDelta) {
  if ((m_mainOrder.m_uFlags & COrv7Unit_OrderBase::kMarkProcessing) != 0 && !IsOtherPlayerUnit()) {
    COrv7UnitNpc::Update(fDelta);
    return;
  }
  if (m_nMembers <= 0 || (m_uFlags & kAppeared) == 0) return;
  zylib::Vector4 sum = {0.0f, 0.0f, 0.0f, 0.0f};
  float fVx = 0.0f, fVz = 0.0f;
  int32_t nActive = 0;
  for (int32_t i = 0; i < m_nMembers; ++i) {
    const COrv7ObjBase* p = GetMemberObj(i);
    if (!p || !p->HasState(COrv7ObjBase::kActive)) continue;
    ++nActive;
    sum.x += p->m_current.m_vPosition.x;
    sum.y += p->m_current.m_vPosition.y;
    sum.z += p->m_current.m_vPosition.z;
    fVx += p->m_vVelocity.x;
    fVz += p->m_vVelocity.z;
  }
  // Also keeps the averaging below from dividing by zero.
  if (nActive == 0) {
    Disappear();
    return;
  }
  if (HasCarrier()) {
    PlaceAtCarrier();
    return;
  }
  const float n = static_cast<float>(nActive);
  SetNextPosition({sum.x / n, sum.y / n, sum.z / n, 1.0f});
  constexpr float kTiny = 1.0f / 65536.0f;
  // The heading comes from the summed velocity, as its length does not matter, and is turned by
  // half a circle. Motion along +z gives pi, along +x gives 1.5 pi; a unit nearly at rest gets pi.
  const float fYaw =
      (std::fabs(fVx) < kTiny && std::fabs(fVz) < kTiny) ? kPi : std::atan2(fVx, fVz) + kPi;
  SetNextRotation({0.0f, fYaw, 0.0f});
}

COrv7ObjBase* COrv7UnitPlayer::GetAircraft() const { return GetMemberObj(0); }

void COrv7UnitPlayer::SetAircraftHold(bool bOn) const { ObjWorld().SetPlayerControlHold(GetAircraft(), bOn); }

void COrv7UnitPlayer::Reset() {
  COrv7Unit::Reset();
  m_uHoldReasons = 0;
  m_uRespawnHold = 0;
  m_holdTimer.StartCountUp(0);
}

void COrv7UnitPlayer::OnMissionEnd() {
  COrv7Unit::OnMissionEnd();
  Hold(kMissionEnd);
}

// Reasons add up as bits, so overlapping holds need no counter, but holding twice for one reason
// is undone by a single release. Action flag 0x2 is set on the first hold and stays until
// ReleaseAll.
void COrv7UnitPlayer::Hold(uint32_t uReasons) {
  m_uHoldReasons |= uReasons;
  if ((m_uActionFlags & 0x2u) == 0) SetActionFlags(m_uActionFlags | 0x2u, -1.0f);
  if ((m_uHoldReasons & kNoControlHold) == 0) SetAircraftHold(true);
}

// There is one timer for all timed reasons, so a later call replaces the time left from an earlier
// one.
void COrv7UnitPlayer::HoldTimed(uint32_t uReasons, float fSeconds) {
  Hold(uReasons);
  if (fSeconds >= 0.0f) {
    m_holdTimer.Start(fSeconds, 1);
  } else {
    m_holdTimer.Start(0.0f, 0);
  }
}

void COrv7UnitPlayer::HoldForRespawn(float fSeconds, bool bActionBit0) {
  HoldTimed(kRespawn, fSeconds);
  if (bActionBit0) {
    // Remembers that this hold asked for action bit 0, so that ReleaseAll takes the bit away
    // again. With true, the action flags end up with both 0x1 and 0x2 set.
    m_uRespawnHold |= 0x1u;
    m_uActionFlags |= 0x1u;
  } else {
    m_uRespawnHold &= ~0x1u;
    m_uActionFlags &= ~0x1u;
  }
  SetActionFlags(m_uActionFlags, -1.0f);
}

void COrv7UnitPlayer::Release(uint32_t uReasons) {
  m_uHoldReasons &= ~uReasons;
  // Remaining reasons decide the control hold afresh: if input lock and respawn were both set and
  // the lock is released, respawn remains and the control hold goes off.
  if (m_uHoldReasons != 0)
    SetAircraftHold((m_uHoldReasons & kNoControlHold) == 0);
  else
    ReleaseAll();
}

void COrv7UnitPlayer::ReleaseAll() {
  // Update calls this in every frame without reasons; the test keeps it from setting the action
  // flags again each time.
  if ((m_uActionFlags & 0x2u) != 0) {
    uint32_t u = m_uActionFlags & ~0x2u;
    if ((m_uRespawnHold & 0x1u) != 0) {
      u &= ~0x1u;
      m_uRespawnHold &= ~0x1u;
    }
    SetActionFlags(u, -1.0f);
  }
  SetAircraftHold(false);
}

void COrv7UnitPlayer::LockInput(bool a, bool b, bool c) {
  // The hold depends on mission rules, but the input lock below is applied either way.
  if (COrv7PlayMode::IsMissionRules()) Hold(kInputLock);
  ObjWorld().LockPlayerInput(GetAircraft(), a, b, c);
}

void COrv7UnitPlayer::UnlockInput(bool a, bool b, bool c) {
  Release(kInputLock);
  // Under mission rules the unlock trades the lock reason for a five-second delay, so the unit
  // remains held for a while after the lock is lifted.
  if (COrv7PlayMode::IsMissionRules()) HoldTimed(kUnlockDelay, kUnlockDelaySeconds);
  ObjWorld().UnlockPlayerInput(GetAircraft(), a, b, c);
}

void COrv7UnitPlayer::StartPhase(int32_t nPhase) {
  ResetAll();
  m_nReleaseAllowed = 0;
  StartOrder(FindPhaseOrder(nPhase));
}

void COrv7UnitPlayer::RespawnAt(const zylib::Vector4& position, float fYaw) {
  ResetAll();
  m_nReleaseAllowed = 0;
  Appear(position, {0.0f, fYaw, 0.0f});
}

void COrv7UnitPlayer::Update(float fDelta) {
  if (m_nMembers <= 0 || (m_uFlags & kExcluded) != 0) return;
  const COrv7ObjBase* pFirst = GetMemberObj(0);
  if (!pFirst) return;
  // The unit follows its aircraft here: the first member's pose is copied before the orders run,
  // so they work from the current place.
  m_next.m_mtxRotation = pFirst->m_next.m_mtxRotation;
  m_next.m_vPosition = pFirst->m_next.m_vPosition;
  UpdateOrders(fDelta);
  m_holdTimer.Update(fDelta);
  // Expiry drops both timed reasons together; an input lock or the mission end still holds the
  // unit.
  if ((m_uHoldReasons & kTimedReasons) != 0 && m_holdTimer.IsStopped()) Release(kTimedReasons);
  if (m_uHoldReasons == 0) ReleaseAll();
}

// An immediate respawn counts the aircraft as chosen, so RespawnStep keeps the current one, and it
// has no wait. Otherwise the countdown is started before the wait is read from it.
void COrv7UnitBot::StartRespawn(bool bImmediate) {
  if (bImmediate) {
    m_uFlags |= kBotAircraftChosen;
    m_fRespawnTime = 0.0f;
  } else {
    COrv7RespawnControl::GetInstance().StartCountdown(m_nBotSlot);
    m_fRespawnTime = COrv7RespawnControl::GetInstance().GetRespawnWait(m_nBotSlot);
  }
  m_uFlags |= kBotRespawn;
  if (bImmediate) m_uFlags |= kBotKeepLife;
}

void COrv7UnitBot::ChangeAircraft() {
  // The host's choice for the slot (the room's mission and the team's aircraft), against the
  // aircraft the session record holds; a change goes to the mission as the host's change of
  // another member: peers take it, and the member's aircraft is loaded again.
  const SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetRecord(m_nBotSlot);
  COrv7MissionEvent* pHub = COrv7MissionEvent::GetInstance();
  if (pRecord == nullptr || pHub == nullptr) return;
  const uint32_t uChoice = COrv7NetGame::ChooseBotAircraft(m_nBotSlot);
  // Packed like the host's choice, base number above bit 16 and variant in the low byte: base 5
  // with variant 2 is 0x50002. The two can then be compared directly.
  const uint32_t uCurrent = static_cast<uint32_t>(pRecord->nBaseNumber) << 16 | (static_cast<uint32_t>(pRecord->nVariant) & 0xFFu);
  // Zero means there is no choice; an unchanged aircraft needs no event either.
  if (uChoice == 0 || uChoice == uCurrent) return;
  COrv7MissionOnlineEvent::AircraftChange change;
  change.anAircraft[0] = static_cast<int32_t>(uChoice);
  // The special weapon of the aircraft flown so far; colour and equipment stay zero.
  change.anAircraft[1] = COrv7Property::GetOnlineArmsId(static_cast<int32_t>(uCurrent));
  change.nMember = m_nBotSlot;
  pHub->m_online.OnAircraftChange(change, 2);
}

void COrv7UnitBot::Update(float fDelta) {
  if (m_nBotSlot >= 0) {
    const SOrv7OnlinePlayerRecord* pRecord = COrv7OnlineGameInfo::GetInstance().GetRecord(m_nBotSlot);
    // The slot's player kind: 2 a computer player, 3 the computer player left the battle.
    const int32_t nPresence = pRecord ? pRecord->nKind : 0;
    if (nPresence == 3) {
      Disappear();
      return;
    }
    // Any other kind, including a slot without a record, leaves the bot idle. A negative slot
    // skips this check and always updates.
    if (nPresence != 2) return;
  }
  COrv7UnitPlayer::Update(fDelta);
  // Online, respawning is decided by the machine with authority; the others stop after the player
  // part.
  if (COrv7PlayMode::IsOnline() && !COrv7PlayMode::HasAuthority()) return;
  // The respawn flag keeps a dead bot from restarting its countdown every frame.
  if (!IsMemberAlive(kNone) && (m_uFlags & kBotRespawn) == 0) StartRespawn(false);
  if ((m_uFlags & kBotRespawn) != 0) RespawnStep(fDelta);
}

void COrv7UnitBot::RespawnStep(float fDelta) {
  m_fRespawnTime -= fDelta;
  // The old aircraft stays until less than five seconds remain: with a wait of 12 it goes after
  // just over 7. The aircraft change waits for that, and its flag limits it to once per respawn.
  if ((m_uFlags & kAppeared) != 0 && m_fRespawnTime < 5.0f) Disappear();
  if ((m_uFlags & kAppeared) == 0 && (m_uFlags & kBotAircraftChosen) == 0) {
    ChangeAircraft();
    m_uFlags |= kBotAircraftChosen;
  }
  const COrv7FlightMissionControl* pControl = COrv7FlightMissionControl::GetCurrent();
  const COrv7ObjBase* pFirst = GetMemberObj(0);
  if (!COrv7RespawnControl::GetInstance().CanRespawn(m_nBotSlot) || !pControl || pControl->m_spawnPoints.empty() ||
      !pFirst)
    return;
  const std::vector<SOrv7SpawnPoint>& points = pControl->m_spawnPoints;
  std::vector<const SOrv7SpawnPoint*> eligible;
  for (const SOrv7SpawnPoint& p : points)
    if (IsPlayerTeamMember(p, pFirst)) eligible.push_back(&p);
  // The respawn flag is still set, so the search is tried again next frame.
  if (eligible.empty()) return;
  const bool bHeli = pFirst->GetKind() == 5;
  const auto position = [bHeli](const SOrv7SpawnPoint& p) {
    return zylib::Vector4{p.fX, bHeli ? p.fHeliHeight : p.fHeight, p.fZ, 1.0f};
  };
  const SOrv7SpawnPoint* pChosen = nullptr;
  if (COrv7OnlineSessionSettings::GetInstance().m_nGameType == 2) {
    // The cast to unsigned keeps the index in range for negative numbers: -1 becomes 4294967295,
    // which modulo 3 is 0.
    pChosen = eligible[static_cast<uint32_t>(RandomInt()) % eligible.size()];
  } else {
    const zylib::Vector4& here = m_current.m_vPosition;
    const auto distance = [&](const SOrv7SpawnPoint* p) {
      const zylib::Vector4 v = position(*p);
      const float dx = v.x - here.x, dy = v.y - here.y, dz = v.z - here.z;
      // The squared distance is enough, as the values are only compared with each other.
      return dx * dx + dy * dy + dz * dz;
    };
    const SOrv7SpawnPoint* pNearest = nullptr;
    const SOrv7SpawnPoint* pSecond = nullptr;
    for (const SOrv7SpawnPoint* p : eligible) {
      // Finds the two nearest in one pass. Distances 9, 4, 6 give nearest 9, then nearest 4 with
      // second 9, then second 6.
      if (!pNearest || distance(p) < distance(pNearest)) {
        pSecond = pNearest;
        pNearest = p;
      } else if (!pSecond || distance(p) < distance(pSecond)) {
        pSecond = p;
      }
    }
    pChosen = pNearest;
    if (pSecond) {
      const int32_t nTeam = m_nSide == 0x40000000 ? 1 : 0;
      const float fRisk = COrv7BotRiskMap::ForTeam(nTeam).GetRisk(position(*pNearest));
      // The greater the risk at the nearest point, the likelier the second nearest is taken; with
      // a single eligible point there is no draw.
      if (RandomUnit() < fRisk) pChosen = pSecond;
    }
  }
  RespawnAt(position(*pChosen), pChosen->fYaw);
  HoldForRespawn(5.0f, true);
  // Clearing all three flags lets the next death start a new countdown and a new aircraft choice.
  m_uFlags &= ~(kBotRespawn | kBotAircraftChosen | kBotKeepLife);
}

}  // namespace ORV
